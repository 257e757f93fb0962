// The gameplay camera: the followed body stays in view while it turns, walks sideways, goes behind a
// wall, a building or a car, or jumps; the player turns it and it eases back behind; which body is
// followed and which camera shows in the gameplay scene.

#include "app/window/camera_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>

#include "app/window/camera_picker.h"
#include "platform/packages.h"
#include "tests/director_fixture.h"
#include "tests/physics_support.h"
#include "tests/window/gathered.h"

namespace cr::testing {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kAspect = 16.0f / 9;
constexpr float kPi = std::numbers::pi_v<float>;

/// The view's heading on the ground, degrees (0 along +z, 90 along +x).
float headingDegrees(const CameraView& v) {
  const Vec3 f = v.rotation * kForward;
  return glm::degrees(std::atan2(f.x, f.z));
}
float turnDegrees(float from, float to) { return std::remainder(to - from, 360.0f); }
Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

class CameraRigTest : public ::testing::Test {
 protected:
  CameraView step(CameraRig::Mode mode, float speed = 0, SolidSweep solids = {}, CameraTurn turn = {}) {
    return rig.follow(body, mode, settings, speed, CameraFrame{kFrame, kAspect, std::move(solids), turn});
  }
  void place(Vec3 at, float yawDegrees) {
    body.transform().setPosition(at);
    body.transform().setRotation(angleAxis(yawDegrees, kUp));
  }
  bool seen(const CameraView& v) { return inView(v, body.transform().position(), kAspect); }

  ScriptFixture f;
  GameObject& body = f.object("Body");
  FollowSettings settings;  // 8 m back, 3.5 m up, looking at 1 m above the body, catching up at 6/s
  CameraRig rig;
};

TEST_F(CameraRigTest, ACarTurningRoundACircleStaysInViewWithTheCameraBehindIt) {
  constexpr float radius = 12, speed = 15;  // m, m/s: about a quarter turn a second
  float angle = 0;
  for (int frame = 0; frame < 5 * 60; ++frame) {
    const Vec3 at{radius * std::cos(angle), 0, radius * std::sin(angle)};
    const Vec3 heading{-std::sin(angle), 0, std::cos(angle)};  // anticlockwise seen from above
    place(at, glm::degrees(std::atan2(heading.x, heading.z)));
    const CameraView v = step(CameraRig::Mode::Driving, speed);
    ASSERT_TRUE(seen(v)) << "frame " << frame;
    EXPECT_GT(v.position.y, at.y + 1) << "frame " << frame;
    if (frame > 60) {  // settled into the turn: behind the car, a little outside it
      const Vec3 toCar = glm::normalize(flat(at - v.position));
      EXPECT_GT(glm::dot(toCar, heading), 0.7f) << "frame " << frame;
    }
    angle += speed / radius * static_cast<float>(kFrame);
  }
}

TEST_F(CameraRigTest, AFasterCarIsFollowedFromFartherBackAndLookedAheadOf) {
  auto settled = [&](float speed) {
    CameraRig fresh;
    place({0, 0, 0}, 0);
    CameraView v;
    for (int i = 0; i < 120; ++i)
      v = fresh.follow(body, CameraRig::Mode::Driving, settings, speed, {kFrame, kAspect, {}, {}});
    return v;
  };
  const CameraView still = settled(0), fast = settled(30);
  EXPECT_NEAR(still.position.z, -settings.distance, 0.05f);
  EXPECT_LT(fast.position.z, still.position.z - 1);
  // Looking down on the road farther ahead: the view points less steeply down.
  EXPECT_GT((fast.rotation * kForward).y, (still.rotation * kForward).y);
  EXPECT_TRUE(inView(fast, {0, 0, 0}, kAspect));
}

TEST_F(CameraRigTest, AHeroWalkingSidewaysOrTowardTheCameraLeavesItsHeadingAndOneWalkingAwayIsFollowed) {
  CharacterController& walker = body.addComponent<CharacterController>();
  struct Case {
    const char* what;
    Vec3 move;             // the hero's move input, world axes (the camera starts looking along +z)
    float speed;           // m/s
    float settledDegrees;  // the rig's heading once it has walked 6 s
    float tolerance;
  };
  const Case cases[] = {
      {"stepping sideways to the right", {1, 0, 0}, 2, 0, 0.5f},
      {"running sideways to the left", {-1, 0, 0}, 6, 0, 0.5f},
      {"walking toward the camera", {0, 0, -1}, 2, 0, 0.5f},
      {"walking away, half right", {0.7071f, 0, 0.7071f}, 2, 45, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.reset();
    Vec3 at{0, 0, 0};
    place(at, 0);
    walker.moveInput = Vec3{0, 0, 0};
    float last = headingDegrees(step(CameraRig::Mode::OnFoot));
    ASSERT_NEAR(last, 0, 1e-3);
    walker.moveInput = c.move;
    const float facing = glm::degrees(std::atan2(c.move.x, c.move.z));
    for (int frame = 0; frame < 6 * 60; ++frame) {
      at += c.move * (c.speed * static_cast<float>(kFrame));
      place(at, facing);  // the hero turns to face where it walks
      const CameraView v = step(CameraRig::Mode::OnFoot);
      ASSERT_TRUE(seen(v)) << "frame " << frame;
      const float now = headingDegrees(v);
      EXPECT_LT(std::abs(turnDegrees(last, now)), 3) << "frame " << frame;  // no sudden spin
      last = now;
    }
    EXPECT_NEAR(turnDegrees(0, glm::degrees(rig.heading())), c.settledDegrees, c.tolerance);
    // Stopped: the view settles on the rig's heading, behind the hero's back or not.
    walker.moveInput = Vec3{0, 0, 0};
    CameraView v;
    for (int frame = 0; frame < 3 * 60; ++frame) v = step(CameraRig::Mode::OnFoot);
    EXPECT_NEAR(turnDegrees(headingDegrees(v), c.settledDegrees), 0, c.tolerance);
  }
}

TEST_F(CameraRigTest, AWallBetweenTheBodyAndTheCameraPullsItInAtOnceAndItEasesBackOut) {
  // A wall across the street at z = -4, 6 m tall; the car faces +z from the origin, the camera behind.
  constexpr float wallZ = -4, wallTop = 6;
  bool wallUp = false;
  SolidSweep scenery = [&](Vec3 from, Vec3 to, float, const GameObject*) -> std::optional<float> {
    if (!wallUp || (from.z - wallZ) * (to.z - wallZ) >= 0) return std::nullopt;
    const float t = (wallZ - from.z) / (to.z - from.z);
    if (from.y + (to.y - from.y) * t > wallTop) return std::nullopt;
    return t;
  };
  place({0, 0, 0}, 0);
  CameraView v;
  for (int i = 0; i < 120; ++i) v = step(CameraRig::Mode::Driving, 0, scenery);
  const float open = distance(v.position, {0, 1, 0});
  ASSERT_LT(v.position.z, wallZ - 2);

  wallUp = true;
  v = step(CameraRig::Mode::Driving, 0, scenery);
  EXPECT_GT(v.position.z, wallZ);  // on the car's side of the wall in the first frame
  EXPECT_TRUE(seen(v));
  for (int i = 0; i < 60; ++i) {
    v = step(CameraRig::Mode::Driving, 0, scenery);
    ASSERT_GT(v.position.z, wallZ) << "frame " << i;
    ASSERT_TRUE(seen(v)) << "frame " << i;
  }

  wallUp = false;
  v = step(CameraRig::Mode::Driving, 0, scenery);
  EXPECT_LT(distance(v.position, {0, 1, 0}), open - 1);  // no jump back
  for (int i = 0; i < 120; ++i) v = step(CameraRig::Mode::Driving, 0, scenery);
  EXPECT_NEAR(distance(v.position, {0, 1, 0}), open, 0.05f);
}

TEST_F(CameraRigTest, ThePlayerTurnsTheViewRoundTheBodyAndTwoSecondsAfterTheLastTurnItEasesBackBehind) {
  CharacterController& walker = body.addComponent<CharacterController>();
  struct Case {
    const char* what;
    CameraRig::Mode mode;
    Vec3 move;  // the hero's move input meanwhile
    bool easesBack;
  };
  const Case cases[] = {
      {"at the wheel", CameraRig::Mode::Driving, {0, 0, 0}, true},
      {"on foot, standing", CameraRig::Mode::OnFoot, {0, 0, 0}, true},
      {"on foot, walking sideways in the turned view", CameraRig::Mode::OnFoot, {0, 0, -1}, false},
  };
  const float usualHeight = settings.height;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.reset();
    walker.moveInput = Vec3{0, 0, 0};
    place({0, 0, 0}, 0);
    for (int i = 0; i < 60; ++i) step(c.mode);
    // A quarter turn to the right in half a second, the camera raised meanwhile.
    const CameraTurn turn{kPi / 2 / 30, 0.01f, true};
    CameraView v;
    for (int i = 0; i < 30; ++i) v = step(c.mode, 0, {}, turn);
    EXPECT_NEAR(glm::degrees(rig.heading()), 90, 0.01f);
    EXPECT_TRUE(seen(v));
    // Turned to look along +x, the car's side or the hero's right is before it, seen from the left.
    walker.moveInput = c.move;  // seen from the turned view, -z is to the right: sideways
    const int untilReturn =
        static_cast<int>(2 / kFrame);  // it waits two seconds, as the README tells players
    for (int i = 0; i < untilReturn - 3; ++i) v = step(c.mode);
    EXPECT_NEAR(headingDegrees(v), 90, 1);
    EXPECT_LT(v.position.x, -3);
    EXPECT_GT(v.position.y, usualHeight + 1);      // still raised
    for (int i = 0; i < 9; ++i) v = step(c.mode);  // a tenth of a second past the two
    if (c.easesBack) {
      EXPECT_LT(glm::degrees(rig.heading()), 85);
      EXPECT_GT(glm::degrees(rig.heading()), 45);  // easing, not snapping
    } else {
      EXPECT_NEAR(glm::degrees(rig.heading()), 90, 0.01f);
    }
    for (int i = 0; i < 4 * 60; ++i) {
      v = step(c.mode);
      ASSERT_TRUE(seen(v)) << "frame " << i;
    }
    if (c.easesBack) {
      EXPECT_NEAR(headingDegrees(v), 0, 1);
      EXPECT_NEAR(v.position.y, usualHeight, 0.05f);
      EXPECT_NEAR(v.position.z, -settings.distance, 0.05f);
    } else {
      EXPECT_NEAR(glm::degrees(rig.heading()), 90, 0.01f);
    }
  }
}

TEST_F(CameraRigTest, ThePlayerRaisesAndLowersTheCameraOnlySoFarAndTheBodyStaysInView) {
  struct Case {
    const char* what;
    float pitch;      // radians asked for in one frame
    float elevation;  // radians above the pivot's level it stops at
  };
  const Case cases[] = {{"raised far", 10, CameraRig::kMaxElevation},
                        {"lowered far", -10, CameraRig::kMinElevation}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.reset();
    place({0, 0, 0}, 0);
    step(CameraRig::Mode::Driving);
    CameraView v;
    for (int i = 0; i < 120; ++i)
      v = step(CameraRig::Mode::Driving, 0, {}, CameraTurn{0, i == 0 ? c.pitch : 0, true});
    const Vec3 out = v.position - Vec3{0, settings.lookHeight, 0};
    EXPECT_NEAR(std::asin(out.y / glm::length(out)), c.elevation, 0.01f);
    EXPECT_TRUE(seen(v));
  }
}

TEST_F(CameraRigTest, ABodyThatJumpsIsInViewInTheFrameItLands) {
  struct Case {
    const char* what;
    Vec3 to;
    CameraRig::Mode mode;
    bool snaps;  // the camera is put back at its place behind the body at once
  };
  const Case cases[] = {
      {"a car parked at the origin from 300 m away", {0, 0, 0}, CameraRig::Mode::Driving, true},
      {"a car thrown 6 m up", {300, 6, 0}, CameraRig::Mode::Driving, false},
      {"a car put 20 m to the side", {320, 0, 0}, CameraRig::Mode::Driving, false},
      {"a hero placed at a door 20 m behind the camera", {300, 0, -20}, CameraRig::Mode::OnFoot, false},
      {"a hero placed across the city", {-200, 0, 150}, CameraRig::Mode::OnFoot, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.reset();
    place({300, 0, 0}, 0);
    for (int i = 0; i < 60; ++i) step(c.mode);
    place(c.to, 0);
    const CameraView v = step(c.mode);
    EXPECT_TRUE(seen(v));
    if (c.snaps) {
      EXPECT_NEAR(v.position.z, c.to.z - settings.distance, 0.05f);
    }
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(seen(step(c.mode))) << "frame " << i;
  }
}

TEST_F(CameraRigTest, ANewSceneIsSeenFromItsOwnPlaceEvenWhereTheOldViewStoodCloseBy) {
  place({0, 0, 0}, 0);
  for (int i = 0; i < 60; ++i) step(CameraRig::Mode::Driving);
  // The scene replaced: the old body gone, a new one 10 m on, turned round.
  f.scene().destroy(body);
  f.frames(1);
  ASSERT_EQ(rig.target(), nullptr);
  GameObject& next = f.object("Next");
  next.transform().setPosition({10, 0, 0});
  next.transform().setRotation(angleAxis(180, kUp));
  const CameraView v = rig.follow(next, CameraRig::Mode::Driving, settings, 0, {kFrame, kAspect, {}, {}});
  EXPECT_NEAR(distance(v.position, {10, settings.height, settings.distance}), 0, 0.05f);
}

TEST_F(CameraRigTest, ABadFrameLengthOrSpeedNeitherLosesTheBodyNorBreaksTheView) {
  place({5, 0, 5}, 45);
  step(CameraRig::Mode::Driving);
  const double lengths[] = {0, -1, 1e9, std::nan("")};
  const float speeds[] = {std::nanf(""), -50, INFINITY};
  for (double seconds : lengths)
    for (float speed : speeds) {
      const CameraView v =
          rig.follow(body, CameraRig::Mode::Driving, settings, speed, {seconds, kAspect, {}, {}});
      EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z))
          << seconds << " s at " << speed;
      EXPECT_TRUE(seen(v)) << seconds << " s at " << speed;
    }
}

// The physics world's solid things keep out from between the rig and the body: a building, a parked
// car and a traffic car (a kinematic body) pull the camera in front of them; a trigger volume, the
// hero's own capsule and the followed car's own chassis do not.
class CameraWallsTest : public PhysicsFixture {
 protected:
  /// A camera nearly level with the hero's chest, so that a car behind it is in the way.
  CameraView settle(GameObject& target, CameraRig::Mode mode, const FollowSettings& s) {
    CameraView v;
    for (int i = 0; i < 90; ++i) {
      f.frames(1);
      v = rig.follow(target, mode, s, 0, CameraFrame{kFrame, kAspect, solidSweepOf(physics), {}});
    }
    return v;
  }
  GameObject& hero() {
    GameObject& h = f.object("Gangster1");
    h.addComponent<CharacterController>();
    return h;
  }

  CameraRig rig;
};

TEST_F(CameraWallsTest, ABuildingOrACarBehindTheHeroPullsTheCameraInFrontOfItAndAVolumeDoesNot) {
  struct Case {
    const char* what;
    std::function<void()> build;
    std::optional<float> nearFaceZ;  // the face toward the hero of what stands in the way; none: clear
  };
  const Case cases[] = {
      {"a building",
       [this] {
         wall({0, 5, -3}, {10, 10, 1}, "Building");
       },
       -2.5f},
      {"a parked car across the street",
       [this] {
         VehicleController& car = drivenCar("Parked");
         car.transform().setPosition({0, 0, -3.5f});
         car.transform().setRotation(angleAxis(90, kUp));  // its 1.8 m width along z: 2.6 to 4.4 m back
       },
       -2.6f},
      {"a traffic car driving past",
       [this] {
         GameObject& traffic = f.object("TrafficCar");
         traffic.transform().setPosition({0, 0, -3.5f});
         traffic.addComponent<RigidBody>().isKinematic = true;
         BoxCollider& box = traffic.addComponent<BoxCollider>();
         box.size = {4.2f, 1.5f, 1.8f};
         box.center = {0, 0.75f, 0};
       },
       -2.6f},
      {"a trigger volume",
       [this] {
         GameObject& v = f.object("Volume");
         v.transform().setPosition({0, 1, -3});
         BoxCollider& box = v.addComponent<BoxCollider>();
         box.size = {4, 4, 1};
         box.isTrigger = true;
       },
       std::nullopt},
  };
  const FollowSettings level{4.5f, 1.3f, 1.2f, 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.engine.beginScene("Street");
    ground();
    GameObject& h = hero();
    c.build();
    f.start();
    rig.reset();
    const CameraView v = settle(h, CameraRig::Mode::OnFoot, level);
    const Vec3 at = h.transform().position();
    EXPECT_TRUE(inView(v, at, kAspect));
    if (c.nearFaceZ) {
      // On the hero's side of it, its ball clear of the face, and not drawn in farther than needed.
      EXPECT_GT(v.position.z, *c.nearFaceZ + CameraRig::kCameraRadius * 0.9f);
      EXPECT_LT(v.position.z, *c.nearFaceZ + CameraRig::kCameraRadius + CameraRig::kWallGap + 0.1f);
    } else {
      EXPECT_NEAR(distance(v.position, at + Vec3{0, level.lookHeight, 0}), std::hypot(4.5f, 0.1f), 0.05f);
    }
  }
}

TEST_F(CameraWallsTest, AHeroAgainstAWallTheRigLooksIntoHasItStayOutOfTheWallAndFindRoom) {
  struct Case {
    const char* what;
    float facingDegrees;  // the hero's facing when the rig first frames it
    CameraTurn turn;      // the player's turn in the frame after
  };
  const Case cases[] = {
      {"turned into it by the player", 0, CameraTurn{-kPi / 2, 0, true}},
      {"placed facing away from it", -90, CameraTurn{}},
  };
  const FollowSettings usual{4.5f, 2.2f, 1.4f, 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.engine.beginScene("Street");
    ground();
    wall({0.85f, 5, 0}, {1, 10, 20}, "Building");  // its face 0.35 m east of the hero
    GameObject& h = hero();
    h.transform().setRotation(angleAxis(c.facingDegrees, kUp));
    f.start();
    f.frames(1);
    rig.reset();
    const Vec3 pivot = h.transform().position() + Vec3{0, usual.lookHeight, 0};
    CameraView v;
    for (int i = 0; i < 90; ++i) {
      v = rig.follow(h, CameraRig::Mode::OnFoot, usual, 0,
                     CameraFrame{kFrame, kAspect, solidSweepOf(physics), i == 1 ? c.turn : CameraTurn{}});
      ASSERT_LT(v.position.x, 0.35f - CameraRig::kWallGap) << "frame " << i;
    }
    EXPECT_LT(v.position.x, 0.35f - CameraRig::kCameraRadius);
    EXPECT_GT(distance(v.position, pivot), 1.5f);  // room to see the hero from
    EXPECT_TRUE(inView(v, h.transform().position(), kAspect));
  }
}

TEST_F(CameraWallsTest, TheCameraOfACarStopsAtTheWallBehindItAndEasesOutWhenTheCarDrivesOn) {
  ground();
  GameObject& building = wall({0, 5, -6}, {20, 10, 1}, "Building");  // its face at 5.5 m behind the car
  VehicleController& car = drivenCar();
  f.start();
  const FollowSettings chase{8, 3.5f, 1, 6};
  CameraView v = settle(car.gameObject(), CameraRig::Mode::Driving, chase);
  EXPECT_GT(v.position.z, -5.5f + CameraRig::kCameraRadius * 0.9f);
  EXPECT_TRUE(inView(v, car.transform().position(), kAspect));
  // Not pulled onto the car by its own chassis: well back from its middle.
  EXPECT_LT(v.position.z, -3);

  building.setActive(false);  // the way is clear: back out, smoothly
  f.frames(1);
  const float pulledIn = distance(v.position, car.transform().position() + Vec3{0, 1, 0});
  v = rig.follow(car.gameObject(), CameraRig::Mode::Driving, chase, 0,
                 {kFrame, kAspect, solidSweepOf(physics), {}});
  EXPECT_LT(distance(v.position, car.transform().position() + Vec3{0, 1, 0}), pulledIn + 1);
  v = settle(car.gameObject(), CameraRig::Mode::Driving, chase);
  EXPECT_NEAR(distance(v.position, car.transform().position() + Vec3{0, 1, 0}), std::hypot(8.0f, 2.5f), 0.1f);
}

// The gameplay scene: the rig follows what the player controls, with the distances of the director's
// gameplay camera objects, and a cut-scene's camera takes over while its root is on.
class GameplayCameraTest : public ::testing::Test {
 protected:
  GameplayCameraTest() {
    level.obj("drivocavas").setActive(true);  // as the shipped scene starts it
    level.obj("Gangster1").addComponent<CharacterController>();
    level.obj("drivocam").addComponent<FollowCamera>().distance = 12;
    level.obj("thirdpersoncamera").addComponent<FollowCamera>().distance = 3;
    GameObject& cutScene = level.obj("NathaliyanhousecutScene");
    GameObject& shot = level.f.object("NathaliyanhousecutSceneCamera", &cutScene);
    shot.transform().setLocalPosition({40, 10, 40});
  }
  CameraView pick() { return picker.pick(gathered(level.f.scene()), {kFrame, kAspect, {}, {}}); }

  DirectorScene level{2};  // level 3: at the wheel of `Car` from the start
  CameraPicker picker;
  Gathered gathered{level.f.engine};
};

TEST_F(GameplayCameraTest, TheViewFollowsTheControlledBodyAndACutSceneCameraTakesOverWhileItsRootIsOn) {
  level.f.start();
  GameObject& car = level.obj("Car");
  GameObject& hero = level.obj("Gangster1");
  car.transform().setPosition({10, 0, 10});
  hero.transform().setPosition({-20, 0, 0});

  CameraView v = pick();
  EXPECT_EQ(v.cameraName, "drivocam");
  EXPECT_NEAR(distance(flat(v.position), {10, 0, 10}), 12, 0.1f);  // drivocam's distance
  EXPECT_TRUE(inView(v, car.transform().position(), kAspect));

  // On foot: the hero, from thirdpersoncamera's distance.
  level.obj("walkothings").setActive(true);
  hero.setActive(true);
  v = pick();
  EXPECT_EQ(v.cameraName, "thirdpersoncamera");
  EXPECT_NEAR(distance(flat(v.position), {-20, 0, 0}), 3, 0.1f);
  EXPECT_TRUE(inView(v, hero.transform().position(), kAspect));

  // A hand-over (the controls off, no camera of the story on): the view stays on the hero.
  level.obj("GameControl").setActive(false);
  level.obj("walkothings").setActive(false);
  v = pick();
  EXPECT_EQ(v.cameraName, "thirdpersoncamera");
  EXPECT_TRUE(inView(v, hero.transform().position(), kAspect));

  // The cut-scene: its own camera, where it stands.
  level.obj("NathaliyanhousecutScene").setActive(true);
  v = pick();
  EXPECT_EQ(v.cameraName, "NathaliyanhousecutSceneCamera");
  EXPECT_NEAR(distance(v.position, {40, 10, 40}), 0, 1e-4f);

  // Back in play at the wheel: the car again, from its place behind it at once.
  level.obj("NathaliyanhousecutScene").setActive(false);
  level.obj("GameControl").setActive(true);
  hero.setActive(false);
  v = pick();
  EXPECT_EQ(v.cameraName, "drivocam");
  EXPECT_NEAR(distance(flat(v.position), {10, 0, 10}), 12, 0.1f);
}

}  // namespace
}  // namespace cr::testing
