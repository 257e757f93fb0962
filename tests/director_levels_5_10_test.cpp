// The story sequences of levels 5 to 10: each step at its time (checked a frame before and a frame after
// every wait), double speed through the mid-level cut-scenes, level ends started twice, and the two
// endings of the last level.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "director/story_timings.h"
#include "platform/runtime.h"
#include "tests/director_steps.h"

namespace cr::testing {
namespace {

// Cars with the children the sequences switch: Car 1 and 3, Zemrada 1 and 2, quenzarcar 1. They start
// off, like the rest of the scene.
void addCarChildren(DirectorScene& s) {
  // The counts come from the highest child index the rows name, plus one: "Car/3" needs four
  // children, "Zemrada/2" three, "quenzarcar/1" two. A row that uses a higher index needs a larger
  // count here.
  const std::pair<const char*, int> cars[] = {{"Car", 4}, {"Zemrada", 3}, {"quenzarcar", 2}};
  for (const auto& [car, count] : cars)
    for (int k = 0; k < count; ++k)
      s.f.object(std::string(car) + " child " + std::to_string(k), &s.obj(car)).setActive(false);
}

// One row per sequence. Each wait in steps counts from the step before it, so the times add up:
// Bankrobbery's 0, 0.2, the cut-scene's length and 3 put its win panel at the sum of all four. In
// a step, the first name list is what must be on and the second what must be off; the first check
// belongs to the moment after the step, the optional second one to the moment before it.
struct SeqCase {
  const char* name;
  // Counted from zero, so level 5 of the story is 4 here, and arrays indexed by level, such as
  // WalkingPeoples[4], use the same number.
  int level;
  std::function<void(DirectorScene&)> begin;  // nullptr: the opening, started by the set-up
  std::vector<SeqStep> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SeqCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const SeqCase& c, std::ostream* os) { *os << c.name; }

// Like the other factories below, this only builds the check; the expectation is evaluated when
// the returned function is called with the scene, at the moment of the step it is attached to.
Check soundStopped() {
  return [](DirectorScene& s) { EXPECT_FALSE(s.g.Gameplaysound->isPlaying()); };
}
// The count covers all sequences of the director, so this holds only if the level's opening was
// stopped or has finished too.
Check ended() {
  return [](DirectorScene& s) {
    EXPECT_EQ(s.g.runningSequences(), 0u);
    EXPECT_FLOAT_EQ(s.timeScale(), 1);
  };
}
// The lambda keeps the pointer, not a copy of the text, so car must outlive the table; the string
// literals passed here do.
Check drag(const char* car, float d) {
  return [=](DirectorScene& s) { EXPECT_FLOAT_EQ(s.body(car).drag, d) << car; };
}
Check engine(const char* car, float max, float idle) {
  return [=](DirectorScene& s) {
    EXPECT_FLOAT_EQ(s.vehicle(car).maxEngineSoundVolume, max) << car;
    EXPECT_FLOAT_EQ(s.vehicle(car).idleEngineSoundVolume, idle) << car;
  };
}
// Reaching the marker's position and rotation is not enough: the body must also have counted at
// least two moves, so a car placed by writing to its transform alone would fail.
Check atMarker(const char* car, const char* marker) {
  return [=](DirectorScene& s) {
    EXPECT_TRUE(near(s.obj(car).transform().position(), s.obj(marker).transform().position())) << car;
    EXPECT_TRUE(near(s.obj(car).transform().rotation(), s.obj(marker).transform().rotation())) << car;
    EXPECT_GE(s.body(car).moves(), 2u) << car << " moved through its rigid body";
  };
}
// Copies the list into the returned function, because the argument is gone by the time the check
// runs. The checks run in the order given, and a failed EXPECT in one does not keep the next from
// running.
Check all(std::vector<Check> checks) {
  return [checks](DirectorScene& s) {
    for (const Check& c : checks) c(s);
  };
}

// The level-5 cut-scenes on the road differ only in their root.
SeqCase roadScene(const char* name, const char* root, void (Gamplay::*starter)()) {
  // The drag is 10 from the first step until just before the last one, then 0.05. The second check
  // of the last step pins that down; without it, a sequence that released the car too early would
  // pass. The sound is still stopped at the end, unlike after Level8midcutscene, which starts it
  // again.
  return {
      name,
      4,
      [starter](DirectorScene& s) { (s.g.*starter)(); },
      {{0, {"doublesppedbtn", root}, {"drivocam", "GameControl"}, all({soundStopped(), drag("Zemrada", 10)})},
       {story::seconds("firstpersonLevel5"),
        {"drivocam", "GameControl"},
        {root, "blackimg", "doublesppedbtn"},
        all({drag("Zemrada", 0.05f), soundStopped(), ended(),
             [](DirectorScene& s) { EXPECT_TRUE(s.on("drivocavas")) << "left as it was"; }}),
        drag("Zemrada", 10)}}};
}

// Rows are independent of each other, since each runs in a scene of its own; what an earlier part
// of the level would have left behind has to be set in the row's begin function. Where an end
// subtracts 1 from the cut-scene's length, the step before it has already used that second: in
// EndCutSceneLevel7 the waits are 1, 29 and 3, so the win panel comes at 33 s.
const SeqCase kSequences[] = {
    {"Level5",
     4,
     nullptr,
     {{0, {"skipbtn", "doublesppedbtn", "StartCutSceneLevel5"}, {"Car"}},
      {story::seconds("StartCutSceneLevel5"),
       {"walkothings", "Zemrada", "WalkingPeoples[4]"},
       {"StartCutSceneLevel5", "blackimg", "doublesppedbtn", "skipbtn"},
       all({engine("Zemrada", 0, 0), atMarker("Zemrada", "zemradapositonrptation"), ended()}),
       engine("Zemrada", 1, 0.5f)}}},
    roadScene("Level5cutscene1stPerson", "firstpersonLevel5", &Gamplay::cutscene1stperson),
    roadScene("Level5cutScene2ndPerson", "SecondpersonLevel5", &Gamplay::Cutscene2ndperson),
    {"Bankrobbery",
     4,
     [](DirectorScene& s) { s.g.CutsceneEndLevel5(); },
     {{0, {"doublesppedbtn"}, {"drivocam", "GameControl"}, parkedAtOrigin("Zemrada")},
      {0.2, {"EndCutSceneLevel5"}, {"drivocavas"}},
      {story::seconds("EndCutSceneLevel5"),
       {"drivocam", "Loading"},
       {"EndCutSceneLevel5", "blackimg", "doublesppedbtn"},
       all({engine("Zemrada", 0, 0), speedAndListener(1, 1),
            [](DirectorScene& s) { EXPECT_TRUE(s.on("Cornerimg")) << "this end leaves the corner image"; }}),
       engine("Zemrada", 1, 0.5f)},
      {3, {"WinPanel"}, {"Loading"}, all({won(5000), speedAndListener(1, 1)})}}},
    {"Level6",
     5,
     nullptr,
     {{0, {"skipbtn", "doublesppedbtn", "StartCutSceneLevel6"}, {"Car", "drivocam", "drivocavas"}},
      {story::seconds("StartCutSceneLevel6"),
       {"walkothings", "Zemrada", "Zemrada/1", "Zemrada/2", "WalkingPeoples[5]"},
       {"StartCutSceneLevel6", "blackimg", "skipbtn", "doublesppedbtn"},
       all({ended(), [](DirectorScene& s) { EXPECT_FALSE(stepObject(s, "Zemrada/0").activeSelf()); }})}}},
    {"endlevelscene6",
     5,
     [](DirectorScene& s) {
       // At the wheel of Zemrada: the opening had taken the driving layers down.
       for (const char* n : {"drivocam", "GameControl", "drivocavas"}) s.obj(n).setActive(true);
       // The steps want drivocam and GameControl off at once and drivocavas off a second later.
       // Had the three started off, those expectations would hold without the sequence doing
       // anything.
       s.g.EndCutSceneLevel6();
     },
     {{0, {"doublesppedbtn", "EndSceneLevel6things"}, {"drivocam", "GameControl"}, parkedAtOrigin("Zemrada")},
      {1, {}, {"drivocavas"}},
      {story::seconds("EndSceneLevel6things") - 1,
       {"drivocam", "Loading"},
       {"EndSceneLevel6things", "blackimg", "doublesppedbtn"},
       all({speedAndListener(1, 0), [](DirectorScene& s) { EXPECT_TRUE(s.on("Cornerimg")); }}),
       speedAndListener(1, 1)},
      {3, {"WinPanel"}, {"Loading"}, won(5000)}}},
    {"EndCutSceneLevel7",
     6,
     [](DirectorScene& s) { s.g.EndsceneLevel7(); },
     {{0,
       {"doublesppedbtn", "EndScutSceneLevel7"},
       {"drivocam", "GameControl"},
       parkedAtOrigin("quenzarcar")},
      {1, {}, {"drivocavas"}},
      {story::seconds("EndScutSceneLevel7") - 1,
       {"drivocam", "Loading"},
       {"EndScutSceneLevel7", "blackimg", "Cornerimg", "doublesppedbtn"},
       speedAndListener(1, 0),
       speedAndListener(1, 1)},
      {3, {"WinPanel"}, {"Loading"}, won(5000)}}},
    {"brenlowhouseLevel8",
     7,
     [](DirectorScene& s) {
       // The hero drove here: the on-foot layers off, the driving controls up.
       for (const char* n : {"Gangster1", "walkothings"}) s.obj(n).setActive(false);
       // The step at 1 s expects Gangster1 and walkothings on and drivocavas off, so all three
       // have to start the other way round for the change to show.
       s.obj("drivocavas").setActive(true);
       s.g.brenlowhouse();
     },
     {{0,
       {"blackimg", "cubemidlevel8"},
       {"GameControl", "Cubelevel8start"},
       all({soundStopped(), drag("Car", 1000), engine("Car", 0, 0),
            [](DirectorScene& s) {
              EXPECT_FALSE(s.on("doublesppedbtn")) << "a hand-over, not a cut-scene";
              EXPECT_FALSE(s.on("skipbtn"));
            }})},
      {1,
       {"lighting", "Gangster1", "walkothings", "AnimatedArrowsbylevels[7]"},
       {"blackimg", "drivocavas", "drivocam", "driver", "Gangster2", "DirectionalArrows[7]"},
       [](DirectorScene& s) {
         // The position and the 90 degree heading are those of the "Gangsterposition" marker set
         // in the fixture's constructor; change them together.
         EXPECT_TRUE(near(s.obj("Gangster1").transform().position(), {6, 0, 3}));
         EXPECT_TRUE(near(s.obj("Gangster1").transform().rotation(), angleAxis(90, kUp)));
         // The first step set this value and no later step releases it. Level8midcutscene starts
         // from the same 1000 and brings it down to 0.05.
         EXPECT_FLOAT_EQ(s.body("Car").drag, 1000) << "the car stays held";
         EXPECT_FALSE(s.on("doublesppedbtn"));
         // The entry that goes on has the level's own index, 7; an index one too high would light
         // this one.
         EXPECT_FALSE(s.on("AnimatedArrowsbylevels[8]"));
       }}}},
    {"Level8midcutscene",
     7,
     [](DirectorScene& s) {
       // As the arrival left it: the car off the road, held and silent; the driving layers off.
       for (const char* n : {"Car", "drivocam", "GameControl", "drivocavas"}) s.obj(n).setActive(false);
       // The held drag and the zero volumes differ from the 0.05 and 1 expected at the end, so the
       // last step has to write them itself.
       s.body("Car").drag = 1000;
       s.vehicle("Car").maxEngineSoundVolume = s.vehicle("Car").idleEngineSoundVolume = 0;
       s.g.midcutsceneLevel8();
     },
     {{0, {"doublesppedbtn", "Level8CutSceneThings"}, {"walkothings", "gamingcontrol"}, soundStopped()},
      {story::seconds("Level8CutSceneThings"),
       {"Car", "Car/1", "Car/3", "drivocam", "GameControl", "drivocavas"},
       {"Level8CutSceneThings", "blackimg", "lighting", "doublesppedbtn"},
       all({atMarker("Car", "carpostionrotationlevel8"), engine("Car", 1, 1), drag("Car", 0.05f), ended(),
            [](DirectorScene& s) {
              // The fixture's test starts this sound, the first step stops it and it is still
              // stopped a frame before the end, so playing here means that the last step started
              // it again.
              EXPECT_TRUE(s.g.Gameplaysound->isPlaying());
              EXPECT_FALSE(s.on("gamingcontrol")) << "off for the rest of the level";
              // Children 1 and 3 go on and the one between them does not, so switching on a whole
              // range of children would fail here.
              EXPECT_FALSE(stepObject(s, "Car/2").activeSelf());
            }}),
       all({soundStopped(), drag("Car", 1000)})}}},
    {"EndScutsceneLevel8",
     7,
     [](DirectorScene& s) { s.g.CutsceneLevel8End(); },
     {{0,
       {"doublesppedbtn", "EndCutsceneLevel8things"},
       {"drivocam", "GameControl", "drivocavas"},
       parkedAtOrigin("Car")},
      {story::seconds("EndCutsceneLevel8things"),
       {"drivocam", "Loading"},
       {"EndCutsceneLevel8things", "blackimg", "doublesppedbtn"},
       speedAndListener(1, 0),
       speedAndListener(1, 1)},
      {3, {"WinPanel"}, {"Loading"}, won(5000)}}},
    {"Level9",
     8,
     nullptr,
     {{0, {"skipbtn", "doublesppedbtn", "StartCutSceneLevel9"}, {}},
      {story::seconds("StartCutSceneLevel9"),
       {"walkothings", "WalkingPeoples[8]"},
       {"StartCutSceneLevel9", "blackimg", "drivocavas", "skipbtn", "doublesppedbtn"},
       all({ended(),
            [](DirectorScene& s) { EXPECT_FALSE(s.on("cubelevel9")) << "only the skip shows it"; }})}}},
    {"Level9cutscenepickfourth",
     8,
     [](DirectorScene& s) { s.g.level9pickscene4th(); },
     {{0,
       {"doublesppedbtn", "PersonsLevel9pickscene[3]"},
       {"drivocam", "GameControl"},
       all({soundStopped(), drag("Car", 20)})},
      {story::seconds("PersonsLevel9pickscene[3]"),
       {"drivocam", "GameControl"},
       {"PersonsLevel9pickscene[3]", "blackimg", "doublesppedbtn"},
       all({drag("Car", 0.1f), soundStopped(), ended(),
            [](DirectorScene& s) {
              EXPECT_TRUE(s.on("drivocavas")) << "the driving controls stay on through this scene";
              // The sequence belongs to index 3, the fourth entry; the three before it must not
              // come on with it.
              for (int k = 0; k < 3; ++k)
                EXPECT_FALSE(s.on("PersonsLevel9pickscene[" + std::to_string(k) + "]"));
            }}),
       drag("Car", 20)}}},
    {"Level9cutscenedropfourth",
     8,
     [](DirectorScene& s) { s.g.level9dropscene4th(); },
     {{0,
       {"doublesppedbtn", "personsleve9ldropscene[3]"},
       {"drivocam", "GameControl"},
       all({soundStopped(), drag("Car", 20)})},
      {story::seconds("personsleve9ldropscene[3]"),
       {"drivocam", "Loading"},
       {"personsleve9ldropscene[3]", "blackimg", "doublesppedbtn"},
       speedAndListener(1, 0),
       speedAndListener(1, 1)},
      {3, {"WinPanel"}, {"Loading"}, won(5000)}}},
    {"Level10",
     9,
     nullptr,
     {{0, {"skipbtn", "doublesppedbtn", "StartsceneLevel"}, {"Car"}},
      {story::seconds("StartsceneLevel"),
       {"drivocam", "Instructionpanel", "quenzarcar", "quenzarcar/1", "WalkingPeoples[9]"},
       {"StartsceneLevel", "blackimg", "doublesppedbtn", "skipbtn"},
       all({atMarker("quenzarcar", "quenzarcarposrotlvl10"), engine("quenzarcar", 1, 1), ended(),
            [](DirectorScene& s) {
              EXPECT_FALSE(s.on("GameControl")) << "the instruction panel comes first";
              // An opening that runs to its end leaves the police car off, while skip() puts it
              // on, which Level10Endings relies on.
              EXPECT_FALSE(s.on("policecar"));
              EXPECT_TRUE(s.g.checkdistance);
            }}),
       engine("quenzarcar", 1, 0.5f)}}},
    {"Level10end",
     9,
     [](DirectorScene& s) { s.g.Endlevel10(); },
     {{0,
       {"doublesppedbtn", "EndCutsceneLevel10"},
       {"policecar", "GameControl", "drivocavas", "drivocam"},
       parkedAtOrigin("quenzarcar")},
      {story::seconds("EndCutsceneLevel10"),
       {"drivocam", "Loading"},
       {"EndCutsceneLevel10", "blackimg", "doublesppedbtn"},
       speedAndListener(1, 0),
       speedAndListener(1, 1)},
      {3, {"WinPanel"}, {"Loading", "nextbtn"}, won(5000)}}},
    {"FailCutscenelevel10",
     9,
     [](DirectorScene& s) { s.g.levelfail10(); },
     {{0,
       {"doublesppedbtn", "Levelfail10"},
       {"policecar", "drivocam", "GameControl", "drivocavas"},
       parkedAtOrigin("quenzarcar")},
      {story::seconds("Levelfail10"),
       {"drivocam", "Loading"},
       {"Levelfail10", "blackimg", "doublesppedbtn"},
       speedAndListener(1, 0),
       speedAndListener(1, 1)},
      {3,
       {"failpanel"},
       {"Loading"},
       [](DirectorScene& s) {
         EXPECT_FALSE(s.on("WinPanel"));
         // Nothing stored coins in this scene beforehand, so a missing key proves that no write
         // took place; comparing the amount with 0 would let a written 0 through.
         EXPECT_FALSE(s.f.engine.prefs().hasKey("Coins")) << "no coins for a lost level";
         EXPECT_EQ(s.g.TotalReward->text, "");
         EXPECT_EQ(s.g.runningSequences(), 0u);
         // The previous step took the volume from 1 to 0, and the fail panel's step does not bring
         // it back.
         EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), 0);
       }}}},
};

// Builds a new scene for each row, so sequences, stored coins and switched objects do not carry
// over from one row to the next.
class LaterStorySequence : public ::testing::TestWithParam<SeqCase> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam() is valid here.
  // Everything is arranged before the test body calls start(), because for rows without a begin
  // function the opening starts there and its first step is due at time 0.
  LaterStorySequence() : s(GetParam().level) {
    addCarChildren(s);
    showWhatStepsSwitchOff(s, GetParam().steps);
    // On in every row, because some rows check that their sequence leaves these two alone, such as
    // Cornerimg in Bankrobbery and drivocavas in Level9cutscenepickfourth.
    for (const char* n : {"Cornerimg", "drivocavas"}) s.obj(n).setActive(true);
    // The markers differ from each other and from the origin in both position and heading, so a
    // car that was not moved, or was sent to the wrong marker, cannot match.
    s.putMarker("Gangsterposition", {6, 0, 3}, 90);
    s.putMarker("zemradapositonrptation", {40, 0, -12}, 70);
    s.putMarker("carpostionrotationlevel8", {-15, 0.5f, 60}, 200);
    s.putMarker("quenzarcarposrotlvl10", {80, 0.5f, 8}, 135);
  }

  DirectorScene s;
};

// Rows without a begin function are timed from start(), which launches the opening. The others
// first clear the opening away and set up a scene in mid-play, then launch their sequence through
// begin.
TEST_P(LaterStorySequence, RunsEachStepAtItsTime) {
  const SeqCase& c = GetParam();
  s.f.start();
  if (c.begin) {
    // A leftover opening would go on switching the same objects between the checked steps, and
    // would still count as running when a row checks that none is.
    s.g.stopAllSequences();  // the level's opening is over
    s.f.frames(30);          // play goes on for a moment first
    // With the sound playing first, a soundStopped() check at the first step shows a real stop and
    // not mere silence from the start.
    s.g.Gameplaysound->play();
    // Turned away from the default heading, so a car whose rotation a sequence resets can be told
    // from one it did not touch.
    for (const char* car : {"Car", "Zemrada", "quenzarcar"})
      s.obj(car).transform().setRotation(angleAxis(33, kUp));
    c.begin(s);
  }
  // The first step of each row has a wait of 0, so no frame may pass between starting the sequence
  // and this call, or all later times would shift.
  expectStepsAtTheirTimes(s, c.steps, 120);
}

// The row's name becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits or underscores; GoogleTest rejects others.
INSTANTIATE_TEST_SUITE_P(LevelsFiveToTen, LaterStorySequence, ::testing::ValuesIn(kSequences),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Double speed

struct SpeedCase {
  const char* name;
  int level;
  void (Gamplay::*starter)();
  const char* root;
  int framesAtTripleSpeed;  // the cut-scene's wait at triple speed, in 1/60-s frames
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

// Frames are the length in seconds times 60, divided by 3: 10 s gives 600 / 3 = 200 and 39 s gives
// 2340 / 3 = 780. A changed cut-scene length needs a new number here.
const SpeedCase kSpeedCases[] = {
    {"Level5FirstPerson", 4, &Gamplay::cutscene1stperson, "firstpersonLevel5", 200},    // 10 s in 3.33 s
    {"Level5SecondPerson", 4, &Gamplay::Cutscene2ndperson, "SecondpersonLevel5", 200},  // 10 s in 3.33 s
    {"Level8House", 7, &Gamplay::midcutsceneLevel8, "Level8CutSceneThings", 780},       // 39 s in 13 s
};

class MidLevelDoubleSpeed : public ::testing::TestWithParam<SpeedCase> {};

// Goes through the rewarded ad instead of calling doublespeed() directly, so it also covers the
// way from the button's handler to the time scale. The speed-up must end with the cut-scene, not
// outlast it.
TEST_P(MidLevelDoubleSpeed, FromTheStartAMidLevelCutScenePassesInAThirdAndEndsAtNormalSpeed) {
  const SpeedCase& c = GetParam();
  DirectorScene s(c.level);
  addCarChildren(s);
  s.f.start();
  s.g.stopAllSequences();
  (s.g.*c.starter)();
  s.g.addoublespeed();
  // An assertion, not an expectation: without the reward the time scale stays at 1 and all the
  // frame counts below would be meaningless.
  ASSERT_TRUE(s.ads().earn());
  s.f.frames(1);  // the reward arrives at the frame boundary, before this frame's time passes
  ASSERT_FLOAT_EQ(s.timeScale(), 3);
  // The frame that brought the reward already ran at triple speed, so this makes 199 of 200 frames
  // for a 10 s scene: 597 of its 600 normal frames. The two frames after it take the total to 201,
  // or 603, just past the end.
  s.f.frames(c.framesAtTripleSpeed - 2);
  EXPECT_TRUE(s.on(c.root)) << "a frame before a third of its length";
  EXPECT_FLOAT_EQ(s.timeScale(), 3);
  s.f.frames(2);
  EXPECT_FALSE(s.on(c.root)) << "a frame after";
  EXPECT_FLOAT_EQ(s.timeScale(), 1);
  // Comparing with an empty list, instead of checking its size, makes a failure print the logged
  // lines.
  EXPECT_EQ(s.f.errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(MidLevel, MidLevelDoubleSpeed, ::testing::ValuesIn(kSpeedCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Level ends started twice, and the last level's endings

struct TwiceCase {
  const char* name;
  int level;
  void (Gamplay::*starter)();
  double untilAward;  // scaled seconds from the first call to its award step
};

void PrintTo(const TwiceCase& c, std::ostream* os) { *os << c.name; }

// The sums are the waits of the same sequences in kSequences: 67.2 s for Bankrobbery and 33 s for
// EndCutSceneLevel7. They must follow any change of those timings.
const TwiceCase kTwiceCases[] = {
    {"Bankrobbery", 4, &Gamplay::CutsceneEndLevel5, 0.2 + 64 + 3},
    {"EndCutSceneLevel7", 6, &Gamplay::EndsceneLevel7, 1 + 29 + 3},
};

class StartedTwice : public ::testing::TestWithParam<TwiceCase> {};

// Two overlapping instances would each reach an award step, half a second apart. The test shows
// that the first one to do so stops both, so the reward of 5000 is paid once.
TEST_P(StartedTwice, TheFirstAwardStepEndsTheSecondInstanceAndTheCoinsAreAddedOnce) {
  const TwiceCase& c = GetParam();
  DirectorScene s(c.level);
  // Starting from 1000 separates the outcomes: one award gives 6000, two would give 11000, and
  // overwriting the stored amount would give 5000.
  s.f.engine.prefs().setInt("Coins", 1000);
  s.f.start();
  s.g.stopAllSequences();
  (s.g.*c.starter)();
  // The gap puts the second call at different points: Bankrobbery has already passed its step at
  // 0.2 s, while EndCutSceneLevel7 is still waiting for its step at 1 s.
  s.f.advance(0.5);
  (s.g.*c.starter)();  // the volume stays on: a second entry
  EXPECT_EQ(s.g.runningSequences(), 2u);
  // Takes off the half second already spent and stops two frames, 1/30 s, before the award. The
  // three frames that follow end one frame after it.
  s.f.advance(c.untilAward - 0.5 - 1.0 / 30);
  EXPECT_FALSE(s.on("WinPanel"));
  EXPECT_EQ(s.f.engine.prefs().getInt("Coins"), 1000);
  s.f.frames(3);
  EXPECT_TRUE(s.on("WinPanel"));
  EXPECT_EQ(s.f.engine.prefs().getInt("Coins"), 6000);
  // The second instance still had half a second to go, so a count of zero means it was stopped,
  // not that it finished.
  EXPECT_EQ(s.g.runningSequences(), 0u);
  s.f.advance(10);  // past the second instance's award step
  EXPECT_EQ(s.f.engine.prefs().getInt("Coins"), 6000);
  EXPECT_EQ(s.g.TotalReward->text, "6000");
}

INSTANTIATE_TEST_SUITE_P(LevelEnds, StartedTwice, ::testing::ValuesIn(kTwiceCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LastLevel, WonWithTwelveThousandStoredShowsSeventeenThousandAndNoNext) {
  DirectorScene s(9);
  s.f.engine.prefs().setInt("Coins", 12000);
  s.f.start();
  // Switched on by hand so that finding it off at the end shows the ending took it down.
  s.obj("nextbtn").setActive(true);
  s.g.stopAllSequences();
  s.g.Endlevel10();
  // The cut-scene and the 3 s closing wait together, with three frames to spare.
  s.f.advance(10 + 0.05);
  EXPECT_TRUE(s.on("WinPanel"));
  EXPECT_FALSE(s.on("nextbtn"));
  EXPECT_EQ(s.f.engine.prefs().getInt("Coins"), 17000);
  EXPECT_EQ(s.g.TotalReward->text, "17000");
  EXPECT_FALSE(s.on("failpanel"));
}

TEST(LastLevel, LostShowsTheFailPanelTwelveScaledSecondsLaterAndKeepsTheCoinsAndTheSoundOff) {
  DirectorScene s(9);
  s.f.engine.prefs().setInt("Coins", 12000);
  s.f.start();
  s.g.stopAllSequences();
  s.g.levelfail10();
  // 719 frames, one short of 12 s; the two frames further down bring the total to 721, one past
  // it.
  s.f.frames(12 * 60 - 1);
  EXPECT_FALSE(s.on("failpanel"));
  EXPECT_TRUE(s.on("Loading"));
  s.f.frames(2);
  EXPECT_TRUE(s.on("failpanel"));
  EXPECT_FALSE(s.on("Loading"));
  EXPECT_FALSE(s.on("WinPanel"));
  // A minute of waiting would bring out a late award or a delayed return of the sound.
  s.f.advance(60);
  EXPECT_EQ(s.f.engine.prefs().getInt("Coins"), 12000);
  EXPECT_EQ(s.g.TotalReward->text, "");
  EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), 0) << "the sound stays off while the panel waits";
  EXPECT_TRUE(s.on("failpanel"));
}

TEST(LastLevel, LostAtTripleSpeedCountsItsWaitsInScaledTime) {
  // 9 s at triple speed (180 frames), then the closing step's 3 s at normal speed (180 frames).
  DirectorScene s(9);
  s.f.start();
  s.g.stopAllSequences();
  // Called before the ending, so the whole first wait runs at triple speed.
  s.g.doublespeed();
  s.g.levelfail10();
  // 179 frames at triple speed cover 537 of the 540 normal frames in 9 s, and two more reach 543.
  // The closing wait starts at frame 180 and lasts until 360, so the panel is still off at 359 and
  // on at 361. Waits in unscaled time would still show the cut-scene at frame 181.
  s.f.frames(179);
  EXPECT_TRUE(s.on("Levelfail10"));
  s.f.frames(2);
  EXPECT_FALSE(s.on("Levelfail10"));
  EXPECT_FLOAT_EQ(s.timeScale(), 1);
  s.f.frames(178);
  EXPECT_FALSE(s.on("failpanel"));
  s.f.frames(2);
  EXPECT_TRUE(s.on("failpanel"));
}

// ---- Level 9 after its fourth pick-up

TEST(Level9, AfterTheFourthPickUpNoBackgroundSoundPlaysAndTheCarKeepsDragOneTenth) {
  // Plays the pick-up and the drop-off in one scene, because what matters is the state between
  // them: the pick-up's end sets the drag to 0.1, not back to the 0.05 it found, and leaves the
  // sound stopped.
  DirectorScene s(8);
  s.f.start();
  s.g.stopAllSequences();
  s.g.Gameplaysound->play();
  s.body("Car").drag = 0.05f;  // as getting in leaves it
  s.g.level9pickscene4th();
  s.f.advance(10 + 0.05);
  EXPECT_FLOAT_EQ(s.body("Car").drag, 0.1f);
  // Long enough for a delayed restart of the sound or a late change of the drag to show up.
  s.f.advance(120);  // driving on to the fourth drop-off
  EXPECT_FALSE(s.g.Gameplaysound->isPlaying());
  EXPECT_FLOAT_EQ(s.body("Car").drag, 0.1f);
  s.g.level9dropscene4th();
  s.f.advance(23 + 0.05);
  EXPECT_TRUE(s.on("WinPanel"));
  EXPECT_FALSE(s.g.Gameplaysound->isPlaying());
}

// ---- Sequences and other sequences

TEST(Level8Arrival, LeavesTheTimeScaleAndTheOtherSequencesAlone) {
  // The counterpart of the ended() checks: cut-scenes put the time scale back to 1 when they
  // finish, but the arrival must leave it at 3 and must not stop sequences it did not start.
  DirectorScene s(7);
  s.f.start();
  s.g.doublespeed();
  s.g.CutsceneLevel8End();  // any other sequence of the director
  s.g.brenlowhouse();
  EXPECT_EQ(s.g.runningSequences(), 2u);
  s.f.advance(1.0 / 3 + 0.05);  // the arrival's 1 s at triple speed
  EXPECT_TRUE(s.on("Gangster1"));
  EXPECT_FLOAT_EQ(s.timeScale(), 3);
  EXPECT_EQ(s.g.runningSequences(), 1u) << "the arrival ended by itself; the other runs on";
}

TEST(Level10Endings, TheFirstStepOfEitherTakesThePoliceCarOutOfPlay) {
  // Each ending gets its own scene, since the first one leaves the police car off and the second
  // could then not show that it takes it down.
  for (void (Gamplay::*ending)() : {&Gamplay::Endlevel10, &Gamplay::levelfail10}) {
    DirectorScene s(9);
    addCarChildren(s);
    s.f.start();
    s.g.skip();  // the chase is on: policecar and quenzarcar on
    ASSERT_TRUE(s.on("policecar"));
    (s.g.*ending)();
    // No frame has run since the ending was called, so the first step must take effect inside the
    // call itself.
    EXPECT_FALSE(s.on("policecar"));
    EXPECT_TRUE(near(s.obj("quenzarcar").transform().position(), {0, 0, 0}));
  }
}

TEST(MissingObjects, AMissingCarChildEndsTheLevel6OpeningAtThatActionWithOneErrorLine) {
  DirectorScene s(5);
  // addCarChildren is not used here because it would supply the third child. With two, indices 0
  // and 1 exist and the opening's action on child 2 has nothing to act on.
  for (const char* name : {"first child", "second child"})  // no child at index 2
    s.f.object(name, &s.obj("Zemrada")).setActive(false);
  s.f.start();
  // The opening's length and three frames, so its last step, the one that switches the children,
  // has been tried.
  s.f.advance(27 + 0.05);
  EXPECT_TRUE(s.on("Zemrada"));
  EXPECT_TRUE(s.obj("Zemrada").child(1).activeSelf()) << "the actions before the missing one stay done";
  EXPECT_FALSE(s.on("WalkingPeoples[5]")) << "nothing after it runs";
  // When nothing is missing, the same step takes this button down, as the Level6 row expects; here
  // it stays because that action comes after the one that failed.
  EXPECT_TRUE(s.on("skipbtn"));
  EXPECT_EQ(s.g.runningSequences(), 0u);
  // Exactly one line, so the failed action is reported but not tried again frame after frame.
  EXPECT_EQ(s.f.logCount(LogLevel::Error, "child 2 of \"Zemrada\""), 1u);
}

}  // namespace
}  // namespace cr::testing
