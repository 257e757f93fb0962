// A long headless run: the ten levels played over and over in one engine, more than an hour of game
// time, with the heap in use flat from the end of the first round to the end of the last.

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/lib/autopilot.h"
#include "app/lib/game_scripts.h"
#include "engine/bullet_physics.h"
#include "engine/engine.h"
#include "engine/scene_file.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_scenes.h"

namespace cr::testing {
namespace {

/// Bytes the allocator has handed out and not had back (what the game holds, not what the process
/// keeps cached).
size_t heapInUse() {
  malloc_trim(0);
  return mallinfo2().uordblks;
}

TEST(Soak, AnHourOfPlayHoldsTheHeapFlat) {
  TempFolder prefs;
  EngineOptions o;
  o.echoLog = false;
  o.prefsFolder = prefs.path();
  Engine engine(o);
  useShippedScenes(engine);

  autopilot::Options a;
  a.level = autopilot::kAllLevels;
  size_t afterFirst = 0;
  int rounds = 0;
  // Each round of the ten levels is about a quarter of an hour of game time.
  while (engine.time().unscaledTime() < 3600) {
    Level_Selection::LevelNO = 0;
    std::ostringstream out;
    ASSERT_EQ(autopilot::play(engine, a, out), autopilot::kLevelEnded) << out.str();
    ++rounds;
    if (rounds == 1) afterFirst = heapInUse();
    ASSERT_LT(rounds, 20) << "game time does not advance";
  }
  const size_t afterLast = heapInUse();
  Level_Selection::LevelNO = 0;
  RecordProperty("rounds", rounds);
  RecordProperty("gameSeconds", static_cast<int>(engine.time().unscaledTime()));
  RecordProperty("heapAfterFirstRound", std::to_string(afterFirst));
  RecordProperty("heapAfterLastRound", std::to_string(afterLast));
  EXPECT_GE(rounds, 3);
  EXPECT_LE(static_cast<double>(afterLast), static_cast<double>(afterFirst) * 1.05)
      << "heap in use after round 1: " << afterFirst << " bytes, after round " << rounds << ": " << afterLast;
}

}  // namespace
}  // namespace cr::testing
