// The cut-scene skip: the rewarded advert in front of it, and what skip() does in each level, checked
// against every object the director reaches, so that whatever a level's row leaves alone stays as it was.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "director/story_timings.h"
#include "platform/runtime.h"
#include "tests/director_fixture.h"
#include "triggers/Player.h"

namespace cr::testing {
namespace {

// A scene for the skip: cars with the children the skip switches (Car 1 and 3, Zemrada 1 and 2,
// quenzarcar 1), the player's trigger script with its gangster-house door, and markers apart.
struct SkipScene {
  explicit SkipScene(int level) : s(level) {
    const std::pair<const char*, int> cars[] = {{"Car", 4}, {"Zemrada", 3}, {"quenzarcar", 2}};
    for (const auto& [car, count] : cars)
      for (int k = 0; k < count; ++k)
        s.f.object(std::string(car) + " child " + std::to_string(k), &s.obj(car)).setActive(false);
    GameObject& door = s.f.object("gangster-house door");
    door.addComponent<Animator>().addLayer("Base", {"Idle", "GangsterHousedoorclose"});
    s.obj("MainDoor").addComponent<Animator>().addLayer("Base", {"Idle", "GangsterHousedoorclose"});
    s.f.add<Player>("player car").MainDoor = door;
    s.putMarker("zemradapositonrptation", {40, 0, -12}, 70);
    s.putMarker("quenzarcarposrotlvl10", {80, 0.5f, 8}, 135);
    s.obj("blackimg").setActive(true);
    s.obj("drivocavas").setActive(true);
  }
  Animator& playerDoor() { return *s.f.scene().find("gangster-house door")->getComponent<Animator>(); }

  /// "Car/3" is child 3 of the object behind Car; anything else is a field as DirectorScene::obj reads it.
  GameObject& at(const std::string& ref) {
    const size_t slash = ref.find('/');
    if (slash == std::string::npos) return s.obj(ref);
    return s.obj(ref.substr(0, slash)).child(std::stoul(ref.substr(slash + 1)));
  }

  /// The active flag of every object behind a field of the director, and of their children.
  std::map<const GameObject*, bool> flags() {
    std::map<const GameObject*, bool> out;
    std::function<void(const GameObject&)> add = [&](const GameObject& o) {
      out[&o] = o.activeSelf();
      for (size_t k = 0; k < o.childCount(); ++k) add(o.child(k));
    };
    for (const FieldInfo& fi : s.g.type().fields) {
      if (fi.isStatic()) continue;
      for (size_t e = 0; e < fi.access->count(s.g); ++e) {
        Handled* h = fi.access->target(s.g, e);
        if (auto* o = dynamic_cast<GameObject*>(h)) add(*o);
        if (auto* c = dynamic_cast<Component*>(h)) add(c->gameObject());
      }
    }
    return out;
  }

  /// Asks for the skip through its button and watches the advert; the reward runs at the next frame.
  void skipByButton() {
    s.g.skiping();
    ASSERT_TRUE(s.ads().earn());
    s.f.frames(1);
  }

  DirectorScene s;
};

const std::vector<std::string> kOnFoot = {"Gangster1", "thirdpersoncamera", "walkothings"};
std::vector<std::string> onFootAnd(std::vector<std::string> more) {
  std::vector<std::string> v = kOnFoot;
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

struct SkipCase {
  const char* name;
  int level;                     // LevelNO when the scene starts
  int skipLevel;                 // LevelNO when the skip runs
  void (Gamplay::*running)();    // a sequence started before the skip where the level has no opening
  std::vector<std::string> on;   // switched on by the level's row
  std::vector<std::string> off;  // switched off by it, beside blackimg
  std::function<void(SkipScene&)> extra = nullptr;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

const SkipCase kSkipCases[] = {
    {"L0",
     0,
     0,
     nullptr,
     onFootAnd({"WalkingPeoples[0]", "AnimatedArrows"}),
     {"StartcutsceneLevel1", "Cornerimg", "textlevel1"}},
    {"L1",
     1,
     1,
     nullptr,
     onFootAnd({"WalkingPeoples[1]"}),
     {"Cornerimg", "StartCutdsceneLevel2", "textlevel2"}},
    {"L2", 2, 2, &Gamplay::HomeNathaliyan, {}, {}},
    {"L3",
     3,
     3,
     nullptr,
     onFootAnd({"WalkingPeoples[3]", "cubelevel4"}),
     {"CutSceneLevel4"},
     [](SkipScene& k) {
       EXPECT_EQ(k.playerDoor().current(0), "GangsterHousedoorclose");
       EXPECT_EQ(k.s.obj("MainDoor").getComponent<Animator>()->current(0), "Idle")
           << "the door is the player script's, not the director's field of the same name";
     }},
    {"L4",
     4,
     4,
     nullptr,
     onFootAnd({"Zemrada", "WalkingPeoples[4]"}),
     {"StartCutSceneLevel5", "Car"},
     [](SkipScene& k) {
       EXPECT_FLOAT_EQ(k.s.vehicle("Zemrada").maxEngineSoundVolume, 0);
       EXPECT_FLOAT_EQ(k.s.vehicle("Zemrada").idleEngineSoundVolume, 0);
       EXPECT_TRUE(near(k.s.obj("Zemrada").transform().position(), {40, 0, -12}));
       EXPECT_TRUE(near(k.s.obj("Zemrada").transform().rotation(), angleAxis(70, kUp)));
       EXPECT_GE(k.s.body("Zemrada").moves(), 2u) << "moved through its rigid body";
     }},
    {"L5",
     5,
     5,
     nullptr,
     onFootAnd({"Zemrada", "Zemrada/1", "Zemrada/2", "WalkingPeoples[5]"}),
     {"Car", "StartCutSceneLevel6"}},
    {"L6", 6, 6, &Gamplay::EndsceneLevel7, {}, {}},
    {"L7", 7, 7, &Gamplay::brenlowhouse, {}, {}},
    {"L8", 8, 8, nullptr, {"WalkingPeoples[8]", "cubelevel9"}, {"StartCutSceneLevel9"}},
    {"L9",
     9,
     9,
     nullptr,
     {"drivocam", "GameControl", "quenzarcar", "quenzarcar/1", "policecar", "WalkingPeoples[9]"},
     {"Car", "StartsceneLevel"},
     [](SkipScene& k) {
       EXPECT_FLOAT_EQ(k.s.vehicle("quenzarcar").maxEngineSoundVolume, 1);
       EXPECT_FLOAT_EQ(k.s.vehicle("quenzarcar").idleEngineSoundVolume, 1);
       EXPECT_TRUE(near(k.s.obj("quenzarcar").transform().position(), {80, 0.5f, 8}));
       EXPECT_TRUE(near(k.s.obj("quenzarcar").transform().rotation(), angleAxis(135, kUp)));
       EXPECT_TRUE(k.s.g.checkdistance) << "the chase car measures from now on";
     }},
    // The skip reads the level number when it runs; a number past the last level has no row.
    {"AboveTheLastLevel", 9, 10, nullptr, {}, {}},
    {"BelowTheFirstLevel", 0, -1, nullptr, {}, {}},
};

class SkipTable : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipTable, StopsEverySequenceHidesTheCoverAndDoesExactlyItsLevelsRow) {
  const SkipCase& c = GetParam();
  SkipScene k(c.level);
  k.s.f.start();
  if (c.running) (k.s.g.*c.running)();
  k.s.f.advance(0.5);
  ASSERT_EQ(k.s.g.runningSequences(), 1u) << "an opening or another sequence is under way";
  // Each object the row switches starts the other way, so every check can fail.
  for (const std::string& n : c.on) k.at(n).setActive(false);
  for (const std::string& n : c.off) k.at(n).setActive(true);
  k.s.obj("blackimg").setActive(true);
  Level_Selection::LevelNO = c.skipLevel;
  const float scaleBefore = k.s.timeScale();
  auto before = k.flags();

  k.skipByButton();

  EXPECT_EQ(k.s.g.runningSequences(), 0u);
  EXPECT_FALSE(k.s.on("blackimg"));
  for (const std::string& n : c.on) EXPECT_TRUE(k.at(n).activeSelf()) << n << " should be on";
  for (const std::string& n : c.off) EXPECT_FALSE(k.at(n).activeSelf()) << n << " should be off";
  if (c.extra) c.extra(k);

  // Everything else is as it was: the skip, double-speed and driving-control layers included.
  before[&k.s.obj("blackimg")] = false;
  for (const std::string& n : c.on) before[&k.at(n)] = true;
  for (const std::string& n : c.off) before[&k.at(n)] = false;
  const auto after = k.flags();
  for (const auto& [o, was] : before) EXPECT_EQ(after.at(o), was) << o->name() << " changed";
  EXPECT_FLOAT_EQ(k.s.timeScale(), scaleBefore);

  // No later step of the stopped sequence runs.
  k.s.f.advance(120);
  EXPECT_EQ(k.flags(), after);
  EXPECT_FALSE(k.s.on("WinPanel"));
  EXPECT_EQ(k.s.f.errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SkipTable, ::testing::ValuesIn(kSkipCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SkipButton, AfterDoubleSpeedTheLevelRunsOnAtTripleSpeedWithTheCutSceneButtonsLeftUp) {
  SkipScene k(0);
  k.s.f.start();
  k.s.g.addoublespeed();
  ASSERT_TRUE(k.s.ads().earn());
  k.s.f.frames(1);
  k.skipByButton();
  EXPECT_FLOAT_EQ(k.s.timeScale(), 3);
  k.s.f.advance(20);  // past where the opening would have ended at triple speed
  EXPECT_FLOAT_EQ(k.s.timeScale(), 3);
  EXPECT_TRUE(k.s.on("skipbtn"));
  EXPECT_TRUE(k.s.on("doublesppedbtn"));
  EXPECT_TRUE(k.s.on("drivocavas"));
  EXPECT_TRUE(k.s.on("walkothings"));
}

TEST(SkipButton, WithNoRewardedAdvertReadyNothingChangesAndTheOpeningPlaysOn) {
  SkipScene k(4);
  k.s.f.start();
  k.s.ads().setReady(false);
  const auto before = k.flags();
  k.s.g.skiping();
  EXPECT_FALSE(k.s.ads().earn()) << "no advert is showing";
  k.s.f.frames(1);
  EXPECT_EQ(k.flags(), before);
  EXPECT_EQ(k.s.g.runningSequences(), 1u);
  // The opening ends at its own time, its root's length after the start.
  k.s.f.frames(static_cast<int>(story::seconds("StartCutSceneLevel5") * 60) - 2);
  EXPECT_TRUE(k.s.on("StartCutSceneLevel5"));
  EXPECT_TRUE(k.s.on("blackimg"));
  k.s.f.frames(2);
  EXPECT_FALSE(k.s.on("StartCutSceneLevel5"));
  EXPECT_FALSE(k.s.on("skipbtn")) << "the opening's own last step ran";
}

TEST(SkipButton, ASecondSkipRunsAllItsStepsAgainAndStopsWhatRunsThen) {
  SkipScene k(4);
  k.s.f.start();
  k.skipByButton();
  ASSERT_TRUE(k.s.on("Gangster1"));
  // Play goes on: the hero gets about, Zemrada drives off, a cut-scene on the road begins.
  k.s.obj("Gangster1").setActive(false);
  k.s.obj("Car").setActive(true);
  k.s.obj("blackimg").setActive(true);
  k.s.obj("Zemrada").getComponent<RigidBody>()->movePosition({0, 0, 300});
  k.s.g.cutscene1stperson();
  ASSERT_EQ(k.s.g.runningSequences(), 1u);

  k.skipByButton();
  EXPECT_EQ(k.s.g.runningSequences(), 0u);
  EXPECT_TRUE(k.s.on("Gangster1"));
  EXPECT_FALSE(k.s.on("Car"));
  EXPECT_FALSE(k.s.on("blackimg"));
  EXPECT_TRUE(near(k.s.obj("Zemrada").transform().position(), {40, 0, -12}));
  k.s.f.advance(15);
  EXPECT_TRUE(k.s.on("firstpersonLevel5")) << "the stopped cut-scene never reached its last step";
}

TEST(SkipButton, InLevel4WithNoPlayerScriptTheRowStopsAtTheDoorWithOneErrorLine) {
  DirectorScene s(3);  // no Player in this scene
  s.f.start();
  Player::instance.reset();
  s.g.skiping();
  ASSERT_TRUE(s.ads().earn());
  s.f.frames(1);  // the reward runs here; the engine logs the missing reference
  EXPECT_EQ(s.g.runningSequences(), 0u);
  EXPECT_TRUE(s.on("walkothings")) << "the hand-over before the door stays done";
  EXPECT_TRUE(s.on("CutSceneLevel4")) << "nothing after the door runs";
  ASSERT_EQ(s.f.errors().size(), 1u);
  EXPECT_NE(s.f.errors()[0].find("Player.instance"), std::string::npos) << s.f.errors()[0];
}

}  // namespace
}  // namespace cr::testing
