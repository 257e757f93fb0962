#include "triggers/MainGate.h"

#include "director/Gamplay.h"
#include "triggers/door.h"

namespace cr {

void MainGate::describe(Declaration<MainGate>& d) { d.plays("Gamplay.HouseDoor", {"DoorOpenig"}); }

void MainGate::onTriggerEnter(GameObject& other) {
  if (other.tag() == "Player") playDoor(Gamplay::instance->HouseDoor, "DoorOpenig", 0);
}

}  // namespace cr
