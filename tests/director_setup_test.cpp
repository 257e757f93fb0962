// The level director's creation and its level set-up when the gameplay scene starts, level by level.

#include <gtest/gtest.h>

#include "engine/registry.h"
#include "platform/audio.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "tests/director_fixture.h"

namespace cr::testing {
namespace {

// Each row is the state expected straight after the scene starts, before time is advanced further.
// Levels are zero-based here, so level 2 is what the later test names call Level3. An entry in
// "on" counts twice for WalkingPeoples: the named element must be on, and every element not named
// must be off.
struct SetupCase {
  int level;                     // LevelNO
  const char* vehicle;           // the object whose transform the traffic system gets
  const char* opening;           // cut-scene root the opening switches on; "" for none
  std::vector<std::string> on;   // switched on by the level's own step
  std::vector<std::string> off;  // of drivocavas, lighting, Car and Zemrada (on before), those it turns off
  // Decides the check on Car by itself; the loop that reads "off" looks only at drivocavas,
  // lighting and Zemrada.
  bool carOn;                    // Car's own flag after the set-up
  bool atTheWheel;               // background sound playing
  bool checkdistance;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing row as, say,
// "L6" instead of as raw bytes.
void PrintTo(const SetupCase& c, std::ostream* os) { *os << "L" << c.level; }

// One row per level, 0 to 9. The levels must stay distinct because the test names are built from
// them, and "opening" must be "" rather than null because the test reads its first character.
const SetupCase kSetupCases[] = {
    {0, "Car", "StartcutsceneLevel1", {"skipbtn", "doublesppedbtn"}, {}, true, false, false},
    {1, "Car", "StartCutdsceneLevel2", {"skipbtn", "doublesppedbtn"}, {}, true, false, false},
    {2,
     "Car",
     "",
     {"drivocam", "GameControl", "driver", "lady", "WalkingPeoples[2]"},
     {"lighting"},
     true,
     true,
     false},
    {3, "Car", "CutSceneLevel4", {"skipbtn", "doublesppedbtn"}, {}, true, false, false},
    {4, "Zemrada", "StartCutSceneLevel5", {"skipbtn", "doublesppedbtn"}, {}, false, false, false},
    {5, "Zemrada", "StartCutSceneLevel6", {"skipbtn", "doublesppedbtn"}, {"drivocavas"}, false, false, false},
    {6,
     "quenzarcar",
     "",
     {"drivocam", "GameControl", "quenzarcar", "AnimatedArrowsbylevels[6]", "WalkingPeoples[6]"},
     {"Car", "Zemrada"},
     false,
     true,
     false},
    {7, "Car", "", {"Gangster1", "walkothings", "WalkingPeoples[7]"}, {"drivocavas"}, true, false, false},
    {8, "Car", "StartCutSceneLevel9", {"skipbtn", "doublesppedbtn"}, {}, true, false, false},
    {9, "quenzarcar", "StartsceneLevel", {"skipbtn", "doublesppedbtn"}, {}, false, false, true},
};

class LevelSetup : public ::testing::TestWithParam<SetupCase> {
 protected:
  // The scene is built for the row's level but not started, so everything placed here is in
  // position before the director's set-up reads it.
  LevelSetup() : s(GetParam().level) {
    // Markers apart from each other, so a wrong index shows.
    for (int k = 0; k < 10; ++k) {
      // For k = 3 the car marker stands at x = 103 with yaw 30 and the hero marker at x = -53 with
      // yaw 24. Neighbours are a whole unit apart, far beyond the 1e-4 tolerance of near().
      s.putMarker("Carposition[" + std::to_string(k) + "]", {100.0f + k, 0, 5}, 10.0f * k);
      s.putMarker("GangsterpositioninLevels[" + std::to_string(k) + "]", {-50.0f - k, 1, 2}, 7.0f * k + 3);
    }
    s.putMarker("zemradapositonrptationlevel6", {30, 0, -30}, 45);
    s.putMarker("quenzarcarposrotlvl7", {-70, 0, 70}, 120);
    s.g.Music->setVolume(0.4f);
    s.g.Sound->setVolume(0.7f);
    // DirectorScene switches every referenced object off, so without these three lines a check
    // that the level turned one off would pass even if the level did nothing.
    s.obj("drivocavas").setActive(true);  // the driving controls are up when a level begins
    s.obj("lighting").setActive(true);
    s.obj("Zemrada").setActive(true);
    // Differs from the 1 expected after the start, so the test shows that the set-up writes the
    // listener volume.
    s.f.engine.setListenerVolume(0.25f);
  }
  DirectorScene s;
};

TEST_P(LevelSetup, PreparesTheChosenLevel) {
  const SetupCase& c = GetParam();
  const int L = c.level;
  s.f.start();

  EXPECT_TRUE(s.ads().bannerShown(0));
  EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), 1);

  // Car is switched on and moved to its marker through the rigid body in every level, also where the
  // level then switches it off.
  EXPECT_EQ(s.on("Car"), c.carOn);
  const Transform& carMarker = s.obj("Carposition[" + std::to_string(L) + "]").transform();
  EXPECT_TRUE(near(s.obj("Car").transform().position(), carMarker.position()));
  EXPECT_TRUE(near(s.obj("Car").transform().rotation(), carMarker.rotation()));
  // The car was never moved by the fixture, so these moves come from the set-up; a pose written
  // straight to the transform would match the marker but fail here.
  EXPECT_GE(s.body("Car").moves(), 2u);

  const Transform& heroMarker = s.obj("GangsterpositioninLevels[" + std::to_string(L) + "]").transform();
  EXPECT_TRUE(near(s.obj("Gangster1").transform().position(), heroMarker.position()));
  EXPECT_TRUE(near(s.obj("Gangster1").transform().rotation(), heroMarker.rotation()));

  // Exactly one LevelSelector may be on, the one at index L. Walkers follow the row instead: level
  // 2 lists WalkingPeoples[2], while level 0 lists none and so expects all ten off.
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(s.on("LevelSelector[" + std::to_string(k) + "]"), k == L) << "LevelSelector[" << k << "]";
    const std::string walkers = "WalkingPeoples[" + std::to_string(k) + "]";
    const bool listed = std::find(c.on.begin(), c.on.end(), walkers) != c.on.end();
    EXPECT_EQ(s.on(walkers), listed) << walkers;
  }

  ASSERT_NE(s.g.trafficComponent->player.get(), nullptr);
  // Compares addresses, so a different object standing at the same place would not pass.
  EXPECT_EQ(s.g.trafficComponent->player.get(), &s.obj(c.vehicle).transform());

  for (const std::string& name : c.on) EXPECT_TRUE(s.on(name)) << name << " should be on";
  // These start switched on in the constructor, so each is expected to be on still unless the row
  // names it. In level 5 only drivocavas is listed, so lighting and Zemrada must have been left
  // alone.
  for (const char* name : {"drivocavas", "lighting", "Zemrada"}) {
    const bool turnedOff = std::find(c.off.begin(), c.off.end(), name) != c.off.end();
    EXPECT_EQ(s.on(name), !turnedOff) << name;
  }

  EXPECT_EQ(s.g.Gameplaysound->isPlaying(), c.atTheWheel);
  EXPECT_EQ(s.g.checkdistance, c.checkdistance);
  EXPECT_FLOAT_EQ(s.timeScale(), 1);

  const bool hasOpening = *c.opening != '\0';
  // The opening is the only sequence a set-up may leave running; levels 2, 6 and 7 have none and
  // must be idle.
  EXPECT_EQ(s.g.runningSequences(), hasOpening ? 1u : 0u);
  // Lists every opening named in the table, so a level that also switches on another level's
  // opening fails. A new opening has to be added here too.
  for (const char* root :
       {"StartcutsceneLevel1", "StartCutdsceneLevel2", "CutSceneLevel4", "StartCutSceneLevel5",
        "StartCutSceneLevel6", "StartCutSceneLevel9", "StartsceneLevel"})
    EXPECT_EQ(s.on(root), std::string(root) == c.opening) << root;
  if (!hasOpening) {
    EXPECT_FALSE(s.on("skipbtn"));
    EXPECT_FALSE(s.on("doublesppedbtn"));
  }
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(s.f.errors().empty()) << s.f.errors().front();
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelSetup, ::testing::ValuesIn(kSetupCases),
                         [](const auto& p) { return "L" + std::to_string(p.param.level); });

// What only some levels do, beyond switching objects.
TEST(LevelSetupDetails, Level3StartsAtTheWheelWithTheLightsOffAndTheCarReady) {
  DirectorScene s(2);
  s.obj("lighting").setActive(true);
  // This drag and the two volumes below differ from the values expected after the start, so each
  // check needs a write by the set-up.
  s.body("Car").drag = 3;
  s.vehicle("Car").maxEngineSoundVolume = 0.2f;
  s.vehicle("Car").idleEngineSoundVolume = 0.1f;
  s.f.start();
  EXPECT_FALSE(s.on("lighting"));
  EXPECT_FLOAT_EQ(s.body("Car").drag, 0.05f);
  EXPECT_FLOAT_EQ(s.vehicle("Car").maxEngineSoundVolume, 1);
  EXPECT_FLOAT_EQ(s.vehicle("Car").idleEngineSoundVolume, 1);
  EXPECT_EQ(s.g.Gameplaysound->playCount(), 1);
  s.f.advance(60);  // nothing waits: the level stays as it is
  EXPECT_TRUE(s.on("drivocam"));
  EXPECT_EQ(s.g.runningSequences(), 0u);
}

TEST(LevelSetupDetails, Level6PlacesZemradaAtItsMarker) {
  DirectorScene s(5);
  s.putMarker("zemradapositonrptationlevel6", {30, 0, -30}, 45);
  s.f.start();
  // Compared with literal values, not with the marker read back, so moving the marker itself would
  // not satisfy the test.
  EXPECT_TRUE(near(s.obj("Zemrada").transform().position(), {30, 0, -30}));
  EXPECT_TRUE(near(s.obj("Zemrada").transform().rotation(), angleAxis(45, kUp)));
}

TEST(LevelSetupDetails, Level7SwitchesTheOtherCarsOffAndStartsInQuenzarcarWithItsEngineOn) {
  DirectorScene s(6);
  // Needed for the Zemrada check below to mean anything, since the fixture leaves that object off.
  s.obj("Zemrada").setActive(true);
  s.putMarker("quenzarcarposrotlvl7", {-70, 0, 70}, 120);
  s.vehicle("quenzarcar").maxEngineSoundVolume = 0;
  s.vehicle("quenzarcar").idleEngineSoundVolume = 0;
  s.f.start();
  EXPECT_FALSE(s.on("Car"));
  EXPECT_FALSE(s.on("Zemrada"));
  EXPECT_TRUE(near(s.obj("quenzarcar").transform().position(), {-70, 0, 70}));
  EXPECT_TRUE(near(s.obj("quenzarcar").transform().rotation(), angleAxis(120, kUp)));
  EXPECT_GE(s.body("quenzarcar").moves(), 2u);
  EXPECT_FLOAT_EQ(s.vehicle("quenzarcar").maxEngineSoundVolume, 1);
  EXPECT_FLOAT_EQ(s.vehicle("quenzarcar").idleEngineSoundVolume, 1);
}

TEST(LevelSetupDetails, Level8StartsOnFootWithTheDrivingControlsOff) {
  DirectorScene s(7);
  s.obj("drivocavas").setActive(true);
  s.putMarker("GangsterpositioninLevels[7]", {12, 0, -4}, 90);
  s.f.start();
  EXPECT_FALSE(s.on("drivocavas"));
  EXPECT_TRUE(s.on("walkothings"));
  EXPECT_TRUE(s.on("Gangster1"));
  EXPECT_TRUE(near(s.obj("Gangster1").transform().position(), {12, 0, -4}));
}

TEST(LevelSetupDetails, SlidersShowTheSceneVolumesAndEachMovesOnlyItsOwnSource) {
  DirectorScene s(2);
  // Set before the start because the set-up copies the source volumes into the sliders.
  s.g.Music->setVolume(0.4f);
  s.g.Sound->setVolume(0.7f);
  s.f.start();
  EXPECT_FLOAT_EQ(s.g.Musicimg->value(), 0.4f);
  EXPECT_FLOAT_EQ(s.g.soundimg->value(), 0.7f);
  // A second listener would mean the slider was hooked up twice.
  EXPECT_EQ(s.g.Musicimg->listenerCount(), 1u);
  EXPECT_EQ(s.g.soundimg->listenerCount(), 1u);

  // Each slider is moved in turn while the other source is checked: Music goes from 0.4 to 0 with
  // Sound still 0.7, then Sound goes to 0.2 with Music still 0.
  s.g.Musicimg->setValue(0);
  EXPECT_FLOAT_EQ(s.g.Music->volume(), 0);
  EXPECT_FLOAT_EQ(s.g.Sound->volume(), 0.7f);
  s.g.soundimg->setValue(0.2f);
  EXPECT_FLOAT_EQ(s.g.Sound->volume(), 0.2f);
  EXPECT_FLOAT_EQ(s.g.Music->volume(), 0);
  EXPECT_FLOAT_EQ(s.f.engine.listenerVolume(), 1) << "a slider never touches the listener";
}

// Records what Gamplay::instance held when its own start() ran.
class InstanceProbe final : public Component {
  CR_COMPONENT(InstanceProbe)
 public:
  Gamplay* seenAtStart = nullptr;
  // Tells a start() that never ran from one that ran and found no instance, as both leave
  // seenAtStart null.
  bool startRan = false;
  void start() override {
    startRan = true;
    seenAtStart = Gamplay::instance.get();
  }
  static void describe(Declaration<InstanceProbe>&) {}
};

TEST(DirectorInstance, IsSetBeforeAnyStartStepOfTheSceneAndReadsAbsentOnceTheSceneIsGone) {
  {
    // DirectorScene adds the director first, which would leave no room for an earlier object, so
    // the scene is put together by hand, including the car's body and controller.
    ScriptFixture f;
    InstanceProbe& probe = f.add<InstanceProbe>("EarlierObject");  // before the director in the hierarchy
    Level_Selection::LevelNO = 2;
    Gamplay& g = f.add<Gamplay>("Director");
    f.fillReferences(g);
    g.Car->addComponent<RigidBody>();
    g.Car->addComponent<VehicleController>();
    f.start();
    EXPECT_TRUE(probe.startRan);
    EXPECT_EQ(probe.seenAtStart, &g);
    EXPECT_EQ(Gamplay::instance.get(), &g);
    // LevelNO is static and outlives the scene; no DirectorScene destructor resets it here, so
    // later tests would otherwise inherit level 2.
    Level_Selection::LevelNO = 0;
  }
  // The block above has destroyed the scene. The static reference remains, and it must read as
  // dead yet still differ from one that was never set.
  EXPECT_FALSE(Gamplay::instance.alive());
  EXPECT_TRUE(Gamplay::instance.wasAssigned());
}

TEST(DirectorDeclaration, ListsEveryFieldInDeclarationOrderWithThePerLevelArraysAndTheStatic) {
  const TypeInfo& t = Gamplay::typeInfo();
  // Stops the test on a wrong count, which also keeps the fixed indices below in range. Inserting
  // a field shifts every later index, so the count and those positions change together.
  ASSERT_EQ(t.fields.size(), 113u);
  EXPECT_EQ(t.fields.front().name, "instance");
  EXPECT_TRUE(t.fields.front().isStatic());
  EXPECT_EQ(t.fields[1].name, "trafficComponent");
  EXPECT_EQ(t.fields[87].name, "ifcar");
  EXPECT_EQ(t.fields[89].name, "Carspeed");
  EXPECT_TRUE(t.fields[89].flags & kPrivate);
  EXPECT_EQ(t.fields.back().name, "i");
  EXPECT_TRUE(t.fields.back().flags & kPrivate);
  std::vector<std::string> perLevel;
  for (const FieldInfo& fi : t.fields)
    if (fi.flags & kPerLevel) {
      perLevel.push_back(fi.name);
      EXPECT_EQ(fi.levels, static_cast<size_t>(Level_Selection::kLevels)) << fi.name;
    }
  // Names are collected in declaration order, so this fails on a missing or extra per-level array
  // and also on a reordered one.
  EXPECT_EQ(perLevel, (std::vector<std::string>{"GangsterpositioninLevels", "LevelSelector", "Carposition",
                                                "AnimatedArrowsbylevels", "WalkingPeoples"}));
  const auto door = std::find_if(t.played.begin(), t.played.end(),
                                 [](const PlayedStates& p) { return p.field == "VillaHouseDoor"; });
  // Must stop the test when the door has no entry, because the next line dereferences the
  // iterator.
  ASSERT_NE(door, t.played.end());
  EXPECT_EQ(door->states, std::vector<std::string>{"GangsterHousedoorclose"});
}

}  // namespace
}  // namespace cr::testing
