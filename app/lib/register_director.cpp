// Scripts of director/ that scene files may name.

#include "app/lib/game_scripts.h"
#include "director/Gamplay.h"

namespace cr {

void registerDirectorScripts(ComponentRegistry& r) { r.add<Gamplay>(); }

}  // namespace cr
