#pragma once
// The director's level plan: one row per level (by Level_Selection::LevelNO) with the vehicle the
// traffic follows, the opening cut-scene if the level has one, what the set-up does before that opening
// starts, and the level's in-play state: the steps that put it into play. The opening's last step and
// the skip both apply the in-play steps; a step marked openingOnly() or skipOnly() belongs to one of the
// two ways in, at the place it takes there, so each way keeps its own order. A level without an opening
// is put into play by the set-up itself, with every step of its in-play list.

#include <array>
#include <cstdint>
#include <span>

#include "director/Gamplay.h"
#include "director/story_timings.h"

namespace cr::level_plan {

using Object = Ref<GameObject> Gamplay::*;
using Objects = RefArray<GameObject> Gamplay::*;
using Marker = Ref<Transform> Gamplay::*;
using Markers = RefArray<Transform> Gamplay::*;

enum class Path : uint8_t { kBoth, kOpening, kSkip };

enum class Op : uint8_t {
  kOn,                 // object on
  kOff,                // object off
  kElementOn,          // objects[index] on
  kChildOn,            // child `index` of object on
  kEngineSound,        // a car's maximum and idle engine-sound volumes set to value
  kMoveCar,            // a car moved through its rigid body to marker
  kPlace,              // object's transform set to marker
  kPlaceAtElement,     // object's transform set to markers[index]
  kDrag,               // a car's rigid-body drag set to value
  kTraffic,            // the traffic system handed the row's vehicle
  kPlaySound,          // Gameplaysound played
  kCloseGangsterDoor,  // the player script's gangster-house door plays "GangsterHousedoorclose"
  kMeasureChase,       // checkdistance set: the chase car measures its distance to the police car
};

struct Step {
  Op op;
  Object object = nullptr;
  Objects objects = nullptr;
  Marker marker = nullptr;
  Markers markers = nullptr;
  int index = 0;
  float value = 0;
  Path path = Path::kBoth;
};

constexpr Step on(Object o) { return {.op = Op::kOn, .object = o}; }
constexpr Step off(Object o) { return {.op = Op::kOff, .object = o}; }
constexpr Step on(Objects a, int k) { return {.op = Op::kElementOn, .objects = a, .index = k}; }
constexpr Step childOn(Object o, int k) { return {.op = Op::kChildOn, .object = o, .index = k}; }
constexpr Step engineSound(Object car, float v) {
  return {.op = Op::kEngineSound, .object = car, .value = v};
}
constexpr Step moveCar(Object car, Marker m) { return {.op = Op::kMoveCar, .object = car, .marker = m}; }
constexpr Step place(Object o, Marker m) { return {.op = Op::kPlace, .object = o, .marker = m}; }
constexpr Step place(Object o, Markers a, int k) {
  return {.op = Op::kPlaceAtElement, .object = o, .markers = a, .index = k};
}
constexpr Step drag(Object car, float d) { return {.op = Op::kDrag, .object = car, .value = d}; }
constexpr Step traffic() { return {.op = Op::kTraffic}; }
constexpr Step playSound() { return {.op = Op::kPlaySound}; }
constexpr Step closeGangsterDoor() { return {.op = Op::kCloseGangsterDoor}; }
constexpr Step measureChase() { return {.op = Op::kMeasureChase}; }
constexpr Step openingOnly(Step s) {
  s.path = Path::kOpening;
  return s;
}
constexpr Step skipOnly(Step s) {
  s.path = Path::kSkip;
  return s;
}

/// The four lines that end every opening after its in-play steps, each opening in its own order.
enum class EndLine : uint8_t { kStopSequences, kNormalSpeed, kDoubleSpeedOff, kSkipOff };

struct Opening {
  Sequence (Gamplay::*sequence)() = nullptr;  // nullptr: the level opens in play
  Object root = nullptr;                      // the cut-scene root it shows
  double seconds = 0;                         // how long the root stays on
  bool carOff = false;                        // beginCutscene's carOff
  bool drivingViewOff = false;                // beginCutscene's drivingCameraOff and drivingControlsOff
  std::array<EndLine, 4> end{};               // endOpening's lines after the in-play steps
};

struct Row {
  Object vehicle;                // the traffic system manages traffic around it
  Opening opening;               // the level's opening cut-scene, if any
  std::span<const Step> setUp;   // the set-up's steps before the opening starts
  std::span<const Step> inPlay;  // the level in play; skipOnly() entries are what the skip adds
};

using G = Gamplay;
using enum EndLine;

// The lists are named by level: kInPlay1 is level 1, the row at LevelNO 0.
// clang-format off
inline constexpr Step kTrafficOnly[] = {traffic()};

inline constexpr Step kInPlay1[] = {
    openingOnly(on(&G::AnimatedArrows)), openingOnly(off(&G::drivocavas)),
    skipOnly(on(&G::Gangster1)), skipOnly(on(&G::thirdpersoncamera)),
    on(&G::walkothings), off(&G::StartcutsceneLevel1), on(&G::WalkingPeoples, 0),
    skipOnly(off(&G::Cornerimg)), skipOnly(off(&G::textlevel1)), skipOnly(on(&G::AnimatedArrows)),
};
inline constexpr Step kInPlay2[] = {
    skipOnly(on(&G::Gangster1)), skipOnly(on(&G::thirdpersoncamera)), skipOnly(on(&G::walkothings)),
    openingOnly(off(&G::StartCutdsceneLevel2)),
    off(&G::Cornerimg),
    openingOnly(off(&G::drivocavas)), openingOnly(on(&G::walkothings)),
    skipOnly(off(&G::StartCutdsceneLevel2)),
    on(&G::WalkingPeoples, 1),
    skipOnly(off(&G::textlevel2)),
};
// Level 3 starts at the wheel of Car.
inline constexpr Step kInPlay3[] = {
    on(&G::drivocam), on(&G::GameControl), drag(&G::Car, 0.05f), engineSound(&G::Car, 1), traffic(),
    on(&G::driver), on(&G::lady), off(&G::lighting), on(&G::WalkingPeoples, 2), playSound(),
};
inline constexpr Step kInPlay4[] = {
    skipOnly(on(&G::Gangster1)), skipOnly(on(&G::thirdpersoncamera)), skipOnly(on(&G::walkothings)),
    skipOnly(closeGangsterDoor()),
    off(&G::CutSceneLevel4),
    openingOnly(off(&G::blackimg)), openingOnly(off(&G::drivocavas)), openingOnly(on(&G::walkothings)),
    on(&G::WalkingPeoples, 3),
    skipOnly(on(&G::cubelevel4)),
};
// Zemrada waits at its marker with a silent engine until the player gets in.
inline constexpr Step kInPlay5[] = {
    skipOnly(on(&G::Gangster1)), skipOnly(on(&G::thirdpersoncamera)), skipOnly(on(&G::walkothings)),
    off(&G::StartCutSceneLevel5),
    openingOnly(off(&G::blackimg)), openingOnly(on(&G::walkothings)),
    on(&G::Zemrada), engineSound(&G::Zemrada, 0), moveCar(&G::Zemrada, &G::zemradapositonrptation),
    skipOnly(off(&G::Car)),
    on(&G::WalkingPeoples, 4),
};
inline constexpr Step kSetUp6[] = {traffic(), place(&G::Zemrada, &G::zemradapositonrptationlevel6)};
inline constexpr Step kInPlay6[] = {
    skipOnly(on(&G::Gangster1)), skipOnly(on(&G::thirdpersoncamera)), skipOnly(on(&G::walkothings)),
    skipOnly(off(&G::Car)),
    off(&G::StartCutSceneLevel6),
    openingOnly(off(&G::blackimg)), openingOnly(on(&G::walkothings)),
    on(&G::Zemrada), childOn(&G::Zemrada, 1), childOn(&G::Zemrada, 2), on(&G::WalkingPeoples, 5),
};
// Level 7 starts at the wheel of quenzarcar.
inline constexpr Step kInPlay7[] = {
    traffic(), on(&G::drivocam), on(&G::GameControl), off(&G::Car), off(&G::Zemrada), on(&G::quenzarcar),
    moveCar(&G::quenzarcar, &G::quenzarcarposrotlvl7), engineSound(&G::quenzarcar, 1),
    on(&G::AnimatedArrowsbylevels, 6), on(&G::WalkingPeoples, 6), playSound(),
};
// Level 8 starts on foot.
inline constexpr Step kInPlay8[] = {
    traffic(), off(&G::drivocavas), on(&G::Gangster1), place(&G::Gangster1, &G::GangsterpositioninLevels, 7),
    on(&G::walkothings), on(&G::WalkingPeoples, 7),
};
inline constexpr Step kInPlay9[] = {
    off(&G::StartCutSceneLevel9),
    openingOnly(off(&G::blackimg)), openingOnly(on(&G::walkothings)), openingOnly(off(&G::drivocavas)),
    on(&G::WalkingPeoples, 8),
    skipOnly(on(&G::cubelevel9)),
};
// The set-up starts the chase car's distance check; it begins to measure as quenzarcar comes on.
inline constexpr Step kSetUp10[] = {measureChase(), traffic()};
// The opening leaves GameControl and policecar as the scene started them (the instruction panel comes
// first); the skip switches both on.
inline constexpr Step kInPlay10[] = {
    skipOnly(off(&G::Car)),
    off(&G::StartsceneLevel),
    openingOnly(off(&G::blackimg)),
    on(&G::drivocam),
    openingOnly(on(&G::Instructionpanel)), skipOnly(on(&G::GameControl)),
    on(&G::quenzarcar), childOn(&G::quenzarcar, 1), moveCar(&G::quenzarcar, &G::quenzarcarposrotlvl10),
    engineSound(&G::quenzarcar, 1),
    skipOnly(on(&G::policecar)),
    on(&G::WalkingPeoples, 9),
};

inline constexpr Row kPlan[10] = {
    {&G::Car,
     {&G::Level1StartCutScene, &G::StartcutsceneLevel1, story::seconds("StartcutsceneLevel1"), false, false,
      {kStopSequences, kNormalSpeed, kDoubleSpeedOff, kSkipOff}},
     kTrafficOnly, kInPlay1},
    {&G::Car,
     {&G::Level2StartCutScene, &G::StartCutdsceneLevel2, story::seconds("StartCutdsceneLevel2"), false, false,
      {kStopSequences, kDoubleSpeedOff, kNormalSpeed, kSkipOff}},
     kTrafficOnly, kInPlay2},
    {&G::Car, {}, {}, kInPlay3},
    {&G::Car,
     {&G::StartCutSceneLevel4, &G::CutSceneLevel4, story::seconds("CutSceneLevel4"), false, false,
      {kStopSequences, kDoubleSpeedOff, kNormalSpeed, kSkipOff}},
     kTrafficOnly, kInPlay4},
    {&G::Zemrada,
     {&G::Level5, &G::StartCutSceneLevel5, story::seconds("StartCutSceneLevel5"), true, false,
      {kDoubleSpeedOff, kNormalSpeed, kStopSequences, kSkipOff}},
     kTrafficOnly, kInPlay5},
    {&G::Zemrada,
     {&G::Level6, &G::StartCutSceneLevel6, story::seconds("StartCutSceneLevel6"), true, true,
      {kSkipOff, kDoubleSpeedOff, kNormalSpeed, kStopSequences}},
     kSetUp6, kInPlay6},
    {&G::quenzarcar, {}, {}, kInPlay7},
    {&G::Car, {}, {}, kInPlay8},
    {&G::Car,
     {&G::Level9, &G::StartCutSceneLevel9, story::seconds("StartCutSceneLevel9"), false, false,
      {kSkipOff, kDoubleSpeedOff, kNormalSpeed, kStopSequences}},
     kTrafficOnly, kInPlay9},
    {&G::quenzarcar,
     {&G::Level10, &G::StartsceneLevel, story::seconds("StartsceneLevel"), true, false,
      {kDoubleSpeedOff, kSkipOff, kNormalSpeed, kStopSequences}},
     kSetUp10, kInPlay10},
};
// clang-format on

// Each opening ends with all four lines once; a level that opens in play has one way into play only.
// An opening is told by its root: a sanitizer build cannot compare member-function pointers at compile
// time, so that its sequence is there exactly when its root is stays with the plan's tests.
constexpr bool wellFormed(const Row& row) {
  if (!row.opening.root) {
    if (!row.setUp.empty() || row.opening.root) return false;
    for (const Step& s : row.inPlay)
      if (s.path != Path::kBoth) return false;
    return true;
  }
  bool seen[4] = {};
  for (EndLine l : row.opening.end) {
    if (seen[static_cast<int>(l)]) return false;
    seen[static_cast<int>(l)] = true;
  }
  return row.opening.seconds > 0;
}
static_assert([] {
  for (const Row& row : kPlan)
    if (!wellFormed(row)) return false;
  return true;
}());

}  // namespace cr::level_plan
