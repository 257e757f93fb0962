// The on-foot hero: a capsule that walks and runs where its input points, stays on the ground and is
// stopped by walls.

#include "engine/hero_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/packages.h"
#include "tests/physics_support.h"

namespace cr::testing {
namespace {

class OnFoot : public PhysicsFixture {
 protected:
  /// The hero stands at `at` (its feet) on the ground, facing +z.
  void makeHero(Vec3 at = {0, 0, 0}, bool withCapsule = true) {
    GameObject& h = f.object("Gangster1");
    h.setTag("Player");
    h.transform().setPosition(at);
    if (withCapsule) {
      CapsuleCollider& c = h.addComponent<CapsuleCollider>();
      c.radius = 0.3f;
      c.height = 1.8f;
      c.center = {0, 0.9f, 0};
    }
    hero = &h.addComponent<CharacterController>();
    hero->walkSpeed = 2;
    hero->runSpeed = 6;
  }
  Vec3 at() const { return hero->transform().position(); }
  void walk(Vec3 input, bool run, double seconds) {
    hero->moveInput = input;
    hero->run = run;
    f.advance(seconds);
  }

  CharacterController* hero = nullptr;
};

TEST_F(OnFoot, HeroMovesAtItsWalkOrRunSpeedWhereTheInputPoints) {
  struct Case {
    const char* what;
    Vec3 input;
    bool run;
    Vec3 velocity;  // expected, world units per second
  };
  const float d = std::sqrt(0.5f);
  const Case cases[] = {
      {"walk forward", {0, 0, 1}, false, {0, 0, 2}},
      {"run forward", {0, 0, 1}, true, {0, 0, 6}},
      {"walk right", {1, 0, 0}, false, {2, 0, 0}},
      {"run back", {0, 0, -1}, true, {0, 0, -6}},
      {"walk diagonally", {d, 0, d}, false, {2 * d, 0, 2 * d}},
      {"half stick", {0, 0, 0.5f}, false, {0, 0, 1}},
      {"stick beyond its range", {0, 0, 3}, false, {0, 0, 2}},
      {"inside the dead zone", {0.01f, 0, 0.02f}, true, {0, 0, 0}},
  };
  ground();
  makeHero();
  f.start();
  f.frames(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    walk(c.input, c.run, 0.5);  // up to speed
    const Vec3 from = at();
    walk(c.input, c.run, 1);
    const Vec3 moved = at() - from;
    EXPECT_NEAR(moved.x, c.velocity.x, 0.05f);
    EXPECT_NEAR(moved.z, c.velocity.z, 0.05f);
    EXPECT_NEAR(at().y, 0, 0.03f);  // feet on the ground
  }
}

TEST_F(OnFoot, HeroTurnsToFaceWhereItWalksAndKeepsFacingWhenItStops) {
  ground();
  makeHero();
  f.start();
  f.frames(10);
  EXPECT_NEAR(glm::dot(hero->transform().forward(), kForward), 1, 1e-3f);
  walk({1, 0, 0}, false, 0.5);
  EXPECT_NEAR(glm::dot(hero->transform().forward(), kRight), 1, 1e-3f);
  EXPECT_NEAR(glm::dot(hero->transform().up(), kUp), 1, 1e-4f);  // upright
  walk({0, 0, 0}, false, 0.5);
  const Vec3 stopped = at();
  f.advance(1);
  EXPECT_LT(distance(at(), stopped), 0.01f);
  EXPECT_NEAR(glm::dot(hero->transform().forward(), kRight), 1, 1e-3f);
  // The turn is gradual: a reversal takes a few steps, not one.
  walk({-1, 0, 0}, false, 1.0 / 60);
  EXPECT_GT(glm::dot(hero->transform().forward(), kRight), 0.5f);
  walk({-1, 0, 0}, false, 0.5);
  EXPECT_NEAR(glm::dot(hero->transform().forward(), -kRight), 1, 1e-3f);
}

TEST_F(OnFoot, HeroLandsAndStaysOnTheGroundWhileRunning) {
  ground();
  makeHero({0, 1.5f, 0});  // placed above the street
  f.start();
  f.advance(1.5);
  EXPECT_NEAR(at().y, 0, 0.03f);
  float lowest = at().y, highest = at().y;
  hero->moveInput = {0.6f, 0, 0.8f};
  hero->run = true;
  for (int i = 0; i < 180; ++i) {
    f.frames(1);
    lowest = std::min(lowest, at().y);
    highest = std::max(highest, at().y);
  }
  EXPECT_GT(lowest, -0.03f);
  EXPECT_LT(highest, 0.03f);
  EXPECT_GT(glm::length(at()), 17.0f);  // 3 s at 6 m/s
}

TEST_F(OnFoot, WallStopsTheHero) {
  ground();
  wall({0, 1.5f, 3}, {10, 3, 1});  // its near face at z 2.5
  makeHero();
  f.start();
  walk({0, 0, 1}, true, 3);
  EXPECT_NEAR(at().z, 2.5f - 0.3f, 0.05f);  // the capsule's radius from the face
  EXPECT_NEAR(at().y, 0, 0.05f);            // did not climb it
  EXPECT_NEAR(at().x, 0, 0.05f);
  // At an angle it slides along the wall instead of sticking to it.
  walk({0.6f, 0, 0.8f}, false, 1);
  EXPECT_NEAR(at().z, 2.2f, 0.05f);
  EXPECT_NEAR(at().x, 1.2f, 0.1f);
}

TEST_F(OnFoot, PlacingTheHerosTransformMovesIt) {
  ground();
  makeHero();
  f.start();
  walk({0, 0, 1}, false, 0.5);
  hero->transform().setPosition({12, 0, -4});  // the game puts the hero by a car door
  hero->transform().setRotation(angleAxis(180, kUp));
  f.frames(1);
  EXPECT_NEAR(at().x, 12, 0.01f);
  EXPECT_NEAR(at().z, -4 + 2.0f / 60, 0.01f);  // walked on from there for one step
  // Facing back the way it walks, it has turned one step's worth (12 degrees) toward +z.
  EXPECT_NEAR(glm::dot(hero->transform().forward(), -kForward), std::cos(glm::radians(12.0f)), 1e-3f);
  walk({0, 0, 0}, false, 0.5);
  EXPECT_NEAR(at().x, 12, 0.05f);
}

TEST_F(OnFoot, SwitchedOffHeroLeavesTheWorldAndDisabledControllerStands) {
  ground();
  makeHero({0, 0, 0}, /*withCapsule=*/false);  // the default capsule stands in
  f.start();
  f.frames(30);
  ASSERT_NE(physics->heroOf(hero->gameObject()), nullptr);
  EXPECT_NEAR(at().y, 0, 0.03f);

  hero->setEnabled(false);
  walk({0, 0, 1}, true, 1);
  EXPECT_LT(glm::length(at()), 0.01f);
  hero->setEnabled(true);
  walk({0, 0, 1}, false, 0.5);
  EXPECT_GT(at().z, 0.8f);

  hero->gameObject().setActive(false);
  f.frames(1);
  EXPECT_EQ(physics->heroOf(hero->gameObject()), nullptr);
  hero->transform().setPosition({5, 0, 5});
  hero->gameObject().setActive(true);
  walk({0, 0, 0}, false, 0.5);
  ASSERT_NE(physics->heroOf(hero->gameObject()), nullptr);
  EXPECT_NEAR(at().x, 5, 0.01f);
  EXPECT_NEAR(at().y, 0, 0.03f);
}

TEST_F(OnFoot, HeroWalkingThroughATaggedVolumeEntersAndLeavesItOnce) {
  ground();
  makeHero();
  GameObject& pub = f.object("pub door");
  pub.setTag("pub");
  pub.transform().setPosition({0, 1, 4});
  BoxCollider& door = pub.addComponent<BoxCollider>();
  door.isTrigger = true;
  door.size = {3, 2, 1};
  EventJournal& doorSide = pub.addComponent<EventJournal>();
  GameObject& street = f.object("street");  // a long volume the hero walks inside for seconds
  street.transform().setPosition({3, 1, 4});
  BoxCollider& along = street.addComponent<BoxCollider>();
  along.isTrigger = true;
  along.size = {2, 3, 12};
  EventJournal& streetSide = street.addComponent<EventJournal>();
  EventJournal& heroSide = hero->gameObject().addComponent<EventJournal>();
  f.start();
  walk({0, 0, 1}, false, 4);  // from z 0 to z 8, through the volume at z 3.5..4.5
  EXPECT_EQ(doorSide.names(), (std::vector<std::string>{"enter Gangster1", "leave Gangster1"}));
  // The hero's journal also hears it touch the ground once, however long it walks on it.
  EXPECT_EQ(heroSide.names(), (std::vector<std::string>{"hit ground", "enter pub door", "leave pub door"}));
  hero->transform().setPosition({3, 0, -1});
  walk({0, 0, 1}, true, 2.5);  // 15 m, the whole length of the street volume (z -2..10) and out
  EXPECT_EQ(streetSide.names(), (std::vector<std::string>{"enter Gangster1", "leave Gangster1"}));
  ASSERT_EQ(doorSide.events.size(), 2u);
  // Entered when the capsule's front (radius 0.3) reached z 3.5, at 2 m/s: about 1.6 s in.
  EXPECT_NEAR(static_cast<double>(doorSide.events[0].frame), 1.6 * 60, 3);
  EXPECT_NEAR(static_cast<double>(doorSide.events[1].frame), 2.4 * 60, 3);
}

}  // namespace
}  // namespace cr::testing
