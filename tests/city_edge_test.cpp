// The edge of the world: the city's barrier stops a car driven at it, and a body that falls below the
// ground anyway is put back on the nearest road by the physics world.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/lib/game_scripts.h"
#include "engine/scene_file.h"
#include "platform/log.h"
#include "platform/packages.h"
#include "tests/physics_support.h"

namespace cr::testing {
namespace {

// Runs real physics over two worlds: the shipped city, where cars are driven outward on four
// sides, and a small ground with one lane, where bodies start already below it. Both read
// positions and count the "fell below the ground" warning, which must be absent when the barrier
// holds and appear once for each body put back. The last test has no road at all and expects
// neither rescue nor warning. Bodies are set up before f.start(), except the later cars of the
// barrier test, which join a running scene.
constexpr float kBarrierInside = 520;  // metres from the centre to the barrier's inner face

Quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3{0, 1, 0}); }

// The body box spans 0.4 to 1.4 m above the car's origin, leaving the space beneath it for the
// wheels. The top speed is set well over the 162 km/h of the barrier test.
GameObject& car(ScriptFixture& f, Vec3 at, float headingDegrees) {
  GameObject& c = f.object("Car");
  c.transform().setPosition(at);
  c.transform().setRotation(yaw(headingDegrees));
  c.addComponent<RigidBody>().mass = 1200;
  BoxCollider& body = c.addComponent<BoxCollider>();
  body.size = {1.8f, 1.0f, 4.2f};
  body.center = {0, 0.9f, 0};
  c.addComponent<VehicleController>().maxSpeedKmh = 250;
  return c;
}

class CityEdge : public PhysicsFixture {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no car is driven in a half-loaded
  // city.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(loadSceneText(f.scene(), R"({"objects": [{"include": "gamplay/city.json"}]})", "edge.json",
                              CITYRUN_SCENE_DIR, allComponents(), error))
        << error;
  }
};

TEST_F(CityEdge, ACarDrivenAtTheEdgeOfTheCityStopsAtTheBarrierOnEverySide) {
  struct Case {
    const char* side;
    Vec3 start;     // on a road, 50 m inside the barrier
    float heading;  // degrees, 0 along +z, toward the barrier
    Vec3 outward;
  };
  const Case cases[] = {
      {"north", {4, 0.6f, 470}, 0, {0, 0, 1}},
      {"south", {-4, 0.6f, -470}, 180, {0, 0, -1}},
      {"east", {470, 0.6f, -4}, 90, {1, 0, 0}},
      {"west", {-470, 0.6f, 4}, -90, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    GameObject& o = car(f, c.start, c.heading);
    VehicleController& controller = *o.getComponent<VehicleController>();
    if (&c == &cases[0]) f.start();
    f.frames(30);                                               // settles on its wheels
    o.getComponent<RigidBody>()->velocity = c.outward * 45.0f;  // 162 km/h at the barrier
    controller.throttle = 1;
    float farthest = 0;
    // Pressed on for less than the 4 s after which a car held still while driven is put back on the
    // road, turned around.
    for (int i = 0; i < 7 * 30; ++i) {
      f.frames(1);
      farthest = std::max(farthest, glm::dot(o.transform().position(), c.outward));
    }
    EXPECT_GT(farthest, kBarrierInside - 6) << "it reached the barrier";
    EXPECT_LT(farthest, kBarrierInside) << "and went no further";
    EXPECT_GT(o.transform().position().y, -1) << "still on the ground";
    EXPECT_LT(controller.currentSpeedKmh(), 5) << "pressed against the barrier, not through it";
    EXPECT_EQ(f.logCount(LogLevel::Info, "put back on its wheels"), 0u);
    f.scene().destroy(o);
    f.frames(1);
  }
  EXPECT_EQ(f.logCount(LogLevel::Warning, "fell below the ground"), 0u);
  EXPECT_TRUE(f.errors().empty());
}

// A ground, and one road lane along x at z = 10.
class FallenBodies : public PhysicsFixture {
 protected:
  FallenBodies() {
    ground(0, 400);
    laneAlongX(10, {-100, 0, 100});
  }
  GameObject& crate(Vec3 at, const std::string& name) {
    GameObject& c = f.object(name);
    c.transform().setPosition(at);
    RigidBody& rb = c.addComponent<RigidBody>();
    rb.mass = 50;
    rb.velocity = {3, -40, 0};
    c.addComponent<BoxCollider>();
    return c;
  }
};

TEST_F(FallenBodies, ABodyBelowTheGroundIsPutBackOnTheNearestRoadWithOneWarning) {
  GameObject& fallen = crate({37, -60, -25}, "Crate");
  // Only just deep enough, as 20 m is the limit. The 45 degree heading makes the later check prove
  // that the car was turned.
  GameObject& sunk = car(f, {250, -21, 90}, 45);  // beyond the lane's end: back at its last point
  GameObject& hero = f.object("Hero");            // walking on, under the ground
  hero.transform().setPosition({-60, -40, 30});
  // The capsule reaches from 0 to 1.8 m, so the hero's origin is at its feet and it should stand
  // at y = 0, while the crate's origin is its middle and rests at 0.5.
  CapsuleCollider& cap = hero.addComponent<CapsuleCollider>();
  cap.radius = 0.3f;
  cap.height = 1.8f;
  cap.center = {0, 0.9f, 0};
  hero.addComponent<CharacterController>().moveInput = {0, 0, 1};
  f.start();
  f.frames(1);
  EXPECT_NEAR(distance(fallen.transform().position(), Vec3(37, 1, 10)), 0, 0.2f);
  EXPECT_NEAR(distance(sunk.transform().position(), Vec3(100, 1, 10)), 0, 0.2f);
  EXPECT_NEAR(distance(hero.transform().position(), Vec3(-60, 1, 10)), 0, 0.2f);
  EXPECT_NEAR(glm::dot(sunk.transform().forward(), Vec3(1, 0, 0)), 1, 1e-3f) << "facing along the road";
  EXPECT_NEAR(glm::dot(fallen.transform().up(), Vec3(0, 1, 0)), 1, 1e-3f) << "level";
  EXPECT_LT(glm::length(fallen.getComponent<RigidBody>()->velocity), 0.5f) << "at rest, its fall forgotten";
  EXPECT_EQ(f.logCount(LogLevel::Warning,
                       "\"Crate\" fell below the ground at (37.0, -60.7, -25.0); put back "
                       "on the road at (37.0, 1.0, 10.0)"),
            1u);
  EXPECT_EQ(f.logCount(LogLevel::Warning, "\"Car\" fell below the ground"), 1u);

  f.advance(3);  // it lands on the road and stays
  EXPECT_NEAR(fallen.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(fallen.transform().position().x, 37, 0.5f);
  EXPECT_GT(sunk.transform().position().y, 0);
  EXPECT_NEAR(hero.transform().position().y, 0, 0.1f) << "on its feet on the road, walking on";
  // Put back at z = 10, so passing 11 shows that its move input survived the rescue.
  EXPECT_GT(hero.transform().position().z, 11);
  EXPECT_EQ(f.logCount(LogLevel::Warning, "\"Hero\" fell below the ground"), 1u);
  EXPECT_EQ(f.logCount(LogLevel::Warning, "fell below the ground"), 3u) << "one line each";
  EXPECT_TRUE(f.errors().empty());
}

TEST_F(FallenBodies, OnlyAMovingSolidBodyWellBelowTheRoadsIsMoved) {
  GameObject& shallow = crate({0, -19, -30}, "Shallow");  // within 20 m of the road: not fallen yet
  // crate() starts it falling at 40 m/s; without stopping that and gravity it would drop past the
  // 20 m limit within the second.
  shallow.getComponent<RigidBody>()->useGravity = false;
  shallow.getComponent<RigidBody>()->velocity = {0, 0, 0};
  GameObject& held = crate({20, -50, -30}, "Held");
  held.getComponent<RigidBody>()->isKinematic = true;  // a script's to place
  GameObject& ghost = f.object("Ghost");  // no collider: it touches nothing, the road could not hold it
  ghost.transform().setPosition({40, -50, -30});
  ghost.addComponent<RigidBody>().useGravity = false;
  f.start();
  f.advance(1);
  EXPECT_NEAR(distance(shallow.transform().position(), Vec3(0, -19, -30)), 0, 1e-3f);
  EXPECT_NEAR(distance(held.transform().position(), Vec3(20, -50, -30)), 0, 1e-3f);
  EXPECT_NEAR(distance(ghost.transform().position(), Vec3(40, -50, -30)), 0, 1e-3f);
  EXPECT_EQ(f.logCount(LogLevel::Warning, "fell below the ground"), 0u);
}

// Uses a plain ScriptFixture, so physics must be installed by hand before the start. With no lane
// in the scene there is nowhere to put the crate back.
TEST(FallenBodiesWithoutRoads, AreLeftToFallWithNoWarning) {
  ScriptFixture f;
  f.engine.setPhysics(std::make_unique<BulletPhysics>());
  GameObject& c = f.object("Crate");
  c.transform().setPosition({0, -100, 0});
  c.addComponent<RigidBody>();
  c.addComponent<BoxCollider>();
  f.start();
  f.advance(1);
  EXPECT_LT(c.transform().position().y, -100);
  EXPECT_EQ(f.logCount(LogLevel::Warning, "fell below the ground"), 0u);
}

}  // namespace
}  // namespace cr::testing
