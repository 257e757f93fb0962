#include "triggers/GangsterPlayer.h"

#include "director/Gamplay.h"
#include "triggers/door.h"

namespace cr {

void GangsterPlayer::describe(Declaration<GangsterPlayer>& d) {
  d.plays("Gamplay.PubDoor", {"pubDooropen"});
  d.plays("Gamplay.HouseDoor", {"DoorOpenig"});
}

// Each row is tested on its own, in order; a volume carries one tag, so at most one row applies.
void GangsterPlayer::onTriggerEnter(GameObject& other) {
  const std::string& tag = other.tag();
  if (tag == "Pubdoor") {
    other.setActive(false);
    playDoor(Gamplay::instance->PubDoor, "pubDooropen", 0);
    Gamplay::instance->pubing->setActive(true);
  }
  if (tag == "pubgangster") {
    other.setActive(false);
    Gamplay::instance->playbbbb();
  }
  if (tag == "HouseDoor") {
    other.setActive(false);
    playDoor(Gamplay::instance->HouseDoor, "DoorOpenig", 0);
  }
  if (tag == "waitercube") {
    other.setActive(false);
    Gamplay::instance->waiterhub();
  }
  if (tag == "EndsceneLevel4") {
    other.setActive(false);
    Gamplay::instance->brenlowLastcutScene();
  }
  // The two button volumes stay on; leaving them hides their buttons again.
  if (tag == "Zemradacube") Gamplay::instance->zemradadoor->setActive(true);
  if (tag == "Brenlowhouselevel8cube") {
    other.setActive(false);
    Gamplay::instance->midcutsceneLevel8();
  }
  if (tag == "dancingcube") Gamplay::instance->dancigbtn->setActive(true);
}

void GangsterPlayer::onTriggerExit(GameObject& other) {
  const std::string& tag = other.tag();
  if (tag == "Zemradacube") Gamplay::instance->zemradadoor->setActive(false);
  if (tag == "dancingcube") Gamplay::instance->dancigbtn->setActive(false);
}

}  // namespace cr
