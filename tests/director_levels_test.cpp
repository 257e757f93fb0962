// The story sequences of levels 1 to 4: each step at its time (checked a frame before and a frame after
// every wait), the level-won ending with its coins, and how sequences stop one another.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>

#include "director/story_timings.h"
#include "platform/runtime.h"
#include "tests/director_steps.h"

namespace cr::testing {
namespace {

// Plays the director's story sequences in simulated time, 60 frames to the second, and compares
// the scene with tables of expected steps. A kSequences row gives a level index counted from zero,
// the call that begins the sequence (null when starting the level does it) and the steps;
// StorySequence prepares a scene from the row, and expectStepsAtTheirTimes walks the steps. The
// award tests follow a level end into the stored coins. The rest count frames across time-scale
// changes and show that a sequence reaching its last step stops the others.
struct SeqCase {
  const char* name;
  int level;
  std::function<void(Gamplay&)> begin;
  std::vector<SeqStep> steps;
};

void PrintTo(const SeqCase& c, std::ostream* os) { *os << c.name; }

Check ended() {
  return [](DirectorScene& s) { EXPECT_EQ(s.g.runningSequences(), 0u); };
}

// Each wait counts from the step before it. EndCutscenelevel2 thus has steps at 0 s, at 1 s, at
// the cut-scene's full length (1 + length - 1) and 3 s after that. A step names the objects to be
// on, those to be off, a check for after the step and, in two rows, a second check for just before
// it.
const SeqCase kSequences[] = {
    {"Level1StartCutScene",
     0,
     nullptr,  // started by the set-up
     {{0, {"skipbtn", "doublesppedbtn", "StartcutsceneLevel1"}, {}, nullptr},
      {story::seconds("StartcutsceneLevel1"),
       {"AnimatedArrows", "walkothings", "WalkingPeoples[0]"},
       {"drivocavas", "StartcutsceneLevel1", "doublesppedbtn", "skipbtn"},
       ended()}}},
    {"Level2StartCutScene",
     1,
     nullptr,
     {{0, {"skipbtn", "doublesppedbtn", "StartCutdsceneLevel2"}, {}, nullptr},
      {story::seconds("StartCutdsceneLevel2"),
       {"walkothings", "WalkingPeoples[1]"},
       {"StartCutdsceneLevel2", "Cornerimg", "drivocavas", "doublesppedbtn", "skipbtn"},
       ended()}}},
    {"EndCutscenelevel2",
     1,
     [](Gamplay& g) { g.VillaHousekidnapers(); },
     {{0,
       {"doublesppedbtn", "CutSceneEndLevel2"},
       {"drivocavas", "drivocam", "walkothings"},
       parkedAtOrigin("Car")},
      {1,
       {},
       {},
       [](DirectorScene& s) {
         // The closing clip must start with this step and not earlier: the next check expects the
         // door still in Idle just before it.
         EXPECT_EQ(s.obj("VillaHouseDoor").getComponent<Animator>()->current(0), "GangsterHousedoorclose");
       },
       [](DirectorScene& s) {
         EXPECT_EQ(s.obj("VillaHouseDoor").getComponent<Animator>()->current(0), "Idle");
       }},
      {story::seconds("CutSceneEndLevel2") - 1,
       {"drivocam", "Loading"},
       {"CutSceneEndLevel2", "blackimg", "Cornerimg", "doublesppedbtn"},
       speedAndListener(1, 0)},
      {3, {"WinPanel"}, {"Loading"}, won(5000)}}},
    {"nathaliyan",
     2,
     [](Gamplay& g) { g.HomeNathaliyan(); },
     {{0, {"doublesppedbtn", "NathaliyanhousecutScene"}, {"drivocam", "GameControl"}, parkedAtOrigin("Car")},
      {1, {}, {"drivocavas"}, nullptr},
      {story::seconds("NathaliyanhousecutScene") - 1,
       {"drivocam", "Loading"},
       {"NathaliyanhousecutScene", "blackimg", "Cornerimg", "doublesppedbtn"},
       speedAndListener(1, 0)},
      {3, {"WinPanel"}, {"Loading"}, won(5000)}}},
    {"StartCutSceneLevel4",
     3,
     nullptr,
     {{0, {"skipbtn", "doublesppedbtn", "CutSceneLevel4"}, {}, nullptr},
      {story::seconds("CutSceneLevel4"),
       {"walkothings", "WalkingPeoples[3]"},
       {"CutSceneLevel4", "blackimg", "drivocavas", "doublesppedbtn", "skipbtn"},
       ended()}}},
    {"BrenlowHouse",
     3,
     [](Gamplay& g) { g.BrenlowanHouse(); },
     {{0,
       {"doublesppedbtn", "lighting"},
       {"GameControl", "drivocam"},
       [](DirectorScene& s) { EXPECT_FALSE(s.g.Gameplaysound->isPlaying()); }},
      {0.2,
       {"BrenlowHouseCutSceneLevel4"},
       {"drivocavas"},
       [](DirectorScene& s) {
         EXPECT_FLOAT_EQ(s.body("Car").drag, 10);
         EXPECT_FLOAT_EQ(s.vehicle("Car").maxEngineSoundVolume, 0);
         EXPECT_FLOAT_EQ(s.vehicle("Car").idleEngineSoundVolume, 0);
       },
       [](DirectorScene& s) {
         EXPECT_FLOAT_EQ(s.body("Car").drag, 0);
         EXPECT_FLOAT_EQ(s.vehicle("Car").maxEngineSoundVolume, 1);
       }},
      {story::seconds("BrenlowHouseCutSceneLevel4"),
       {"walkothings", "Gangster1"},
       {"BrenlowHouseCutSceneLevel4", "Gangster2", "driver", "doublesppedbtn"},
       [](DirectorScene& s) {
         EXPECT_TRUE(near(s.obj("Gangster1").transform().position(), {6, 0, 3}));
         EXPECT_TRUE(near(s.obj("Gangster1").transform().rotation(), angleAxis(90, kUp)));
         EXPECT_FLOAT_EQ(s.timeScale(), 1);
         EXPECT_EQ(s.g.runningSequences(), 0u);
       }}}},
    {"Level4cutSceneEnd",
     3,
     [](Gamplay& g) { g.brenlowLastcutScene(); },
     {{0,
       {"doublesppedbtn", "brenlowlastCutsceneLevel4"},
       {"walkothings"},
       [](DirectorScene& s) { EXPECT_FALSE(s.g.Gameplaysound->isPlaying()); }},
      {story::seconds("brenlowlastCutsceneLevel4"),
       {"drivocam", "Loading"},
       {"brenlowlastCutsceneLevel4", "blackimg", "doublesppedbtn"},
       [](DirectorScene& s) {
         EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), 1) << "this end keeps the sound on";
         EXPECT_TRUE(s.on("Cornerimg")) << "and leaves the corner image alone";
       }},
      {3, {"WinPanel"}, {"Loading"}, won(5000)}}},
};

class StorySequence : public ::testing::TestWithParam<SeqCase> {
 protected:
  StorySequence() : s(GetParam().level) {
    // Objects that the steps should switch off are switched on first; one that was off from the
    // beginning would pass without the director doing anything.
    showWhatStepsSwitchOff(s, GetParam().steps);
    s.obj("Cornerimg").setActive(true);
    s.obj("Car").transform().setRotation(angleAxis(33, kUp));
    s.putMarker("Carposition[" + std::to_string(GetParam().level) + "]", {25, 0.5, -40}, 33);
    s.putMarker("Gangsterposition", {6, 0, 3}, 90);
  }

  DirectorScene s;
};

TEST_P(StorySequence, RunsEachStepAtItsTime) {
  const SeqCase& c = GetParam();
  s.f.start();
  // Rows without a begin call test the opening that start() has just set going, so no frame may
  // pass before the steps are checked.
  if (c.begin) {
    // An opening left running would mix its own steps with the checked ones, and the first
    // sequence to finish would stop the other.
    s.g.stopAllSequences();  // the level's opening is over
    s.f.frames(30);          // play goes on for a moment first
    // Two rows expect this sound to be stopped at their first step, which proves something only if
    // it is playing beforehand.
    s.g.Gameplaysound->play();
    c.begin(s.g);
  }
  expectStepsAtTheirTimes(s, c.steps, 120);
}

INSTANTIATE_TEST_SUITE_P(LevelsOneToFour, StorySequence, ::testing::ValuesIn(kSequences),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- The award step and the coins

struct CoinCase {
  const char* name;
  bool stored;
  int before;
  int after;
};

void PrintTo(const CoinCase& c, std::ostream* os) { *os << c.name; }

// The award adds 5000 but stops at INT_MAX. From INT_MAX - 5000 the sum is exactly INT_MAX; from
// INT_MAX - 4999 it would be one too many and overflow a signed int. A negative total gets no
// special treatment: -300 becomes 4700.
const CoinCase kCoins[] = {
    {"NothingStored", false, 0, 5000},
    {"TwelveThousand", true, 12000, 17000},
    {"JustFitsUnderTheLargest", true, INT_MAX - 5000, INT_MAX},
    {"WouldPassTheLargest", true, INT_MAX - 4999, INT_MAX},
    {"AlreadyTheLargest", true, INT_MAX, INT_MAX},
    {"Negative", true, -300, 4700},
};

class AwardStep : public ::testing::TestWithParam<CoinCase> {};

TEST_P(AwardStep, AddsFiveThousandHeldAtTheLargestIntAndShowsTheStoredTotal) {
  const CoinCase& c = GetParam();
  DirectorScene s(2);
  if (c.stored) s.f.engine.prefs().setInt("Coins", c.before);
  s.f.start();
  s.g.HomeNathaliyan();
  s.f.advance(story::seconds("NathaliyanhousecutScene") + Gamplay::kClosingWaitSeconds + 0.05);
  EXPECT_EQ(s.f.engine.prefs().getInt("Coins"), c.after);
  EXPECT_EQ(s.g.TotalReward->text, std::to_string(c.after));
  s.f.advance(30);
  EXPECT_EQ(s.f.engine.prefs().getInt("Coins"), c.after) << "awarded once";
}

INSTANTIATE_TEST_SUITE_P(Coins, AwardStep, ::testing::ValuesIn(kCoins),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AwardStepAlone, TheLastLevelAlsoHidesNextRightAfterTheWinPanel) {
  // Both rounds use level index 9, so the argument alone decides whether nextbtn goes off. Each
  // builds a new scene with no coins stored, hence 5000 both times and not 10000 in the second.
  for (bool last : {false, true}) {
    DirectorScene s(9);
    s.f.start();
    s.obj("nextbtn").setActive(true);
    s.g.awardStep(last);
    EXPECT_TRUE(s.on("WinPanel"));
    EXPECT_EQ(s.on("nextbtn"), !last);
    EXPECT_EQ(s.g.TotalReward->text, "5000");
  }
}

// ---- Time scale

TEST(StoryTimeScale, DoubleSpeedFromTheStartOfTheLevel1OpeningEndsItAfterAThirdOfItsLength) {
  DirectorScene s(0);
  s.f.start();
  s.g.addoublespeed();
  ASSERT_TRUE(s.ads().earn());
  s.f.frames(1);  // the reward arrives between frames
  ASSERT_FLOAT_EQ(s.timeScale(), 3);
  // At triple speed a frame covers 0.05 s of story. These 798 frames make 39.9 s and the reward
  // frame adds at most 0.05 s, so the 40 s opening is still on; three more frames take it past its
  // end.
  s.f.frames(798);  // 13.3 s of real time, less a frame
  EXPECT_TRUE(s.on("StartcutsceneLevel1"));
  s.f.frames(3);
  EXPECT_FALSE(s.on("StartcutsceneLevel1"));
  EXPECT_FLOAT_EQ(s.timeScale(), 1);
}

TEST(StoryTimeScale, DoubleSpeedThroughTheLevel4EndLeavesTheLastThreeSecondsAtNormalSpeed) {
  DirectorScene s(3);
  s.f.start();
  s.g.stopAllSequences();  // the opening is not under test here
  s.g.doublespeed();
  s.g.brenlowLastcutScene();
  s.f.frames(619);  // 31 s at triple speed: 620 frames
  EXPECT_FALSE(s.on("Loading"));
  s.f.frames(2);
  EXPECT_TRUE(s.on("Loading"));
  EXPECT_FLOAT_EQ(s.timeScale(), 1);
  // This wait runs on scaled time. Had the speed stayed at 3 it would have been over after 60
  // frames, so a WinPanel still off here shows that normal speed applies to it.
  s.f.frames(178);  // 3 s at normal speed: 180 frames
  EXPECT_FALSE(s.on("WinPanel"));
  s.f.frames(3);
  EXPECT_TRUE(s.on("WinPanel"));
}

TEST(StoryTimeScale, PauseHoldsACutSceneAndResumeGoesOnFromThereAtNormalSpeed) {
  DirectorScene s(0);
  s.f.start();
  s.g.doublespeed();
  s.f.advance(10.0 / 3);  // 10 s of the opening at triple speed
  s.g.pause();
  s.f.advance(300);
  EXPECT_TRUE(s.on("StartcutsceneLevel1"));
  s.g.Resume();
  EXPECT_FLOAT_EQ(s.timeScale(), 1);
  // The remaining 30 s take 1800 frames at normal speed; the checks fall two frames before and two
  // frames after that.
  s.f.frames(30 * 60 - 2);
  EXPECT_TRUE(s.on("StartcutsceneLevel1"));
  s.f.frames(4);
  EXPECT_FALSE(s.on("StartcutsceneLevel1"));
}

// ---- Sequences stopping one another

TEST(StopAll, ASecondBrenlowHouseIsEndedByTheFirstOneToFinish) {
  DirectorScene s(3);
  s.f.start();
  s.g.stopAllSequences();
  s.g.BrenlowanHouse();
  s.f.advance(5);
  s.g.BrenlowanHouse();
  EXPECT_EQ(s.g.runningSequences(), 2u);
  // The first run ends 12.2 s after its start, and this brings the clock to 12.25 s. The second
  // would end at 17.2 s, which the later 10 s wait passes.
  s.f.advance(7.2 + 0.05);  // the first reaches its last step
  EXPECT_TRUE(s.on("Gangster1"));
  EXPECT_EQ(s.g.runningSequences(), 0u);
  // Switched off by hand so that a surviving second run would show itself by switching it on
  // again.
  s.obj("Gangster1").setActive(false);
  s.f.advance(10);  // past the second's last step
  EXPECT_FALSE(s.on("Gangster1"));
  EXPECT_FALSE(s.on("BrenlowHouseCutSceneLevel4")) << "the second never reached its second step's end";
}

TEST(StopAll, AMidLevelSequenceThatFinishesFirstEndsTheRunningOpening) {
  DirectorScene s(0);
  s.f.start();
  s.f.advance(1);
  s.g.BrenlowanHouse();  // 12.2 s, ends inside the 40-s opening
  s.f.advance(13);
  EXPECT_EQ(s.g.runningSequences(), 0u);
  // The clock reaches 54 s, well beyond the opening's 40 s; had the opening survived, its last
  // step would have switched its root off.
  s.f.advance(40);
  EXPECT_TRUE(s.on("StartcutsceneLevel1")) << "the opening's last step never ran";
  EXPECT_FALSE(s.on("WalkingPeoples[0]"));
}

TEST(StopAll, AMissingObjectEndsTheSequenceAtThatActionWithOneErrorLine) {
  DirectorScene s(2);
  s.f.start();
  s.obj("GameControl").setActive(true);
  // Empties a reference that the first step is about to use. That step runs inside the call
  // itself, so its effects can be checked below without advancing a frame.
  s.g.NathaliyanhousecutScene.reset();
  s.g.HomeNathaliyan();
  EXPECT_TRUE(s.on("doublesppedbtn"));
  EXPECT_FALSE(s.on("GameControl")) << "the actions before the missing one stay done";
  EXPECT_EQ(s.g.runningSequences(), 0u);
  s.f.advance(25);
  EXPECT_FALSE(s.on("WinPanel"));
  EXPECT_EQ(s.f.logCount(LogLevel::Error, "Gamplay.NathaliyanhousecutScene"), 1u);
}

}  // namespace
}  // namespace cr::testing
