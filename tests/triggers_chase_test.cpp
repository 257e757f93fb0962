// The chase car script: the level-10 distance check and its edges, the police collision, the level-7
// volumes, and the instance that pause and resume reach it by.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/triggers_fixture.h"
#include "triggers/quenzarcarplayer.h"

namespace cr {
namespace {

using testing::TriggerScene;

// A started gameplay scene with the chase car in it and the distance check on. The members are
// public because the lambdas in AMissingPoliceCarLogsEveryFrameAndChangesNothing reach them
// through a ChaseCar&, which protected access would not allow from a derived test class.
class ChaseCar : public ::testing::Test {
 public:
  ChaseCar() {
    car.Measurement = &s.f.add<UIText>("Measurement");
    car.measuretext = &s.f.object("measuretext");
    car.measuretext->setActive(false);
    car.maxdistance = 20;
    s.f.start();
    s.g.checkdistance = true;
    police().setActive(true);
  }
  GameObject& police() { return s.obj("policecar"); }
  /// Puts the police car `units` away from the chase car along a diagonal of all three axes.
  void policeAt(float x, float y, float z) {
    police().transform().setPosition(car.transform().position() + Vec3{x, y, z});
  }
  const std::string& text() { return car.Measurement->text; }
  bool textShown() { return car.measuretext->activeSelf(); }
  bool won() { return s.on("EndCutsceneLevel10"); }
  bool lost() { return s.on("Levelfail10"); }

  // Must stay declared before `car`, whose initializer adds the script to this scene. Both exist
  // before the constructor body assigns the fields and starts the scene.
  TriggerScene s;
  quenzarcarplayer& car = s.f.add<quenzarcarplayer>("ChaseCar");
};

TEST_F(ChaseCar, TheTextIsTheShortestPlainDecimalFollowedByS) {
  struct Case {
    float units;
    const char* text;
  };
  // 0.1f must not show its float error (0.100000001), and the values 1e6 and 3e-5 must be written
  // out in full, without an exponent.
  const Case cases[] = {{12.5f, "12.5s"},       {0, "0s"},          {0.1f, "0.1s"},     {20, "20s"},
                        {123.456f, "123.456s"}, {1e6f, "1000000s"}, {3e-5f, "0.00003s"}};
  for (const Case& c : cases) EXPECT_EQ(quenzarcarplayer::distanceText(c.units), c.text) << c.units;
}

TEST_F(ChaseCar, EachFrameInRangeShowsTheStraightLineDistance) {
  car.transform().setPosition({5, 1, -2});
  // sqrt(9 + 16 + 144) = 13. The chase car stands away from the origin, so a distance taken from
  // the origin to the police car at (8, 5, 10) would give about 13.7 and fail.
  policeAt(3, 4, 12);  // 13 units away
  s.f.frames(1);
  EXPECT_EQ(text(), "13s");
  EXPECT_TRUE(textShown());
  policeAt(12.5f, 0, 0);
  s.f.frames(1);
  EXPECT_EQ(text(), "12.5s");
  EXPECT_TRUE(s.g.checkdistance);
  EXPECT_FALSE(won());
}

TEST_F(ChaseCar, OnlyADistanceStrictlyBeyondTheEscapeDistanceWins) {
  policeAt(20, 0, 0);
  car.maxdistance = 20;  // exactly at it: still racing
  s.f.frames(3);
  EXPECT_EQ(text(), "20s");
  EXPECT_TRUE(textShown());
  EXPECT_TRUE(s.g.checkdistance);
  EXPECT_FALSE(won());

  // nextafter gives the largest float below 20, about 19.999998. Lowering the limit instead of
  // moving the car keeps the measured 20 unchanged, so the comparison alone decides.
  car.maxdistance = std::nextafter(20.0f, 0.0f);  // the same distance, now just beyond it
  const size_t before = s.g.runningSequences();
  s.f.frames(1);
  EXPECT_EQ(text(), "20s");
  EXPECT_FALSE(textShown());
  EXPECT_FALSE(s.g.checkdistance);
  EXPECT_TRUE(won());
  EXPECT_EQ(s.g.runningSequences(), before + 1);

  // Were the check still running, the text would turn to "200s", and another win would raise the
  // sequence count.
  policeAt(200, 0, 0);  // the check is off: nothing more is measured or started
  s.f.frames(2);
  EXPECT_EQ(text(), "20s");
  EXPECT_EQ(s.g.runningSequences(), before + 1);
  EXPECT_TRUE(s.f.errors().empty()) << ::testing::PrintToString(s.f.errors());
}

TEST_F(ChaseCar, WithNoEscapeDistanceTheFirstMoveAwayWins) {
  car.maxdistance = 0;
  // A distance of 0 is not greater than a limit of 0, so standing together is still racing; 0.01
  // is enough to win.
  policeAt(0, 0, 0);
  s.f.frames(2);
  EXPECT_EQ(text(), "0s");
  EXPECT_TRUE(textShown());
  EXPECT_FALSE(won());
  policeAt(0, 0, 0.01f);
  s.f.frames(1);
  EXPECT_TRUE(won());
  EXPECT_FALSE(s.g.checkdistance);
}

TEST_F(ChaseCar, AMissingPoliceCarLogsEveryFrameAndChangesNothing) {
  policeAt(10, 0, 0);
  s.f.frames(1);
  ASSERT_EQ(text(), "10s");
  struct Case {
    const char* how;
    std::function<void(ChaseCar&)> remove;
  };
  // The cases run in turn on the same scene: first the police car is destroyed, then the
  // director's reference is set to null. Both must end in the same logged error and leave the last
  // text standing.
  const Case cases[] = {
      {"destroyed", [](ChaseCar& t) { t.s.f.scene().destroy(t.police()); }},
      {"unassigned", [](ChaseCar& t) { t.s.g.policecar = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.remove(*this);
    s.f.frames(1);  // a destroyed object goes at the end of the frame
    // Counted after the frame that completes the removal, so that frame's own logging does not
    // matter and the next three frames must add exactly one error each.
    const size_t before = s.f.logCount(LogLevel::Error, "ZeroDistance");
    s.f.frames(3);
    EXPECT_EQ(s.f.logCount(LogLevel::Error, "ZeroDistance"), before + 3);
    EXPECT_EQ(text(), "10s");
    EXPECT_TRUE(textShown());
    EXPECT_TRUE(s.g.checkdistance);
    EXPECT_FALSE(won());
    EXPECT_FALSE(lost());
  }
}

TEST_F(ChaseCar, NothingIsMeasuredWhileTheCheckIsOffOrTheCarIsOff) {
  // 500 is far beyond the limit of 20, so a single measured frame would write the text and win.
  // The empty text therefore proves that no frame measured, and the last step wins in one frame
  // once both switches are on.
  policeAt(500, 0, 0);
  s.g.checkdistance = false;
  s.f.frames(3);
  EXPECT_EQ(text(), "");
  s.g.checkdistance = true;
  car.gameObject().setActive(false);
  s.f.frames(3);
  EXPECT_EQ(text(), "");
  EXPECT_FALSE(won());
  car.gameObject().setActive(true);
  s.f.frames(1);
  EXPECT_TRUE(won());
  EXPECT_EQ(s.f.logCount(LogLevel::Error, "ZeroDistance"), 0u);
}

TEST_F(ChaseCar, TouchingThePoliceCarLosesWhetherOrNotTheCheckIsOn) {
  for (bool checking : {true, false}) {
    SCOPED_TRACE(checking ? "racing" : "check off");
    // Losing clears checkdistance and switches Levelfail10 on, so each round needs its own scene
    // to start from. Here measuretext is left active, which makes its switching off visible.
    TriggerScene fresh;
    quenzarcarplayer& c = fresh.f.add<quenzarcarplayer>("ChaseCar");
    c.Measurement = &fresh.f.add<UIText>("Measurement");
    c.measuretext = &fresh.f.object("measuretext");
    fresh.f.start();
    fresh.g.checkdistance = checking;
    const size_t before = fresh.g.runningSequences();
    sendCollision(c.gameObject(), fresh.obj("policecar"));
    EXPECT_FALSE(fresh.g.checkdistance);
    EXPECT_FALSE(c.measuretext->activeSelf());
    EXPECT_TRUE(fresh.on("Levelfail10"));
    EXPECT_EQ(fresh.g.runningSequences(), before + 1);
  }
}

TEST_F(ChaseCar, OtherCollisionsAndTriggerEntriesOfThePoliceTagDoNothing) {
  // Shown by hand, as no frame runs here to show it; a loss would hide it again.
  car.measuretext->setActive(true);
  const size_t before = s.g.runningSequences();
  // Near misses in case and trailing space show that the tag is compared exactly. The last tag
  // works as a trigger volume but must do nothing as a collision.
  for (const char* tag : {"", "Policecar", "policecar ", "Player", "NathaliyanHouseLevel7"})
    sendCollision(car.gameObject(), s.volume(tag));
  // The right tag by the wrong route: the police car loses the race through a collision, not
  // through a trigger entry.
  sendTriggerEnter(car.gameObject(), s.volume("policecar"));
  EXPECT_TRUE(s.g.checkdistance);
  EXPECT_TRUE(textShown());
  EXPECT_FALSE(lost());
  EXPECT_EQ(s.g.runningSequences(), before);
}

TEST_F(ChaseCar, TheLevel7Volumes) {
  GameObject& door = s.volume("ThiefHousedoorlevel7");
  sendTriggerEnter(car.gameObject(), door);
  EXPECT_FALSE(door.activeSelf());
  EXPECT_EQ(TriggerScene::layer(s.obj("ThiefHouseDoor"), 0).current, "GangsterHousedooropen");
  // This door holds the state on both layers, so an idle layer 1 shows that the script played it
  // on layer 0 alone.
  EXPECT_EQ(TriggerScene::layer(s.obj("ThiefHouseDoor"), 1).current, "Idle");

  GameObject& end = s.volume("NathaliyanHouseLevel7");
  const size_t before = s.g.runningSequences();
  sendTriggerEnter(car.gameObject(), end);
  EXPECT_TRUE(s.on("EndScutSceneLevel7"));
  s.f.advance(0.5);
  sendTriggerEnter(car.gameObject(), end);  // the volume stays on: a second ending beside the first
  EXPECT_TRUE(end.activeSelf());
  // The count reaches two only because the first ending is still running half a second after it
  // started.
  EXPECT_EQ(s.g.runningSequences(), before + 2);

  // A miscased tag and tags from the boss car's table must be ignored on entering and on leaving.
  for (const char* tag : {"", "thiefHousedoorlevel7", "Gate", "endLevel6"}) {
    GameObject& v = s.volume(tag);
    sendTriggerEnter(car.gameObject(), v);
    sendTriggerExit(car.gameObject(), v);
    EXPECT_TRUE(v.activeSelf()) << tag;
  }
  EXPECT_EQ(s.g.runningSequences(), before + 2);
  EXPECT_TRUE(s.f.errors().empty()) << ::testing::PrintToString(s.f.errors());
}

TEST(ChaseCarInstance, SetWhenTheScriptFirstRunsAndAbsentOnceItsSceneIsGone) {
  TriggerScene s;
  GameObject& body = s.f.object("ChaseCar");
  // Switched off before the scene starts, so the script does not run and cannot register itself
  // until the object is switched on below.
  body.setActive(false);
  quenzarcarplayer& car = body.addComponent<quenzarcarplayer>();
  s.f.start();
  // Compared with this car and not with null, since the instance is static and outlives a single
  // test.
  EXPECT_NE(quenzarcarplayer::instance.get(), &car);
  body.setActive(true);
  s.f.frames(1);
  EXPECT_EQ(quenzarcarplayer::instance.get(), &car);
  s.f.engine.scenes().load("Other");
  s.f.frames(1);
  // wasAssigned() tells an instance whose object is gone from one that was never set; get() gives
  // null once the scene is replaced.
  EXPECT_TRUE(quenzarcarplayer::instance.wasAssigned());
  EXPECT_EQ(quenzarcarplayer::instance.get(), nullptr);
}

// A chase car left from an earlier gameplay scene, with no director now: nothing is measured.
TEST(ChaseCarInstance, WithNoLiveDirectorTheCarDoesNothing) {
  {
    // The inner scope destroys this scene at its end, leaving the director's static instance
    // assigned but with no live object. The two assertions below confirm that starting state.
    TriggerScene earlier;
    earlier.f.start();
  }
  ASSERT_TRUE(Gamplay::instance.wasAssigned());
  ASSERT_EQ(Gamplay::instance.get(), nullptr);
  // A plain ScriptFixture, because a TriggerScene would bring a new director with it.
  testing::ScriptFixture f;
  quenzarcarplayer& car = f.add<quenzarcarplayer>("ChaseCar");
  car.Measurement = &f.add<UIText>("Measurement");
  f.start();
  f.frames(3);
  EXPECT_EQ(car.Measurement->text, "");
  EXPECT_TRUE(f.errors().empty()) << ::testing::PrintToString(f.errors());
  // A missing director is passed over silently, unlike a missing police car, which logs this error
  // every frame.
  EXPECT_EQ(f.logCount(LogLevel::Error, "ZeroDistance"), 0u);
}

}  // namespace
}  // namespace cr
