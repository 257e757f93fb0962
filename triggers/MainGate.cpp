/*
 * Plays "DoorOpenig" on layer 0 of the director's HouseDoor when an object tagged "Player" enters;
 * describe declares the same state and tag.
 */
#include "triggers/MainGate.h"

#include "director/Gamplay.h"
#include "triggers/door.h"

namespace cr {

namespace {
constexpr std::string_view kPlayerTag = "Player";  // the player's body
}  // namespace

void MainGate::describe(Declaration<MainGate>& d) {
  d.plays("Gamplay.HouseDoor", {"DoorOpenig"}).reactsTo(kPlayerTag);
}

void MainGate::onTriggerEnter(GameObject& other) {
  if (other.tag() == kPlayerTag) playDoor(Gamplay::instance->HouseDoor, "DoorOpenig", 0);
}

}  // namespace cr
