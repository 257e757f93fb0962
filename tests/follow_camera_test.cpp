// The camera rig that follows the active vehicle or the hero.

#include <gtest/gtest.h>

#include "platform/packages.h"
#include "tests/support/fixture.h"

namespace cr {
namespace {

class FollowCameraTest : public ::testing::Test {
 protected:
  testing::ScriptFixture f;
  FollowCamera& cam = f.add<FollowCamera>("drivocam");
  GameObject& car = f.object("Car");
  GameObject& boss = f.object("Zemrada");

  void SetUp() override {
    cam.targets.push_back(Ref<Transform>(&car.transform()));
    cam.targets.push_back(Ref<Transform>(&boss.transform()));
    cam.follow = 0;  // snap, so one frame shows the place
    car.transform().setPosition({10, 0, 5});
    boss.transform().setPosition({-20, 0, 0});
    boss.transform().setRotation(angleAxis(90, kUp));  // facing +x
  }
};

TEST_F(FollowCameraTest, StandsBehindAndAboveTheFirstActiveTargetLookingAtIt) {
  f.start();
  f.frames(1);
  EXPECT_NEAR(glm::length(cam.transform().position() - Vec3(10, 3.5f, 5 - 8)), 0, 1e-4);
  const Vec3 toTarget = glm::normalize(Vec3(10, 1, 5) - cam.transform().position());
  EXPECT_NEAR(glm::dot(cam.transform().forward(), toTarget), 1, 1e-4);

  car.setActive(false);  // the level's vehicle is the other one
  f.frames(1);
  EXPECT_NEAR(glm::length(cam.transform().position() - Vec3(-28, 3.5f, 0)), 0, 1e-4);
}

TEST_F(FollowCameraTest, WithNoActiveTargetItStaysWhereItIs) {
  car.setActive(false);
  boss.setActive(false);
  cam.transform().setPosition({1, 2, 3});
  f.start();
  f.frames(3);
  EXPECT_EQ(cam.transform().position(), Vec3(1, 2, 3));
}

TEST_F(FollowCameraTest, CatchesUpSmoothlyAndKeepsFollowingWhileTheGameIsPaused) {
  cam.follow = 6;
  cam.transform().setPosition({10, 3.5f, 50});
  f.start();
  f.engine.time().setTimeScale(0);
  f.frames(1);
  const float first = glm::length(cam.transform().position() - Vec3(10, 3.5f, -3));
  EXPECT_GT(first, 1);          // not there at once
  EXPECT_LT(first, 53.0f - 1);  // but on its way
  f.advance(3);
  EXPECT_NEAR(glm::length(cam.transform().position() - Vec3(10, 3.5f, -3)), 0, 1e-3);
}

}  // namespace
}  // namespace cr
