/*
 * Maps trigger volume tags to actions on the level director through two constant tables, one for
 * entering and one for leaving. Each event handler hands its table to runRows, which acts on the
 * row whose tag the other object carries, and describe declares both tables.
 */
#include "triggers/GangsterPlayer.h"

#include "triggers/tag_rows.h"

namespace cr {

namespace {

using Row = TagRow<GangsterPlayer>;
// Pairs a label with an accessor that looks up the director only when a row runs, so the tables
// can be built before a director exists.
template <Ref<GameObject> Gamplay::*M>
constexpr RowTarget<GangsterPlayer> director(std::string_view label) {
  return {label, &onDirector<GangsterPlayer, M>};
}
template <void (Gamplay::*Op)()>
constexpr auto call = &callDirector<GangsterPlayer, Op>;

const Row kEnterRows[] = {
    {.tag = "Pubdoor",
     .volume = Volume::SwitchedOff,
     .door = director<&Gamplay::PubDoor>("Gamplay.PubDoor"),
     .state = "pubDooropen",
     .switched = director<&Gamplay::pubing>("Gamplay.pubing")},
    {.tag = "pubgangster", .volume = Volume::SwitchedOff, .call = call<&Gamplay::playbbbb>},
    {.tag = "HouseDoor",
     .volume = Volume::SwitchedOff,
     .door = director<&Gamplay::HouseDoor>("Gamplay.HouseDoor"),
     .state = "DoorOpenig"},
    {.tag = "waitercube", .volume = Volume::SwitchedOff, .call = call<&Gamplay::waiterhub>},
    {.tag = "EndsceneLevel4", .volume = Volume::SwitchedOff, .call = call<&Gamplay::brenlowLastcutScene>},
    // The two button volumes stay on; leaving them hides their buttons again.
    {.tag = "Zemradacube", .switched = director<&Gamplay::zemradadoor>("Gamplay.zemradadoor")},
    {.tag = "Brenlowhouselevel8cube",
     .volume = Volume::SwitchedOff,
     .call = call<&Gamplay::midcutsceneLevel8>},
    {.tag = "dancingcube", .switched = director<&Gamplay::dancigbtn>("Gamplay.dancigbtn")},
};

// These tags and targets must match their enter rows, or a button would stay visible after the
// hero leaves. With switchOn false, runRows calls setActive(false).
const Row kExitRows[] = {
    {.tag = "Zemradacube",
     .switched = director<&Gamplay::zemradadoor>("Gamplay.zemradadoor"),
     .switchOn = false},
    {.tag = "dancingcube", .switched = director<&Gamplay::dancigbtn>("Gamplay.dancigbtn"), .switchOn = false},
};

}  // namespace

void GangsterPlayer::describe(Declaration<GangsterPlayer>& d) {
  // The template argument is spelled out because Self cannot be deduced from an array passed as a
  // span.
  declareRows<GangsterPlayer>(d, kEnterRows);
  declareRows<GangsterPlayer>(d, kExitRows);
}

void GangsterPlayer::onTriggerEnter(GameObject& other) { runRows<GangsterPlayer>(kEnterRows, *this, other); }

void GangsterPlayer::onTriggerExit(GameObject& other) { runRows<GangsterPlayer>(kExitRows, *this, other); }

}  // namespace cr
