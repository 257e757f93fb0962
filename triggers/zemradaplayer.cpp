/*
 * Opens doors and starts level sequences when this car enters a tagged volume. One table holds the
 * rows; runRows applies the matching one on entry and describe declares them all. Every door and
 * operation is reached through the level director, so the script keeps no state of its own.
 */
#include "triggers/zemradaplayer.h"

#include "triggers/tag_rows.h"

namespace cr {

namespace {

using Row = TagRow<zemradaplayer>;
template <Ref<GameObject> Gamplay::*M>
constexpr RowTarget<zemradaplayer> director(std::string_view label) {
  return {label, &onDirector<zemradaplayer, M>};
}
template <void (Gamplay::*Op)()>
constexpr auto call = &callDirector<zemradaplayer, Op>;

// Tags are read per script: "inopeningdoor" plays on the director's ThiefHouseDoor here, but on a
// Player's MainDoor in Player.cpp, so a row copied between the tables may move another door.
const Row kEnterRows[] = {
    {.tag = "Gate",
     .door = director<&Gamplay::MainDoor>("Gamplay.MainDoor"),
     .state = "GangsterHousedooropen",
     .layer = kFirstLayerWithState},
    {.tag = "inopeningdoor",
     .door = director<&Gamplay::ThiefHouseDoor>("Gamplay.ThiefHouseDoor"),
     .state = "GangsterHousedooropeninnerside"},
    {.tag = "Level51stperson", .volume = Volume::SwitchedOff, .call = call<&Gamplay::cutscene1stperson>},
    {.tag = "Level52ndperson", .volume = Volume::SwitchedOff, .call = call<&Gamplay::Cutscene2ndperson>},
    // This volume stays on: every entry starts another level-5 ending.
    {.tag = "endcutsceneLevel5", .call = call<&Gamplay::CutsceneEndLevel5>},
    {.tag = "endLevel6", .volume = Volume::SwitchedOff, .call = call<&Gamplay::EndCutSceneLevel6>},
    // Switched off here, so no leave event follows and the gate is not opened again.
    {.tag = "NathlayingHouseDoor",
     .volume = Volume::SwitchedOff,
     .door = director<&Gamplay::NathalyainHouseDoor>("Gamplay.NathalyainHouseDoor"),
     .state = "MainGAteBusniessManHouseClose"},
    {.tag = "ThiefhousedoorLevel6",
     .door = director<&Gamplay::ThiefHouseDoor>("Gamplay.ThiefHouseDoor"),
     .state = "GangsterHousedooropeninnerside"},
};

}  // namespace

void zemradaplayer::describe(Declaration<zemradaplayer>& d) { declareRows<zemradaplayer>(d, kEnterRows); }

// Only the entry event is handled, so a row's effects are not undone when the car leaves.
void zemradaplayer::onTriggerEnter(GameObject& other) { runRows<zemradaplayer>(kEnterRows, *this, other); }

}  // namespace cr
