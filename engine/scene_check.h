#pragma once
// The scene check: what a loaded (not started) scene leaves out of its scripts' contracts.

#include <string>
#include <vector>

#include "platform/scene.h"

namespace cr {

/// One line per problem, "object/path: Class.field ..." (empty when the scene is complete):
/// required references left empty, per-level arrays not holding the number of levels their declaration
/// gives, animator states a script plays that its animator lacks, components a script needs on an
/// object it reaches, tags a script reacts to that no object carries nor the engine makes, buttons bound
/// to no operation and buttons that start hidden under an object nothing switches on.
std::vector<std::string> checkScene(const Scene& scene);

}  // namespace cr
