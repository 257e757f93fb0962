// A driven car that lies on its side or roof, or stands wedged while driven, is put back on its wheels
// on the nearest road lane; a car that only leans, stands still with no input or is held by the story
// is left where it is.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/packages.h"
#include "tests/physics_support.h"

namespace cr::testing {
namespace {

// A ground, a road lane along x at z = 10, a wall beside it at x = 30 (from z = -10 to 8), and a car.
class CarRighting : public PhysicsFixture {
 protected:
  CarRighting() {
    ground(0, 400);
    laneAlongX(10, {-100, 0, 100});
    wall({30, 2, -1}, {1, 4, 18}, "Wall");
    car = &drivenCar();
    f.start();
  }

  /// Puts the car at `at`, heading `yaw` degrees from +z towards +x, rolled `roll` degrees about its
  /// length, at rest.
  void place(Vec3 at, float roll, float yaw = 90) {
    RigidBody& rb = *car->gameObject().getComponent<RigidBody>();
    rb.movePosition(at);
    rb.moveRotation(angleAxis(yaw, kUp) * angleAxis(roll, kForward));
    rb.velocity = {0, 0, 0};
  }
  float tilt() const { return glm::degrees(std::acos(std::clamp(car->transform().up().y, -1.0f, 1.0f))); }
  size_t righted() { return f.logCount(LogLevel::Info, "put back on its wheels"); }

  VehicleController* car = nullptr;
};

TEST_F(CarRighting, OnItsRoofOrWedgedWhileDrivenItIsPutBackOnTheNearestLane) {
  struct Case {
    const char* what;
    Vec3 at;
    float roll, yaw, throttle;
    double before, after;  // seconds it stays as it is, and by when it is back on its wheels
    const char* why;
  };
  const Case cases[] = {
      // (On flat ground the car cannot stay on its side: its weight is low, between the wheels, and it
      // falls back onto them or onto its roof. The side and the roof are one rule, the up axis more than
      // 60 degrees from the world's.)
      {"on its roof", {-20, 1.5f, 4}, 180, 90, 0, 1.5, 2.6, "on its side or roof"},
      {"on its roof, the pedal down", {-20, 1.5f, 4}, 180, 90, 1, 1.5, 2.6, "on its side or roof"},
      {"wedged against the wall", {27, 0.6f, 4}, 0, 90, 1, 3.5, 5.0, "held still"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t was = righted();
    const std::string because = std::string("\"Car\" ") + c.why + " at";
    const size_t wasBecause = f.logCount(LogLevel::Info, because);
    place(c.at, c.roll, c.yaw);
    car->throttle = c.throttle;
    f.advance(c.before);
    EXPECT_EQ(righted(), was) << "not yet";
    f.advance(c.after - c.before);
    ASSERT_EQ(righted(), was + 1);
    EXPECT_EQ(f.logCount(LogLevel::Info, because), wasBecause + 1);
    // On the lane (z = 10) beside where it was, level, at rest, heading along the lane: on the way it
    // went when it had tipped, turned from the wall it was pushing against.
    const Vec3 p = car->transform().position();
    EXPECT_NEAR(p.z, 10, 0.3f);
    EXPECT_NEAR(p.x, c.at.x, 0.6f);
    EXPECT_LT(tilt(), 1.0f);
    EXPECT_GT(car->transform().forward().x * (c.roll == 0 ? -1.0f : 1.0f), 0.99f);
    car->throttle = 0;
    f.advance(2);
    EXPECT_LT(tilt(), 3.0f) << "it stays on its wheels";
    EXPECT_LT(car->currentSpeedKmh(), 2.0f);
  }
}

TEST_F(CarRighting, TheDriversRequestPutsItRightAtOnceAndAgainOnlyAfterThreeSeconds) {
  place({-20, 0.6f, 4}, 0);
  f.advance(1);
  ASSERT_EQ(righted(), 0u);
  struct Step {
    double after;  // seconds since the request before
    bool righted;
  };
  const Step steps[] = {{0, true}, {1.5, false}, {1.0, false}, {0.6, true}};
  size_t expected = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.after);
    f.advance(s.after);
    place({-20, 0.6f, 4}, 0, 180);  // off the lane, heading along -z
    f.frames(1);
    car->putRight = true;
    f.frames(1);
    EXPECT_FALSE(car->putRight) << "the request is taken";
    expected += s.righted ? 1 : 0;
    EXPECT_EQ(righted(), expected);
    EXPECT_EQ(f.logCount(LogLevel::Info, "\"Car\" asked for at"), expected);
    if (s.righted) {
      EXPECT_NEAR(car->transform().position().z, 10, 0.3f) << "on the lane";
      EXPECT_LT(tilt(), 1.0f);
    } else {
      EXPECT_NEAR(car->transform().position().z, 4, 0.3f) << "left where it was";
    }
  }
}

TEST_F(CarRighting, ALeanAStandstillWithNoInputOrACarTheStoryHoldsIsLeftAlone) {
  struct Case {
    const char* what;
    Vec3 at;
    float roll, throttle, drag;
  };
  const Case cases[] = {
      {"standing with no input", {-20, 0.6f, 4}, 0, 0, 0.05f},
      {"against the wall, no pedal", {27, 0.6f, 4}, 0, 0, 0.05f},
      {"against the wall, held by the story", {27, 0.6f, 4}, 0, 1, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t was = righted();
    car->gameObject().getComponent<RigidBody>()->drag = c.drag;
    place(c.at, c.roll);
    car->throttle = c.throttle;
    f.advance(8);
    EXPECT_EQ(righted(), was);
    EXPECT_NEAR(car->transform().position().z, c.at.z, 0.5f) << "where it was put";
  }
  // Tipped onto its side for less than the wait, then back on its wheels: nothing to put right.
  car->gameObject().getComponent<RigidBody>()->drag = 0.05f;
  const size_t was = righted();
  place({-20, 1.5f, 4}, 90);
  car->throttle = 0;
  f.advance(1.5);
  place({-20, 0.6f, 4}, 0);
  f.advance(3);
  EXPECT_EQ(righted(), was);
  // A hard turn at speed on the open ground.
  place({-60, 0.6f, -60}, 0);
  f.advance(1);
  car->throttle = 1;
  car->steering = 1;
  f.advance(4);
  car->throttle = 0;
  car->steering = 0;
  EXPECT_EQ(righted(), was);
  EXPECT_LT(tilt(), 30.0f);
}

}  // namespace
}  // namespace cr::testing
