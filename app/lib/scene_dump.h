#pragma once
// The state of the current scene as JSON, for the playtest `dump` verb and for debugging a run.

#include <nlohmann/json.hpp>
#include <string>

#include "engine/engine.h"

namespace cr {

/// The current scene: its name, the frame, time and time scale, every object in hierarchy order
/// (name, path, tag, own and hierarchy active flags, world position, components with their declared
/// fields) and the statics of the script classes present. An empty "objects" list with no scene.
nlohmann::json sceneDump(Engine& engine);

/// sceneDump() as indented text.
std::string sceneDumpText(Engine& engine);

}  // namespace cr
