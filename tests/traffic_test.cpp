// Traffic around the player: budget, spawn ring, removal, lane keeping, slowing behind what is ahead.

#include <gtest/gtest.h>

#include "platform/packages.h"
#include "platform/physics.h"
#include "tests/support/fixture.h"

namespace cr {
namespace {

class TrafficTest : public ::testing::Test {
 protected:
  testing::ScriptFixture f;
  TrafficSystem* traffic = nullptr;
  GameObject* player = nullptr;

  /// A straight lane along +x from x = `from` to `to`, at z = `z`, with a point every 50 m.
  RoadLane& lane(float from, float to, float z, float speed = 12) {
    GameObject& o = f.object("Lane" + std::to_string(static_cast<int>(z)));
    auto& l = o.addComponent<RoadLane>();
    l.speed = speed;
    for (float x = from; x <= to + 1e-3f; x += 50) {
      GameObject& p = f.object("p", &o);
      p.transform().setPosition({x, 0, z});
      l.points.push_back(Ref<Transform>(&p.transform()));
    }
    return l;
  }
  void makeTraffic(int budget, float radius, float minSpawn) {
    player = &f.object("Player");
    traffic = &f.add<TrafficSystem>("Traffic");
    traffic->player = &player->transform();
    traffic->budget = budget;
    traffic->radius = radius;
    traffic->minSpawnDistance = minSpawn;
  }
  static float distanceToLane(Vec3 p, float z) { return std::abs(p.z - z) + std::abs(p.y); }
};

TEST_F(TrafficTest, SpawnsUpToItsBudgetInsideTheRingAndNeverMore) {
  lane(-1000, 1000, 0);
  lane(-1000, 1000, 20);
  makeTraffic(6, 150, 40);
  f.start();
  for (int i = 0; i < 600; ++i) {
    f.frames(1);
    ASSERT_LE(traffic->cars().size(), 6u);
  }
  ASSERT_EQ(traffic->cars().size(), 6u);
  for (GameObject* car : traffic->cars()) {
    const float d = distance(car->transform().position(), player->transform().position());
    EXPECT_LE(d, 150.0f);
    EXPECT_EQ(car->tag(), "traffic");
    EXPECT_TRUE(car->getComponent<RigidBody>()->isKinematic);
    // Its solid box stands on the road the lane runs on, not half beneath it.
    const auto* box = car->getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->worldCenter().y - box->worldHalfExtents().y, car->transform().position().y, 1e-3f);
  }
}

TEST_F(TrafficTest, LanesThatComeAndGoDuringPlayAreUsedAndDropped) {
  makeTraffic(4, 150, 40);
  f.start();
  f.frames(30);
  EXPECT_TRUE(traffic->cars().empty());  // no lane yet
  RoadLane& late = lane(-1000, 1000, 30);
  f.frames(120);
  ASSERT_EQ(traffic->cars().size(), 4u);
  for (GameObject* car : traffic->cars()) EXPECT_NEAR(car->transform().position().z, 30, 0.01f);

  f.scene().destroy(late.gameObject());
  f.frames(2);
  EXPECT_TRUE(traffic->cars().empty());  // cars of a lane that is gone are removed, none respawn
  f.frames(60);
  EXPECT_TRUE(traffic->cars().empty());
}

TEST_F(TrafficTest, CarsKeepTheirLaneAndFaceTheWayTheyDrive) {
  lane(-1000, 1000, 0);
  lane(-1000, 1000, 30);
  makeTraffic(8, 200, 10);
  f.start();
  f.advance(5);
  ASSERT_FALSE(traffic->cars().empty());
  for (GameObject* car : traffic->cars()) {
    const Vec3 p = car->transform().position();
    EXPECT_LT(std::min(distanceToLane(p, 0), distanceToLane(p, 30)), 1e-3f) << p.x << " " << p.z;
    EXPECT_NEAR(car->transform().forward().x, 1, 1e-4);  // both lanes run towards +x
  }
}

TEST_F(TrafficTest, CarsBeyondTheRadiusAreRemovedAndNewOnesComeNearThePlayer) {
  lane(-3000, 3000, 0);
  makeTraffic(4, 100, 30);
  f.start();
  f.advance(2);
  const auto before = traffic->cars();
  ASSERT_EQ(before.size(), 4u);
  player->transform().setPosition({2000, 0, 0});
  f.frames(1);  // taken off the road at once, and switched off
  for (GameObject* old : before) EXPECT_FALSE(old->activeSelf());
  f.advance(2);
  ASSERT_EQ(traffic->cars().size(), 4u);
  for (GameObject* car : traffic->cars()) {
    EXPECT_TRUE(car->activeSelf());
    EXPECT_LE(distance(car->transform().position(), {2000, 0, 0}), 100.0f);
  }
  // The new ones are the old ones, reused: traffic coming and going leaves the scene's structure alone.
  for (GameObject* car : traffic->cars())
    EXPECT_NE(std::find(before.begin(), before.end(), car), before.end());
}

TEST_F(TrafficTest, ACarSlowsBehindThePlayerStandingInItsLaneAndStopsShortOfIt) {
  lane(0, 1000, 0, 15);
  makeTraffic(1, 150, 1);
  player->transform().setPosition({-100, 0, 0});  // the ring reaches only the lane's first 50 m
  f.start();
  for (int i = 0; i < 600 && traffic->cars().empty(); ++i) f.frames(1);
  ASSERT_EQ(traffic->cars().size(), 1u);
  GameObject* car = traffic->cars()[0];
  ASSERT_LE(car->transform().position().x, 51.0f);
  player->transform().setPosition({150, 0, 0});  // now standing in the lane ahead of it
  f.advance(40);
  const float x = car->transform().position().x;
  EXPECT_LT(x, 150 - 4.2f);         // never into the player
  EXPECT_GT(x, 150 - 4.2f - 3.0f);  // but up close behind
  const Vec3 was = car->transform().position();
  f.advance(1);
  EXPECT_EQ(car->transform().position(), was);   // standing still
  player->transform().setPosition({150, 0, 8});  // steps out of the lane
  f.advance(3);
  EXPECT_GT(car->transform().position().x, x + 5);
}

TEST_F(TrafficTest, ACarStopsForAnyPartOfThePlayersCarInItsPathAndForTheHeroOnTheRoad) {
  lane(0, 1000, 0, 15);
  makeTraffic(1, 400, 1);
  player->addComponent<VehicleController>();
  player->transform().setPosition({-100, 0, 0});  // the ring reaches only the lane's first 300 m
  GameObject& hero = f.object("Hero");
  CharacterController& walker = hero.addComponent<CharacterController>();
  hero.transform().setPosition({0, 0, 50});  // off the road
  f.start();
  for (int i = 0; i < 600 && traffic->cars().empty(); ++i) f.frames(1);
  ASSERT_EQ(traffic->cars().size(), 1u);
  GameObject* car = traffic->cars()[0];
  ASSERT_LE(car->transform().position().x, 301.0f);
  struct Case {
    const char* what;
    Vec3 carAt;
    float carYaw;  // degrees from +z towards +x
    Vec3 heroAt;
    bool heroOn;
    float stopsBefore, stopsAfter;  // where the traffic car's centre comes to rest, x
  };
  const float start = car->transform().position().x;
  const Case cases[] = {
      // Its centre 2.5 m beside the lane's line, turned across it: its nose is in the path.
      {"the player's car across the lane",
       {start + 60, 0, 2.5f},
       0,
       {0, 0, 50},
       true,
       start + 60 - 3.0f,
       start + 60 - 3.0f - 2.6f},
      {"the hero standing on the road",
       {start + 200, 0, 30},
       0,
       {start + 100, 0, 0.5f},
       true,
       start + 100 - 2.4f,
       start + 100 - 2.4f - 2.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->transform().setPosition(c.carAt);
    player->transform().setRotation(angleAxis(c.carYaw, kUp));
    hero.transform().setPosition(c.heroAt);
    walker.setEnabled(c.heroOn);
    f.advance(20);
    const float x = car->transform().position().x;
    EXPECT_LT(x, c.stopsBefore);
    EXPECT_GT(x, c.stopsAfter);
    const Vec3 was = car->transform().position();
    f.advance(1);
    EXPECT_EQ(car->transform().position(), was) << "standing";
  }
  // The player's car turned along the lane 2.5 m beside its line is passed.
  player->transform().setPosition({car->transform().position().x + 30, 0, 2.5f});
  player->transform().setRotation(angleAxis(90, kUp));
  hero.transform().setPosition({0, 0, 50});
  const float before = car->transform().position().x;
  f.advance(5);
  EXPECT_GT(car->transform().position().x, before + 40) << "drives on past it";
}

TEST_F(TrafficTest, WithoutAPlayerNothingSpawnsOrMoves) {
  lane(-1000, 1000, 0);
  makeTraffic(5, 150, 10);
  traffic->player = nullptr;
  f.start();
  f.advance(2);
  EXPECT_TRUE(traffic->cars().empty());
  EXPECT_TRUE(f.errors().empty());
}

TEST_F(TrafficTest, TimeScaleZeroHoldsTraffic) {
  lane(-1000, 1000, 0);
  makeTraffic(3, 300, 10);
  f.start();
  f.advance(1);
  ASSERT_FALSE(traffic->cars().empty());
  std::vector<Vec3> was;
  for (GameObject* c : traffic->cars()) was.push_back(c->transform().position());
  f.engine.time().setTimeScale(0);
  f.advance(2);
  for (size_t i = 0; i < was.size(); ++i) EXPECT_EQ(traffic->cars()[i]->transform().position(), was[i]);
}

}  // namespace
}  // namespace cr
