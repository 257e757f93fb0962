// Scripts of triggers/ that scene files may name.

#include "app/lib/game_scripts.h"
#include "triggers/CharacterActivation.h"
#include "triggers/CubeScript.h"
#include "triggers/GangsterPlayer.h"
#include "triggers/MainGate.h"
#include "triggers/Player.h"
#include "triggers/quenzarcarplayer.h"
#include "triggers/zemradaplayer.h"

namespace cr {

// Registers seven component types with the caller's registry, one add call for each. Each class is
// a template argument, so its header must be included above.
void registerTriggerScripts(ComponentRegistry& r) {
  r.add<CharacterActivation>();
  r.add<Player>();
  r.add<GangsterPlayer>();
  r.add<zemradaplayer>();
  r.add<quenzarcarplayer>();
  r.add<MainGate>();
  r.add<CubeScript>();
}

}  // namespace cr
