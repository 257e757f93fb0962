// The interaction sequences: each step at its time (checked a frame before and a frame after every
// wait), overlapping hand-overs, the seat belt ending whatever runs, the pub arrival living on its
// starter, and the level-1 ending at triple speed.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "platform/runtime.h"
#include "tests/director_steps.h"

namespace cr::testing {
namespace {

/// The director's scene with what these sequences play on: the door and waiter animators, the waiter's
/// voice and route, the hero's animator, and Zemrada's first child.
class InteractionScene : public DirectorScene {
 public:
  // Each animator gets "Idle" first, so a door nobody has touched reports that state. The waiter's
  // voice and route start disabled, and Zemrada's child switched off, so that a sequence turning
  // them on can be seen. The base constructor has already filled the references that obj()
  // follows.
  explicit InteractionScene(int level) : DirectorScene(level) {
    obj("CarDoor").addComponent<Animator>().addLayer("Base", {"Idle", "Left DOOR Open", "Left DOOR Close"});
    obj("PubDoor").addComponent<Animator>().addLayer("Base", {"Idle", "pubDooropen"});
    obj("HouseDoor").addComponent<Animator>().addLayer("Base", {"Idle", "DoorOpenig"});
    GameObject& w = obj("waiter");
    w.addComponent<Animator>().addLayer("Base", {"Idle", "Waving", "Dancing", "man_listen"});
    w.addComponent<AudioSource>().setEnabled(false);
    w.addComponent<PathFollower>().setEnabled(false);
    f.object("ZemradaSeat", &obj("Zemrada")).setActive(false);
  }
  // Reads layer 0 only, the one layer these animators are given.
  std::string state(std::string_view ref) { return obj(ref).getComponent<Animator>()->current(0); }
  GameObject& zemradaChild() { return obj("Zemrada").child(0); }
};

using Step = SeqStep;

// One sequence under test: begin starts it on the director, and each step gives the wait since the
// step before, what goes on, what goes off, and optional checks for after and before that moment.
struct Case {
  const char* name;
  std::function<void(Gamplay&)> begin;
  std::vector<Step> steps;
  int level = 2;  // level 3 has no opening, so nothing else runs
};

// Lets GoogleTest name the case in its messages; the struct holds functions, which it could not
// print usefully.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Returns a check to be run later, so its arguments are captured by value. The name is kept as a
// bare pointer, which suits the string literals passed here.
Check drag(const char* car, float d) {
  return [=](DirectorScene& s) { EXPECT_FLOAT_EQ(s.body(car).drag, d) << car; };
}
// The sequences change both volumes together, so a check of one alone would miss a half-done
// switch.
Check engine(const char* car, float volume) {
  return [=](DirectorScene& s) {
    EXPECT_FLOAT_EQ(s.vehicle(car).maxEngineSoundVolume, volume) << car;
    EXPECT_FLOAT_EQ(s.vehicle(car).idleEngineSoundVolume, volume) << car;
  };
}
// The cast holds only because the tests that use this check run it on an InteractionScene; with a
// plain DirectorScene it would be undefined behaviour.
Check doorState(const char* door, const char* st) {
  return [=](DirectorScene& s) { EXPECT_EQ(static_cast<InteractionScene&>(s).state(door), st) << door; };
}
// Counts starts since the scene was built instead of asking whether the source is playing, so a
// sound that has already ended still counts.
Check plays(const char* source, int times) {
  return [=](DirectorScene& s) {
    EXPECT_EQ(s.obj(source).getComponent<AudioSource>()->playCount(), times) << source;
  };
}
Check background(bool playing) {
  return [=](DirectorScene& s) { EXPECT_EQ(s.g.Gameplaysound->isPlaying(), playing); };
}
Check pubMusic(float volume) {
  return [=](DirectorScene& s) { EXPECT_FLOAT_EQ(s.g.PubMusic->volume(), volume); };
}
// The closure keeps its own copy of the list, since the temporary vectors in the table are gone by
// the time it runs.
Check all(std::vector<Check> checks) {
  return [checks](DirectorScene& s) {
    for (const Check& c : checks) c(s);
  };
}
// The position and yaw are those prepare() gives the marker; they must be changed together.
Check atMarker() {
  return [](DirectorScene& s) {
    EXPECT_TRUE(near(s.obj("Gangster1").transform().position(), {6, 0, 3}));
    EXPECT_TRUE(near(s.obj("Gangster1").transform().rotation(), angleAxis(90, kUp)));
  };
}
// Compares the position only, which is enough because prepare() puts the hero well away from the
// marker.
Check notAtMarker() {
  return [](DirectorScene& s) { EXPECT_FALSE(near(s.obj("Gangster1").transform().position(), {6, 0, 3})); };
}
// Counts sequences owned by the director; one started on another component would not show here.
Check ended() {
  return [](DirectorScene& s) { EXPECT_EQ(s.g.runningSequences(), 0u); };
}

// Waits add up: EnteringCar acts at 0, 0.5, 1, 3.15, 3.65 and 4.65 s. Where a step has two checks,
// the first describes the state after it and the second the state just before, so "plays 1, plays
// 0" pins the sound to that step.
const Case kCases[] = {
    {"EnteringCar",
     [](Gamplay& g) { g.CarOpenDoor(); },
     {{0, {"Gangster2"}, {"Gangster1", "walkothings"}},
      {0.5, {}, {}, plays("CarDooropenSound", 1), plays("CarDooropenSound", 0)},
      {0.5,
       {},
       {"AnimatedArrowsbylevels[2]"},
       all({drag("Car", 0.05f), doorState("CarDoor", "Left DOOR Open")}),
       all({drag("Car", 1000), doorState("CarDoor", "Idle")})},
      {2.15, {}, {}, doorState("CarDoor", "Left DOOR Close"), doorState("CarDoor", "Left DOOR Open")},
      {0.5, {"driver"}, {"Gangster2"}, plays("CarDoorCloseSound", 1), plays("CarDoorCloseSound", 0)},
      {1,
       {"drivocavas", "GameControl", "DirectionalArrows[2]"},
       {},
       all({background(true), engine("Car", 1), ended(),
            [](DirectorScene& s) { EXPECT_FALSE(s.on("drivocam")) << "the driving camera is left alone"; }}),
       all({background(false), engine("Car", 0.5f)})}}},
    {"Enterzemrada",
     [](Gamplay& g) { g.ZemradaOpenDoor(); },
     {{0,
       {"blackimg"},
       {"Gangster1", "walkothings", "cubeLevelzemrada"},
       [](DirectorScene& s) { EXPECT_TRUE(static_cast<InteractionScene&>(s).zemradaChild().activeSelf()); }},
      {0.5,
       {"AnimatedArrowsbylevels[2]", "drivocavas", "drivocam"},
       {"blackimg", "carexitbtn"},
       drag("Zemrada", 0.05f),
       drag("Zemrada", 1000)},
      {0.5,
       {"GameControl"},
       {},
       all({background(true), engine("Zemrada", 1), ended(),
            [](DirectorScene& s) { EXPECT_FALSE(s.on("DirectionalArrows[2]")) << "left alone"; }}),
       all({background(false), engine("Zemrada", 0.5f)})}}},
    {"Exitaince",
     [](Gamplay& g) { g.carstopbtn(); },
     {{0,
       {"Gangster3"},
       {"Gangster2", "driver", "GameControl", "DirectionalArrows[2]"},
       all({plays("CarDooropenSound", 1), background(false), drag("Car", 1000),
            doorState("CarDoor", "Left DOOR Open")})},
      {3.15, {}, {}, doorState("CarDoor", "Left DOOR Close"), doorState("CarDoor", "Left DOOR Open")},
      {0.5,
       {"Gangster1"},
       {},
       all({plays("CarDoorCloseSound", 1), notAtMarker()}),
       plays("CarDoorCloseSound", 0)},
      {2,
       {"AnimatedArrowsbylevels[2]", "walkothings"},
       {"drivocavas", "Gangster3", "drivocam"},
       all({engine("Car", 0), atMarker(), drag("Car", 1000), ended()}),
       all({engine("Car", 0.5f), notAtMarker(), [](DirectorScene& s) { EXPECT_TRUE(s.on("Gangster3")); }})}}},
    {"PubEntering on the director",
     [](Gamplay& g) { g.startSequence(g.PubEntering()); },
     {{0, {"blackimg"}, {"GameControl"}, all({drag("Car", 10), background(false)})},
      {1,
       {"cubelevel1", "Gangster1", "walkothings", "AnimatedArrows"},
       {"Gangster2", "driver", "drivocavas", "drivocam", "blackimg"},
       all({engine("Car", 0), atMarker(), background(false), drag("Car", 10)}),
       all({engine("Car", 0.5f), notAtMarker()})}},
     0},
    {"waitering",
     [](Gamplay& g) { g.waiterhub(); },
     {{0,
       {"GangsterCamera"},
       {"Gangster1", "thirdpersoncontrol"},
       all({pubMusic(0.1f), doorState("waiter", "Dancing"),
            [](DirectorScene& s) {
              // The waiter walks his route from the first step on, while his voice is held back
              // until he waves 3 s later.
              EXPECT_TRUE(s.obj("waiter").getComponent<PathFollower>()->enabled());
              EXPECT_FALSE(s.obj("waiter").getComponent<AudioSource>()->enabled());
            }})},
      {3,
       {"Gangster1", "thirdpersoncontrol"},
       {"GangsterCamera"},
       all({doorState("waiter", "Waving"),
            [](DirectorScene& s) {
              // Two different sources: the waiter's own is enabled with the wave, the gangster's
              // starts one step later.
              EXPECT_TRUE(s.obj("waiter").getComponent<AudioSource>()->enabled());
              EXPECT_FALSE(s.g.Gangstervoice->isPlaying()) << "the voice comes a second later";
            }}),
       doorState("waiter", "Dancing")},
      {1,
       {},
       {},
       all({pubMusic(0.5f), doorState("waiter", "Dancing"), plays("Gangstervoice", 1), ended()}),
       all({pubMusic(0.1f), doorState("waiter", "Waving"), plays("Gangstervoice", 0)})}},
     0},
    {"PubGangsta",
     [](Gamplay& g) { g.playbbbb(); },
     {{0,
       {"pubCutScene"},
       {"walkothings", "Car", "AnimatedArrows"},
       all({background(false), pubMusic(0.1f),
            [](DirectorScene& s) { EXPECT_FALSE(s.g.CarDoorCloseSound->isPlaying()); }})},
      {24,
       {"drivocam", "Loading"},
       {"pubCutScene", "pub", "blackimg", "Cornerimg"},
       [](DirectorScene& s) {
         // prepare() switched this button on, so finding it on shows that the sequence did not
         // touch it.
         EXPECT_TRUE(s.on("doublesppedbtn")) << "this end leaves the double-speed button alone";
         EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), 1);
       }},
      {3,
       {"WinPanel"},
       {"Loading"},
       [](DirectorScene& s) {
         EXPECT_EQ(s.g.TotalReward->text, "5000");
         // Paid together with the win panel: a frame earlier the stored coins are still 0, though
         // the cut-scene ended 3 s before.
         EXPECT_EQ(s.f.engine.prefs().getInt("Coins"), 5000);
         EXPECT_EQ(s.g.runningSequences(), 0u);
       },
       [](DirectorScene& s) { EXPECT_EQ(s.f.engine.prefs().getInt("Coins"), 0); }}},
     0},
    {"Seat", [](Gamplay& g) { g.sitting(); }, {{0, {"Seatbelt"}, {}}, {2.5, {}, {"Seatbelt"}, ended()}}},
};

class InteractionSequence : public ::testing::TestWithParam<Case> {
 protected:
  // The parameter is already set when the fixture is constructed, so each case gets a scene of its
  // own level.
  InteractionSequence() : s(GetParam().level) {}

  // After the level's set-up: objects a step switches off start on and objects a step switches on
  // start off, unless an earlier step already switched them the other way.
  void prepare() {
    // The first step that names an object decides its starting state. In EnteringCar, Gangster2
    // goes on at once and off at 3.65 s, so it starts off; the later step must not turn it on
    // beforehand.
    std::set<std::string> switched;
    for (const Step& step : GetParam().steps) {
      for (const std::string& n : step.off)
        if (!switched.count(n)) s.obj(n).setActive(true);
      for (const std::string& n : step.on)
        if (!switched.count(n)) s.obj(n).setActive(false);
      switched.insert(step.on.begin(), step.on.end());
      switched.insert(step.off.begin(), step.off.end());
    }
    s.obj("doublesppedbtn").setActive(true);
    // Kept off when no step names it, so that EnteringCar can show it leaves the driving camera
    // alone.
    if (!switched.count("drivocam")) s.obj("drivocam").setActive(false);
    // Away from the marker at (6, 0, 3), so that the move to it can be told from having been there
    // already.
    s.obj("Gangster1").transform().setPosition({-5, 0, -5});
    s.putMarker("Gangsterposition", {6, 0, 3}, 90);
    // A held car: freeing it to 0.05 or slowing it to 10 is then a visible change.
    s.body("Car").drag = 1000;
    s.body("Zemrada").drag = 1000;
    for (const char* car : {"Car", "Zemrada"}) {
      s.vehicle(car).maxEngineSoundVolume = 0.5f;  // neither on (1) nor off (0)
      s.vehicle(car).idleEngineSoundVolume = 0.5f;
    }
    // Differs from the 0.1 the pub scenes set. The background sound is stopped as well, so if it
    // plays later, the sequence started it.
    s.g.PubMusic->setVolume(0.5f);
    s.g.Gameplaysound->stop();
  }

  InteractionScene s;
};

TEST_P(InteractionSequence, RunsEachStepAtItsTime) {
  const Case& c = GetParam();
  s.f.start();
  s.g.stopAllSequences();  // any opening is not under test here
  s.f.frames(30);
  // Comes after the start and the stop because the level's own set-up and opening switch some of
  // the same objects.
  prepare();
  c.begin(s.g);
  expectStepsAtTheirTimes(s, c.steps, 60);
}

INSTANTIATE_TEST_SUITE_P(Interactions, InteractionSequence, ::testing::ValuesIn(kCases), [](const auto& p) {
  std::string n = p.param.name;
  // GoogleTest allows only letters, digits and underscores in these names, so "PubEntering on the
  // director" needs its spaces replaced.
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  return n;
});

// ---- Overlapping hand-overs

/// Runs frames up to `seconds` of scaled time after the start (at time scale 1), counted in frames.
class Clock {
 public:
  explicit Clock(DirectorScene& s) : s_(s) {}
  // Times are absolute and must not go backwards. Each is rounded to a whole frame from the start,
  // 4.65 s being frame 279, and only the difference is run, so rounding errors do not add up over
  // several calls.
  void to(double seconds) {
    const int target = static_cast<int>(std::llround(seconds * 60));
    s_.f.frames(target - now_);
    now_ = target;
  }

 private:
  DirectorScene& s_;
  int now_ = 0;
};

constexpr double kFrame = 1.0 / 60;

TEST(Handover, ASecondPressRunsEveryStepAgainLaggingTheFirstByTheTimeBetweenThePresses) {
  InteractionScene s(2);
  s.f.start();
  Clock clock(s);
  s.g.CarOpenDoor();
  clock.to(0.3);
  s.g.CarOpenDoor();
  // The second press adds a run beside the first instead of replacing or restarting it.
  EXPECT_EQ(s.g.runningSequences(), 2u);
  // Each door sound comes once per press, the second 0.3 s after the first.
  struct Edge {
    double at;
    AudioSource* source;
    int before, after;
  };
  AudioSource* open = s.g.CarDooropenSound.get();
  AudioSource* close = s.g.CarDoorCloseSound.get();
  // The opening sound comes 0.5 s after a press and the closing sound 3.65 s after, so presses at
  // 0 and 0.3 s give 0.5, 0.8, 3.65 and 3.95 s.
  for (const Edge& e :
       {Edge{0.5, open, 0, 1}, Edge{0.8, open, 1, 2}, Edge{3.65, close, 0, 1}, Edge{3.95, close, 1, 2}}) {
    clock.to(e.at - kFrame);
    EXPECT_EQ(e.source->playCount(), e.before) << e.at;
    clock.to(e.at + kFrame);
    EXPECT_EQ(e.source->playCount(), e.after) << e.at;
  }
  // The first run shows the driving controls; switched off again, the second run shows them once more.
  clock.to(4.65 + kFrame);
  EXPECT_TRUE(s.on("drivocavas"));
  // Switched off by hand, since the second showing would otherwise change nothing that could be
  // seen.
  s.obj("drivocavas").setActive(false);
  clock.to(4.95 - kFrame);
  EXPECT_FALSE(s.on("drivocavas"));
  clock.to(4.95 + kFrame);
  EXPECT_TRUE(s.on("drivocavas"));
  EXPECT_EQ(s.g.runningSequences(), 0u);
}

TEST(Handover, LeavingTheCarWhileGettingInLetsTheLaterStepsDecide) {
  InteractionScene s(2);
  s.f.start();
  s.putMarker("Gangsterposition", {6, 0, 3}, 90);
  Clock clock(s);
  s.g.CarOpenDoor();
  clock.to(2);
  // The leaving sequence now runs from 2 s, with its later steps at 5.15, 5.65 and 7.65 s, and
  // overlaps the remaining steps of getting in at 3.15, 3.65 and 4.65 s.
  s.g.carstopbtn();  // drag 1000, controls and background sound off, figures swapped
  EXPECT_FALSE(s.on("GameControl"));
  EXPECT_FALSE(s.on("driver"));
  EXPECT_FLOAT_EQ(s.body("Car").drag, 1000);

  clock.to(4.65 + kFrame);  // the last step of EnteringCar comes after
  EXPECT_TRUE(s.on("drivocavas"));
  EXPECT_TRUE(s.on("GameControl"));
  EXPECT_TRUE(s.on("driver")) << "EnteringCar seated the driver after Exitaince took him out";
  EXPECT_TRUE(s.on("DirectionalArrows[2]"));
  EXPECT_TRUE(s.g.Gameplaysound->isPlaying());
  // The drag was lowered at 1 s and raised at 2 s, and no later step of getting in writes it.
  EXPECT_FLOAT_EQ(s.body("Car").drag, 1000) << "EnteringCar freed the car before Exitaince held it";
  // Getting in has finished; what still runs is Exitaince.
  EXPECT_EQ(s.g.runningSequences(), 1u);

  // 2 + 3.15 + 0.5 + 2 = 7.65 s, the last step of the leaving sequence.
  clock.to(7.65 - kFrame);
  EXPECT_TRUE(s.on("drivocavas"));
  clock.to(7.65 + kFrame);  // Exitaince ends last
  EXPECT_FALSE(s.on("drivocavas"));
  EXPECT_TRUE(s.on("walkothings"));
  EXPECT_TRUE(s.on("Gangster1"));
  EXPECT_TRUE(near(s.obj("Gangster1").transform().position(), {6, 0, 3}));
  EXPECT_FLOAT_EQ(s.vehicle("Car").maxEngineSoundVolume, 0);
  // Left over from the overlap: nothing switches these back.
  EXPECT_TRUE(s.on("GameControl"));
  EXPECT_TRUE(s.on("driver"));
  EXPECT_TRUE(s.g.Gameplaysound->isPlaying());
  EXPECT_EQ(s.g.runningSequences(), 0u);
}

// ---- The seat belt

TEST(SeatBelt, EndsTheOpeningTheHandOverAndTheWaiterSceneWhereTheyAre) {
  InteractionScene s(0);  // the 40-s opening runs from the start
  s.f.start();
  Clock clock(s);
  clock.to(0.5);
  s.g.CarOpenDoor();
  s.g.waiterhub();
  s.g.sitting();
  // The opening, the hand-over, the waiter scene and the seat belt itself.
  EXPECT_EQ(s.g.runningSequences(), 4u);
  // The belt started at 0.5 s and lasts 2.5 s. The door would close at 3.65 s and the waiter would
  // wave at 3.5 s, so both are cut off shortly before their next step.
  clock.to(3 - kFrame);  // the seat belt ends at 3 s, with the car door open and not yet closed
  EXPECT_TRUE(s.on("Seatbelt"));
  EXPECT_EQ(s.state("CarDoor"), "Left DOOR Open");
  clock.to(3 + kFrame);
  EXPECT_FALSE(s.on("Seatbelt"));
  EXPECT_EQ(s.g.runningSequences(), 0u);

  // Well past the 40 s of the opening, so a sequence that had survived would have shown its last
  // step by now.
  clock.to(60);
  EXPECT_TRUE(s.on("StartcutsceneLevel1")) << "the opening never reached its last step";
  EXPECT_FALSE(s.on("walkothings"));
  EXPECT_FALSE(s.on("driver")) << "the hand-over never seated the driver";
  EXPECT_FALSE(s.on("drivocavas"));
  EXPECT_TRUE(s.on("GangsterCamera")) << "the waiter scene never gave the camera back";
  EXPECT_EQ(s.state("waiter"), "Dancing");
  EXPECT_EQ(s.g.Gangstervoice->playCount(), 0);
}

TEST(SeatBelt, ComesOnlyWithAnEarnedRewardAndMayBeAskedForAgain) {
  InteractionScene s(2);
  s.f.start();
  s.ads().setReady(false);
  s.g.Seatbelted();
  // The request is counted even though no ad is ready; with nothing shown there is no reward to
  // earn, and the sequence does not start.
  EXPECT_EQ(s.ads().rewardedRequests(), 1);
  EXPECT_FALSE(s.ads().earn()) << "nothing showed";
  s.f.advance(5);
  EXPECT_FALSE(s.on("Seatbelt"));
  EXPECT_EQ(s.g.runningSequences(), 0u);

  s.ads().setReady(true);
  s.g.Seatbelted();
  EXPECT_EQ(s.ads().rewardedRequests(), 2);
  s.f.frames(3);
  EXPECT_FALSE(s.on("Seatbelt")) << "not before the reward is earned";
  ASSERT_TRUE(s.ads().earn());
  s.f.frames(1);
  EXPECT_TRUE(s.on("Seatbelt"));
  // 149 frames after the reward, one short of the 150 that make 2.5 s; three more take it past the
  // end.
  s.f.frames(148);
  EXPECT_TRUE(s.on("Seatbelt"));
  s.f.frames(3);
  EXPECT_FALSE(s.on("Seatbelt"));
}

// ---- The pub arrival belongs to the component that starts it

TEST(PubArrival, SurvivesTheDirectorsStopAllAndEndsWhenItsStarterIsSwitchedOff) {
  for (bool switchStarterOff : {false, true}) {
    SCOPED_TRACE(switchStarterOff ? "starter switched off" : "starter stays on");
    InteractionScene s(0);
    GameObject& playerCar = s.f.object("PlayerCar");
    Animator& starter = playerCar.addComponent<Animator>();  // any component of the player's car will do
    s.f.start();
    s.putMarker("Gangsterposition", {6, 0, 3}, 90);
    s.g.stopAllSequences();
    // The director only supplies the steps. The component that starts them owns the run, so it
    // counts there and not on the director.
    starter.startSequence(s.g.PubEntering());
    EXPECT_TRUE(s.on("blackimg")) << "the first step runs inside the start";
    EXPECT_EQ(s.g.runningSequences(), 0u);
    EXPECT_EQ(starter.runningSequences(), 1u);

    // Gives the director a sequence of its own, so that stopping all of them has something to end
    // while the arrival goes on.
    s.g.sitting();
    s.f.frames(30);
    s.g.stopAllSequences();  // as the skip or a level end would
    EXPECT_EQ(starter.runningSequences(), 1u);
    if (switchStarterOff) playerCar.setActive(false);
    // 58 frames so far, just under the arrival's wait of 1 s; four more make 62 and pass it.
    s.f.frames(28);
    EXPECT_FALSE(s.on("cubelevel1"));
    s.f.frames(4);
    EXPECT_EQ(s.on("cubelevel1"), !switchStarterOff);
    EXPECT_EQ(s.on("Gangster1"), !switchStarterOff);
    // The second step is the one that takes the cover away, so an arrival cut off before it leaves
    // the cover on.
    EXPECT_EQ(s.on("blackimg"), switchStarterOff) << "an ended arrival leaves the black cover on";
    EXPECT_EQ(starter.runningSequences(), 0u);
    EXPECT_EQ(s.f.errors(), std::vector<std::string>{});
  }
}

// ---- The level-1 ending

TEST(PubEnding, AtTripleSpeedTheSceneTakesEightSecondsAndTheWinPanelKeepsTheSpeedAndSound) {
  InteractionScene s(0);
  s.f.start();
  s.g.stopAllSequences();  // the opening was skipped; the skip leaves the time scale
  s.g.doublespeed();
  // Switched off here and checked at the end, to show that the ending does not bring it back.
  s.obj("doublesppedbtn").setActive(false);
  s.g.playbbbb();
  s.f.frames(479);  // 24 s at triple speed: 480 frames
  EXPECT_TRUE(s.on("pubCutScene"));
  EXPECT_FALSE(s.on("Loading"));
  s.f.frames(2);
  EXPECT_FALSE(s.on("pubCutScene"));
  EXPECT_TRUE(s.on("Loading"));
  EXPECT_FLOAT_EQ(s.timeScale(), 3);
  // 539 frames in all. 24 + 3 s at triple speed is 9 s, or 540 frames, so the panel is due just
  // after this and shows by frame 541.
  s.f.frames(58);  // 3 s at triple speed: 60 frames
  EXPECT_FALSE(s.on("WinPanel"));
  s.f.frames(2);
  EXPECT_TRUE(s.on("WinPanel"));
  EXPECT_FALSE(s.on("Loading"));
  EXPECT_FLOAT_EQ(s.timeScale(), 3);
  EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), 1);
  EXPECT_FALSE(s.on("doublesppedbtn")) << "neither shown nor hidden";
  EXPECT_EQ(s.g.TotalReward->text, "5000");
}

TEST(PubEnding, PauseHoldsTheTwentyFourSecondsAndResumeGoesOnAtNormalSpeed) {
  InteractionScene s(0);
  s.f.start();
  s.g.stopAllSequences();
  s.g.playbbbb();
  s.f.advance(10);
  s.g.pause();
  // 100 s is far more than the scene has left, so any time leaking through the pause would end it.
  s.f.advance(100);
  EXPECT_TRUE(s.on("pubCutScene"));
  s.g.Resume();
  // 10 of the 24 s are used, leaving 14 s or 840 frames at normal speed; this stops one frame
  // short.
  s.f.frames(14 * 60 - 1);
  EXPECT_TRUE(s.on("pubCutScene"));
  s.f.frames(2);
  EXPECT_FALSE(s.on("pubCutScene"));
}

// ---- Doors and scene-data errors

TEST(Doors, EachButtonPlaysItsDoorsOpeningAtOnceAndStartsNothing) {
  struct DoorCase {
    const char* door;
    void (Gamplay::*press)();
    const char* state;
  };
  // The buttons are held as member function pointers, so one body serves both doors.
  for (const DoorCase& c : {DoorCase{"PubDoor", &Gamplay::pubopendoorbtn, "pubDooropen"},
                            DoorCase{"HouseDoor", &Gamplay::HouseDoorbring, "DoorOpenig"}}) {
    InteractionScene s(2);
    s.f.start();
    (s.g.*c.press)();
    EXPECT_EQ(s.state(c.door), c.state);
    EXPECT_EQ(s.g.runningSequences(), 0u);
    // No sequence runs, yet 30 s are given in case something else would change the door.
    s.f.advance(30);
    EXPECT_EQ(s.state(c.door), c.state) << "nothing closes it";
  }
}

TEST(SceneData, ZemradaWithoutAChildEndsItsHandOverAtThatActionWithOneErrorLine) {
  InteractionScene s(4);
  s.f.start();
  s.g.stopAllSequences();
  // Detaching the child is enough: the object still exists, but the lookup of Zemrada's first
  // child has nothing to find.
  s.zemradaChild().transform().setParent(nullptr);
  // This and the hero are switched on first, because the sequence switches both off: the hero
  // before the missing child is reached, the cube after it.
  s.obj("cubeLevelzemrada").setActive(true);
  s.obj("Gangster1").setActive(true);
  s.g.ZemradaOpenDoor();
  EXPECT_FALSE(s.on("Gangster1"));
  EXPECT_TRUE(s.on("blackimg")) << "the actions before the missing child stay done";
  EXPECT_TRUE(s.on("cubeLevelzemrada")) << "nothing after it runs";
  // The failing action ends the whole sequence, so the steps due at 0.5 and 1 s do not come, as
  // the check after 5 s confirms.
  EXPECT_EQ(s.g.runningSequences(), 0u);
  s.f.advance(5);
  EXPECT_FALSE(s.on("drivocavas"));
  EXPECT_EQ(s.f.errors().size(), 1u);
}

}  // namespace
}  // namespace cr::testing
