// Scripts of triggers/ that scene files may name.

#include "app/lib/game_scripts.h"

namespace cr {

void registerTriggerScripts(ComponentRegistry&) {}

}  // namespace cr
