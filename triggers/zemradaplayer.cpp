#include "triggers/zemradaplayer.h"

#include "director/Gamplay.h"
#include "triggers/door.h"

namespace cr {

void zemradaplayer::describe(Declaration<zemradaplayer>& d) {
  d.plays("Gamplay.MainDoor", {"GangsterHousedooropen"});
  d.plays("Gamplay.ThiefHouseDoor", {"GangsterHousedooropeninnerside"});
  d.plays("Gamplay.NathalyainHouseDoor", {"MainGAteBusniessManHouseClose"});
}

// Each row is tested on its own, in order; a volume carries one tag, so at most one row applies.
void zemradaplayer::onTriggerEnter(GameObject& other) {
  const std::string& tag = other.tag();
  if (tag == "Gate") playDoor(Gamplay::instance->MainDoor, "GangsterHousedooropen", kFirstLayerWithState);
  if (tag == "inopeningdoor")
    playDoor(Gamplay::instance->ThiefHouseDoor, "GangsterHousedooropeninnerside", 0);
  if (tag == "Level51stperson") {
    other.setActive(false);
    Gamplay::instance->cutscene1stperson();
  }
  if (tag == "Level52ndperson") {
    other.setActive(false);
    Gamplay::instance->Cutscene2ndperson();
  }
  // This volume stays on: every entry starts another level-5 ending.
  if (tag == "endcutsceneLevel5") Gamplay::instance->CutsceneEndLevel5();
  if (tag == "endLevel6") {
    other.setActive(false);
    Gamplay::instance->EndCutSceneLevel6();
  }
  // Switched off here, so no leave event follows and the gate is not opened again.
  if (tag == "NathlayingHouseDoor") {
    other.setActive(false);
    playDoor(Gamplay::instance->NathalyainHouseDoor, "MainGAteBusniessManHouseClose", 0);
  }
  if (tag == "ThiefhousedoorLevel6")
    playDoor(Gamplay::instance->ThiefHouseDoor, "GangsterHousedooropeninnerside", 0);
}

}  // namespace cr
