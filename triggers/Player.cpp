/*
 * Turns trigger events on the player's car into door animations and calls on the level director.
 * Tables map each volume's tag to its actions, runRows carries them out, and describe declares the
 * same rows. start publishes this script in the static instance, which one door row reads.
 */
#include "triggers/Player.h"

#include "triggers/tag_rows.h"

namespace cr {

Ref<Player> Player::instance{"Player.instance"};

namespace {

using Row = TagRow<Player>;
template <Ref<GameObject> Gamplay::*M>
constexpr RowTarget<Player> director(std::string_view label) {
  return {label, &onDirector<Player, M>};
}
template <void (Gamplay::*Op)()>
constexpr auto call = &callDirector<Player, Op>;

// The door of the script that received the event, declared as the plain field "MainDoor".
Ref<GameObject>& ownDoor(Player& p) { return p.MainDoor; }
// The door of the Player registered in instance, which differs from ownDoor's when a later Player
// has started. The parameter is unused but needed to fit RowTarget's accessor type.
Ref<GameObject>& registeredDoor(Player&) { return Player::instance.require().MainDoor; }
// The pub arrival runs as this script's own sequence, so the director's stopAllSequences spares it.
void enterPub(Player& p) { p.startSequence(Gamplay::instance.require().PubEntering()); }

// Rows without a layer play on layer 0. So "Gate" searches for the first layer holding
// "GangsterHousedooropen", while "villahouseDoor" plays a state of the same name on layer 0 of
// another door.
const Row kEnterRows[] = {
    {.tag = "Gate",
     .door = {"MainDoor", &ownDoor},
     .state = "GangsterHousedooropen",
     .layer = kFirstLayerWithState,
     .logLine = "Printer"},
    {.tag = "pubcube", .volume = Volume::SwitchedOff, .call = &enterPub},
    {.tag = "villahouseDoor",
     .door = director<&Gamplay::VillaHouseDoor>("Gamplay.VillaHouseDoor"),
     .state = "GangsterHousedooropen"},
    {.tag = "inopeningdoor",
     .door = {"Player.MainDoor", &registeredDoor},
     .state = "GangsterHousedooropeninnerside",
     .layer = kFirstLayerWithState},
    {.tag = "VillahouseDoor2",
     .door = director<&Gamplay::VillaHouseDoor>("Gamplay.VillaHouseDoor"),
     .state = "GangsterHousedooropeninnerside"},
    {.tag = "KIdnapersLevel2", .volume = Volume::SwitchedOff, .call = call<&Gamplay::VillaHousekidnapers>},
    {.tag = "Nathalyanhouse", .volume = Volume::SwitchedOff, .call = call<&Gamplay::HomeNathaliyan>},
    {.tag = "NathlayingHouseDoor",
     .door = director<&Gamplay::NathalyainHouseDoor>("Gamplay.NathalyainHouseDoor"),
     .state = "MainGAteBusniessManHouseClose"},
    // This volume stays on: every entry starts another arrival sequence.
    {.tag = "BrenlowHousecube", .call = call<&Gamplay::BrenlowanHouse>},
    {.tag = "CubeLevel8brenlowhouse", .volume = Volume::SwitchedOff, .call = call<&Gamplay::brenlowhouse>},
    {.tag = "EndCutsceneLevel8", .volume = Volume::SwitchedOff, .call = call<&Gamplay::CutsceneLevel8End>},
    {.tag = "4thCubepicklevel9", .volume = Volume::SwitchedOff, .call = call<&Gamplay::level9pickscene4th>},
    {.tag = "4thcubedroplevel9", .volume = Volume::SwitchedOff, .call = call<&Gamplay::level9dropscene4th>},
};

// Pairs with the enter row of the same tag: entering plays the Close state and leaving plays the
// Open state on one door. The enter row must leave its volume on, since switching it off would
// suppress the leave event.
const Row kExitRows[] = {
    {.tag = "NathlayingHouseDoor",
     .door = director<&Gamplay::NathalyainHouseDoor>("Gamplay.NathalyainHouseDoor"),
     .state = "MainGAteBusniessManHouseOpen"},
};

}  // namespace

void Player::describe(Declaration<Player>& d) {
  d.staticField("instance", &Player::instance);
  d.field("MainDoor", &Player::MainDoor);
  declareRows<Player>(d, kEnterRows);
  declareRows<Player>(d, kExitRows);
}

// Must run before an "inopeningdoor" volume is entered, because registeredDoor reads instance.
void Player::start() { instance = this; }

void Player::onTriggerEnter(GameObject& other) { runRows<Player>(kEnterRows, *this, other); }

void Player::onTriggerExit(GameObject& other) { runRows<Player>(kExitRows, *this, other); }

}  // namespace cr
