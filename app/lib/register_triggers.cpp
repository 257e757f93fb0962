// Scripts of triggers/ that scene files may name.

#include "app/lib/game_scripts.h"
#include "triggers/CharacterActivation.h"

namespace cr {

void registerTriggerScripts(ComponentRegistry& r) { r.add<CharacterActivation>(); }

}  // namespace cr
