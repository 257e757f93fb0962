// Traffic around the player: budget, spawn ring, removal, lane keeping, slowing behind what is ahead.

#include <gtest/gtest.h>

#include <map>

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
    double seconds;                 // to drive up and stand (held 10 s by a car, it would go round it)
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
       start + 60 - 3.0f - 2.6f,
       8},
      {"the hero standing on the road",
       {start + 200, 0, 30},
       0,
       {start + 100, 0, 0.5f},
       true,
       start + 100 - 2.65f,
       start + 100 - 2.65f - 2.6f,
       20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->transform().setPosition(c.carAt);
    player->transform().setRotation(angleAxis(c.carYaw, kUp));
    hero.transform().setPosition(c.heroAt);
    walker.setEnabled(c.heroOn);
    f.advance(c.seconds);
    const float x = car->transform().position().x;
    EXPECT_LT(x, c.stopsBefore);
    EXPECT_GT(x, c.stopsAfter);
    const Vec3 was = car->transform().position();
    f.advance(1);
    EXPECT_LT(distance(car->transform().position(), was), 0.02f) << "standing";
  }
  // The player's car turned along the lane 2.5 m beside its line is passed.
  player->transform().setPosition({car->transform().position().x + 30, 0, 2.5f});
  player->transform().setRotation(angleAxis(90, kUp));
  hero.transform().setPosition({0, 0, 50});
  const float before = car->transform().position().x;
  f.advance(5);
  EXPECT_GT(car->transform().position().x, before + 40) << "drives on past it";
}

TEST_F(TrafficTest, ACarStandsShortOfWhereAFastCarIsAboutToCrossItsPathAndNotForOneAlongside) {
  lane(0, 1000, 0, 12);
  makeTraffic(1, 400, 1);
  auto& racer = player->addComponent<VehicleController>();
  player->transform().setPosition({-100, 0, 0});
  f.start();
  for (int i = 0; i < 600 && traffic->cars().empty(); ++i) f.frames(1);
  ASSERT_EQ(traffic->cars().size(), 1u);
  GameObject* car = traffic->cars()[0];
  f.advance(3);  // up to its cruising speed
  const float crossAt = car->transform().position().x + 60;
  // The player's car, flat out along +z, reaches the lane's line at `crossAt` just as the traffic car
  // (12 m/s) would: it is moved there frame by frame, its speed on its controller.
  constexpr float kRacerSpeed = 39;  // metres per second, about 140 km/h
  const float arrives = 60 / 12.0f;
  float z = -kRacerSpeed * arrives;
  player->transform().setRotation(angleAxis(0, kUp));
  racer.setCurrentSpeedKmh(kRacerSpeed * 3.6f);
  float nearestAhead = 1e9f;  // the traffic car's nose to the racer's near side while it crosses
  for (int i = 0; i < static_cast<int>((arrives + 1) * 60); ++i) {
    z += kRacerSpeed / 60;
    player->transform().setPosition({crossAt, 0, z});
    f.frames(1);
    if (std::fabs(z) < 2.1f + 0.9f)
      nearestAhead = std::min(nearestAhead, crossAt - 0.9f - (car->transform().position().x + 2.1f));
  }
  EXPECT_GT(nearestAhead, 1.0f) << "the traffic car stood clear of the racer's path as it crossed";
  // Once it has passed, the traffic car drives on over the crossing.
  racer.setCurrentSpeedKmh(0);
  player->transform().setPosition({crossAt, 0, 300});
  f.advance(6);
  EXPECT_GT(car->transform().position().x, crossAt + 10);

  // Alongside in the next lane, as fast, the racer crosses nothing: the traffic car keeps its speed.
  const float x0 = car->transform().position().x;
  racer.setCurrentSpeedKmh(kRacerSpeed * 3.6f);
  player->transform().setRotation(angleAxis(90, kUp));
  for (int i = 0; i < 60; ++i) {
    player->transform().setPosition({x0 + 5 + kRacerSpeed * i / 60.0f, 0, 8});
    f.frames(1);
  }
  EXPECT_NEAR(car->transform().position().x - x0, 12, 1.0f);
}

TEST_F(TrafficTest, AtABusyCrossingNoTwoCarsWaitOnEachOtherForGood) {
  // Two roads crossing at the origin, a lane each way on each, busy: cars reach the crossing together
  // from every side, again and again. Every car that stands starts again well before it would go round.
  auto road = [&](const char* name, Vec3 from, Vec3 to) {
    GameObject& o = f.object(name);
    auto& l = o.addComponent<RoadLane>();
    l.speed = 11;
    for (int k = 0; k <= 20; ++k) {
      GameObject& p = f.object("p", &o);
      p.transform().setPosition(from + (to - from) * (k / 20.0f));
      l.points.push_back(Ref<Transform>(&p.transform()));
    }
  };
  road("East", {-400, 0, -4}, {400, 0, -4});
  road("West", {400, 0, 4}, {-400, 0, 4});
  road("North", {4, 0, -400}, {4, 0, 400});
  road("South", {-4, 0, 400}, {-4, 0, -400});
  makeTraffic(16, 120, 40);
  f.start();
  std::map<GameObject*, std::pair<Vec3, double>> still;  // where each car stood and since when
  double longest = 0;
  int crossed = 0;
  for (double t = 0; t < 240; t += 1.0 / 60) {
    f.frames(1);
    for (GameObject* car : traffic->cars()) {
      const Vec3 p = car->transform().position();
      auto [it, fresh] = still.try_emplace(car, p, t);
      if (fresh) continue;
      if (distance(it->second.first, p) > 0.05f) {
        if (std::abs(it->second.first.x) > 8 && std::abs(p.x) < 8 && std::abs(p.z) < 8) ++crossed;
        it->second = {p, t};
      }
      longest = std::max(longest, t - it->second.second);
    }
  }
  EXPECT_GT(crossed, 20) << "the crossing is busy";
  EXPECT_LT(longest, 8.0) << "a car stood this long, in seconds";
}

TEST_F(TrafficTest, ACarInThePathOfTheStoppedPlayersCarBacksAwayAndDrivesOnOnceItLeaves) {
  // The player's car stands turned into the crossing, its nose over the lane, aimed at the traffic car
  // that waits for it: each would wait on the other.
  lane(-100, 1000, 0, 12);
  makeTraffic(1, 400, 1);
  player->addComponent<VehicleController>();
  player->transform().setPosition({-300, 0, 50});  // the ring reaches the lane's first 100 m or so
  f.start();
  for (int i = 0; i < 600 && traffic->cars().empty(); ++i) f.frames(1);
  ASSERT_EQ(traffic->cars().size(), 1u);
  GameObject* car = traffic->cars()[0];
  const float start = car->transform().position().x;
  const Vec3 at{start + 40, 0, 1.5f};
  player->transform().setPosition(at);
  player->transform().setRotation(angleAxis(-110, kUp));  // heading mostly towards -x
  auto inFront = [&] {
    // How far ahead of the player's bumper the traffic car is, when any of it is in its path.
    const Vec3 fwd = player->transform().forward(), side{fwd.z, 0, -fwd.x};
    const Vec3 d = car->transform().position() - at;
    const float along = glm::dot(d, fwd), across = std::abs(glm::dot(d, side));
    const float reachAcross = std::abs(side.x) * 2.1f + std::abs(fwd.x) * 0.9f,
                reachAhead = std::abs(fwd.x) * 2.1f + std::abs(side.x) * 0.9f;
    return across < 0.9f + reachAcross && along > 0 ? along - 2.1f - reachAhead : 1e9f;
  };
  float closest = 1e9f;
  for (int i = 0; i < 6 * 60; ++i) {
    f.frames(1);
    closest = std::min(closest, inFront());
  }
  EXPECT_LT(closest, 4.0f) << "it came up in front of the player's car";
  EXPECT_GT(inFront(), 4.0f) << "and backed out of its way";
  EXPECT_LT(car->transform().position().x, at.x - 3) << "still short of it";
  EXPECT_NEAR(car->transform().position().z, 0, 1e-3f) << "on its lane";
  player->transform().setPosition({at.x, 0, 40});  // the player drives on
  f.advance(6);
  EXPECT_GT(car->transform().position().x, at.x + 20) << "it drives on past the crossing";
}

TEST_F(TrafficTest, ACarHeldTenSecondsByACarThatDoesNotMoveGoesRoundItAndBackIntoItsLane) {
  struct Case {
    const char* what;
    bool playersCar;  // the player's own car stands in the lane, else a parked car
  };
  for (const Case& c : {Case{"a parked car", false}, Case{"the player's car standing still", true}}) {
    SCOPED_TRACE(c.what);
    testing::ScriptFixture g;
    auto road = [&](const char* name, float z, float from, float to) {
      GameObject& o = g.object(name);
      auto& l = o.addComponent<RoadLane>();
      l.speed = 12;
      for (int k = 0; k <= 4; ++k) {
        GameObject& p = g.object("p", &o);
        p.transform().setPosition({from + (to - from) * (k / 4.0f), 0, z});
        l.points.push_back(Ref<Transform>(&p.transform()));
      }
    };
    road("Ahead", 0, -400, 400);
    road("Back", 8, 400, -400);  // the road's other half, the other way
    GameObject& parked = g.object("Parked");
    parked.addComponent<VehicleController>();
    parked.transform().setPosition({60, 0, 0});
    parked.transform().setRotation(angleAxis(90, kUp));
    GameObject& centre = c.playersCar ? parked : g.object("Player");
    if (!c.playersCar) centre.transform().setPosition({60, 0, 30});
    auto& t = g.add<TrafficSystem>("Traffic");
    t.player = &centre.transform();
    t.budget = 1;
    t.radius = 100;
    t.minSpawnDistance = 40;
    g.start();
    GameObject* car = nullptr;
    for (int i = 0; i < 60 * 60 && !car; ++i) {
      g.frames(1);
      for (GameObject* o : t.cars())
        if (std::abs(o->transform().position().z) < 1e-3f && o->transform().position().x < 40) car = o;
    }
    ASSERT_NE(car, nullptr);
    // It comes up behind and stands.
    for (int i = 0; i < 20 * 60 && car->transform().position().x < 60 - 4.2f - 3.5f; ++i) g.frames(1);
    const Vec3 stood = car->transform().position();
    g.advance(7);
    EXPECT_LT(car->transform().position().x, 60 - 4.2f - 2.4f);
    EXPECT_LT(car->transform().position().x, stood.x + 1.0f) << "it waits first";
    EXPECT_EQ(car->transform().position().z, 0);
    float widest = 0;
    bool hit = false;
    for (int i = 0; i < 20 * 60 && car->transform().position().x < 100; ++i) {
      g.frames(1);
      const Vec3 p = car->transform().position();
      widest = std::max(widest, p.z);
      hit = hit || (std::abs(p.x - 60) < 4.2f && std::abs(p.z) < 1.8f);
    }
    EXPECT_FALSE(hit) << "it never drives into the car it goes round";
    EXPECT_GT(widest, 2.0f) << "out on the side of the other lane";
    EXPECT_LT(widest, 4.0f) << "and clear of that lane's cars";
    EXPECT_GE(car->transform().position().x, 100) << "past it";
    g.advance(3);
    EXPECT_NEAR(car->transform().position().z, 0, 1e-3f) << "back in its lane";
    EXPECT_NEAR(car->transform().forward().x, 1, 1e-3f);
  }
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
