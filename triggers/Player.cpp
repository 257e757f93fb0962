#include "triggers/Player.h"

#include "director/Gamplay.h"
#include "platform/log.h"
#include "triggers/door.h"

namespace cr {

Ref<Player> Player::instance{"Player.instance"};

void Player::describe(Declaration<Player>& d) {
  d.staticField("instance", &Player::instance);
  d.field("MainDoor", &Player::MainDoor);
  d.plays("MainDoor", {"GangsterHousedooropen", "GangsterHousedooropeninnerside"});
  d.plays("Gamplay.VillaHouseDoor", {"GangsterHousedooropen", "GangsterHousedooropeninnerside"});
  d.plays("Gamplay.NathalyainHouseDoor", {"MainGAteBusniessManHouseClose", "MainGAteBusniessManHouseOpen"});
}

void Player::start() { instance = this; }

// Each row is tested on its own, in order; a volume carries one tag, so at most one row applies.
void Player::onTriggerEnter(GameObject& other) {
  const std::string& tag = other.tag();
  if (tag == "Gate") {
    playDoor(MainDoor, "GangsterHousedooropen", kFirstLayerWithState);
    log().info("Printer");
  }
  // The pub arrival runs as this script's own sequence, so the director's stopAllSequences spares it.
  if (tag == "pubcube") {
    other.setActive(false);
    startSequence(Gamplay::instance->PubEntering());
  }
  if (tag == "villahouseDoor") playDoor(Gamplay::instance->VillaHouseDoor, "GangsterHousedooropen", 0);
  if (tag == "inopeningdoor")
    playDoor(instance->MainDoor, "GangsterHousedooropeninnerside", kFirstLayerWithState);
  if (tag == "VillahouseDoor2")
    playDoor(Gamplay::instance->VillaHouseDoor, "GangsterHousedooropeninnerside", 0);
  if (tag == "KIdnapersLevel2") {
    other.setActive(false);
    Gamplay::instance->VillaHousekidnapers();
  }
  if (tag == "Nathalyanhouse") {
    other.setActive(false);
    Gamplay::instance->HomeNathaliyan();
  }
  if (tag == "NathlayingHouseDoor")
    playDoor(Gamplay::instance->NathalyainHouseDoor, "MainGAteBusniessManHouseClose", 0);
  // This volume stays on: every entry starts another arrival sequence.
  if (tag == "BrenlowHousecube") Gamplay::instance->BrenlowanHouse();
  if (tag == "CubeLevel8brenlowhouse") {
    other.setActive(false);
    Gamplay::instance->brenlowhouse();
  }
  if (tag == "EndCutsceneLevel8") {
    other.setActive(false);
    Gamplay::instance->CutsceneLevel8End();
  }
  if (tag == "4thCubepicklevel9") {
    other.setActive(false);
    Gamplay::instance->level9pickscene4th();
  }
  if (tag == "4thcubedroplevel9") {
    other.setActive(false);
    Gamplay::instance->level9dropscene4th();
  }
}

void Player::onTriggerExit(GameObject& other) {
  if (other.tag() == "NathlayingHouseDoor")
    playDoor(Gamplay::instance->NathalyainHouseDoor, "MainGAteBusniessManHouseOpen", 0);
}

}  // namespace cr
