// Scripts of shell/ that scene files may name.

#include "app/lib/game_scripts.h"

namespace cr {

void registerShellScripts(ComponentRegistry&) {}

}  // namespace cr
