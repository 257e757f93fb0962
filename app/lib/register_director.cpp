// Scripts of director/ that scene files may name.

#include "app/lib/game_scripts.h"

namespace cr {

void registerDirectorScripts(ComponentRegistry&) {}

}  // namespace cr
