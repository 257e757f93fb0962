// The gameplay camera: the followed body stays in view while it turns, walks sideways, goes behind a
// wall or jumps; which body is followed and which camera shows in the gameplay scene.

#include "app/window/camera_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/window/camera_picker.h"
#include "platform/packages.h"
#include "tests/director_fixture.h"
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
  CameraView step(CameraRig::Mode mode, float speed = 0, SceneryRay scenery = {}) {
    return rig.follow(body, mode, settings, speed, CameraFrame{kFrame, kAspect, std::move(scenery)});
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
      v = fresh.follow(body, CameraRig::Mode::Driving, settings, speed, {kFrame, kAspect, {}});
    return v;
  };
  const CameraView still = settled(0), fast = settled(30);
  EXPECT_NEAR(still.position.z, -settings.distance, 0.05f);
  EXPECT_LT(fast.position.z, still.position.z - 1);
  // Looking down on the road farther ahead: the view points less steeply down.
  EXPECT_GT((fast.rotation * kForward).y, (still.rotation * kForward).y);
  EXPECT_TRUE(inView(fast, {0, 0, 0}, kAspect));
}

TEST_F(CameraRigTest, AHeroWalkingSidewaysIsKeptInViewAndTheViewSwingsRoundWithoutSpinning) {
  struct Case {
    const char* what;
    float facingDegrees;  // the hero's own heading while it walks along +x
    float speed;          // m/s
  };
  const Case cases[] = {{"facing the way it walks", 90, 2},
                        {"stepping sideways, facing ahead", 0, 2},
                        {"running sideways", 0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.reset();
    place({0, 0, 0}, 0);
    float last = headingDegrees(step(CameraRig::Mode::OnFoot));
    ASSERT_NEAR(last, 0, 1e-3);
    Vec3 at{0, 0, 0};
    for (int frame = 0; frame < 6 * 60; ++frame) {
      at.x += c.speed * static_cast<float>(kFrame);
      place(at, c.facingDegrees);
      const CameraView v = step(CameraRig::Mode::OnFoot);
      ASSERT_TRUE(seen(v)) << "frame " << frame;
      const float now = headingDegrees(v);
      EXPECT_LT(std::abs(turnDegrees(last, now)), 3) << "frame " << frame;  // no sudden spin
      last = now;
    }
    // Pulled round behind the way it walks, more than halfway, never past it.
    EXPECT_GT(last, 45);
    EXPECT_LT(last, 92);
  }
}

TEST_F(CameraRigTest, AWallBetweenTheBodyAndTheCameraPullsItInAtOnceAndItEasesBackOut) {
  // A wall across the street at z = -4, 6 m tall; the car faces +z from the origin, the camera behind.
  constexpr float wallZ = -4, wallTop = 6;
  bool wallUp = false;
  SceneryRay scenery = [&](Vec3 from, Vec3 to) -> std::optional<float> {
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
  const CameraView v = rig.follow(next, CameraRig::Mode::Driving, settings, 0, {kFrame, kAspect, {}});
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
          rig.follow(body, CameraRig::Mode::Driving, settings, speed, {seconds, kAspect, {}});
      EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z))
          << seconds << " s at " << speed;
      EXPECT_TRUE(seen(v)) << seconds << " s at " << speed;
    }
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
  CameraView pick() { return picker.pick(gathered(level.f.scene()), {kFrame, kAspect, {}}); }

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
