// Scripts of props/ that scene files may name.

#include "app/lib/game_scripts.h"

namespace cr {

void registerPropScripts(ComponentRegistry&) {}

}  // namespace cr
