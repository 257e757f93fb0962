// The pursuit driver on the real physics: it goes round a building along the lanes to a car that stands
// behind it, backs out when it starts with its nose against the wall, never touches the building, waits
// out its start delay, falls behind a car driven away flat out and catches one driven at 75 km/h.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/packages.h"
#include "tests/physics_support.h"

namespace cr::testing {
namespace {

// The police car's settings in the shipped scene.
constexpr float kCruiseKmh = 95, kMaxKmh = 105, kMaxThrottle = 0.7f;

class Pursuit : public PhysicsFixture {
 protected:
  /// A lane through `points` (world metres, at road level).
  void lane(const std::string& name, std::initializer_list<Vec3> points) {
    GameObject& o = f.object(name);
    RoadLane& road = o.addComponent<RoadLane>();
    for (Vec3 p : points) {
      GameObject& at = f.object("P", &o);
      at.transform().setPosition(p);
      road.points.push_back(&at.transform());
    }
  }
  /// A driven car at `at`, heading `yaw` degrees from +z towards +x.
  VehicleController& car(const std::string& name, Vec3 at, float yaw) {
    VehicleController& c = drivenCar(name);
    c.transform().setPosition(at);
    c.transform().setRotation(angleAxis(yaw, kUp));
    return c;
  }
  PursuitDriver& police(Vec3 at, float yaw, VehicleController& quarry) {
    VehicleController& c = car("Police", at, yaw);
    c.maxSpeedKmh = kMaxKmh;
    PursuitDriver& d = c.gameObject().addComponent<PursuitDriver>();
    d.target = &quarry.transform();
    d.cruiseKmh = kCruiseKmh;
    d.maxThrottle = kMaxThrottle;
    return d;
  }
  static bool hit(const EventJournal& j, const std::string& what) {
    const auto names = j.names();
    return std::find(names.begin(), names.end(), what) != names.end();
  }
};

/// Where the police car starts.
struct Start {
  const char* what;
  Vec3 at;
  float yaw;            // degrees from +z towards +x
  bool clearOfTheWall;  // whether it can keep off the building from the start
};
void PrintTo(const Start& s, std::ostream* out) { *out << s.what; }

// A block of 44 x 44 m between x, z = 8 and 52, with a road all round it at x, z = 0 and 60 (a lane
// each way, 4 m either side of the middle); the quarry stands on the far side from the police car.
class PursuitRoundABlock : public Pursuit, public ::testing::WithParamInterface<Start> {
 protected:
  PursuitRoundABlock() {
    ground(0, 300);
    GameObject& b = wall({30, 6, 30}, {44, 12, 44}, "Building");
    building = &b.addComponent<EventJournal>();
    for (float c : {0.0f, 60.0f}) {
      lane("AlongX" + std::to_string(c) + "E",
           {{-40, 0, c - 4}, {0, 0, c - 4}, {60, 0, c - 4}, {100, 0, c - 4}});
      lane("AlongX" + std::to_string(c) + "W",
           {{100, 0, c + 4}, {60, 0, c + 4}, {0, 0, c + 4}, {-40, 0, c + 4}});
      lane("AlongZ" + std::to_string(c) + "N",
           {{c + 4, 0, -40}, {c + 4, 0, 0}, {c + 4, 0, 60}, {c + 4, 0, 100}});
      lane("AlongZ" + std::to_string(c) + "S",
           {{c - 4, 0, 100}, {c - 4, 0, 60}, {c - 4, 0, 0}, {c - 4, 0, -40}});
    }
  }
  EventJournal* building = nullptr;
};

TEST_P(PursuitRoundABlock, ItDrivesRoundTheBuildingToAStandingCarWithoutTouchingIt) {
  VehicleController& quarry = car("Quarry", {30, 0.6f, 62}, 90);
  quarry.brake = 1;
  auto& seen = quarry.gameObject().addComponent<EventJournal>();
  PursuitDriver& d = police(GetParam().at, GetParam().yaw, quarry);
  f.start();
  const Transform& p = d.transform();
  const Vec3 start = p.position();
  f.advance(d.startDelay - 0.2);
  EXPECT_LT(std::hypot(p.position().x - start.x, p.position().z - start.z), 0.1f)
      << "it waits out its start delay";
  double caught = -1;
  bool inside = false;
  for (double t = 0; t < 30 && caught < 0; t += 1.0 / 60) {
    f.frames(1);
    const Vec3 at = p.position();
    inside = inside || (at.x > 8 && at.x < 52 && at.z > 8 && at.z < 52);
    if (hit(seen, "hit Police")) caught = t;
  }
  EXPECT_GE(caught, 0) << "not caught in 30 s; it stopped at " << p.position().x << ", " << p.position().z;
  EXPECT_FALSE(inside) << "it went into the building's box";
  if (GetParam().clearOfTheWall) {
    EXPECT_TRUE(building->events.empty()) << "it touched the building";
  }
}

// On the road south of the block, and with its nose a metre from the building's south wall (it must
// back out first).
INSTANTIATE_TEST_SUITE_P(Starts, PursuitRoundABlock,
                         ::testing::Values(Start{"OnTheRoadHeadingAway", {30, 0.6f, -2}, 90, true},
                                           Start{"NoseAgainstTheWall", {30, 0.6f, 4.6f}, 0, false}),
                         [](const ::testing::TestParamInfo<Start>& i) { return std::string(i.param.what); });

/// The quarry on the straight road: how fast its driver lets it go, and whether it gets away.
struct Run {
  const char* what;
  float kmh;  // the quarry's top speed
  bool escapes;
};
void PrintTo(const Run& r, std::ostream* out) { *out << r.what; }

// A straight road 1 km long on a ground of tiles; the quarry sets off at full throttle 20 m ahead of the
// police car, up to its top speed.
class PursuitOnAStraightRoad : public Pursuit, public ::testing::WithParamInterface<Run> {};

TEST_P(PursuitOnAStraightRoad, AFlatOutCarGetsAwayAndACarefulOneIsCaught) {
  for (int tile = 0; tile < 6; ++tile) {
    GameObject& g = f.object("Tile" + std::to_string(tile));
    g.transform().setPosition({-100 + tile * 200.0f, -0.5f, 0});
    g.addComponent<BoxCollider>().size = {200, 1, 200};
  }
  lane("East", {{-100, 0, -4}, {900, 0, -4}});
  lane("West", {{900, 0, 4}, {-100, 0, 4}});
  VehicleController& quarry = car("Quarry", {20, 0.6f, 0}, 90);
  quarry.maxSpeedKmh = GetParam().kmh;
  auto& seen = quarry.gameObject().addComponent<EventJournal>();
  PursuitDriver& d = police({0, 0.6f, 0}, 90, quarry);
  f.start();
  quarry.throttle = 1;
  double escaped = -1, caught = -1;
  for (double t = 0; t < 40 && escaped < 0 && caught < 0; t += 1.0 / 60) {
    f.frames(1);
    if (distance(d.transform().position(), quarry.transform().position()) > 150) escaped = t;
    if (hit(seen, "hit Police")) caught = t;
  }
  if (GetParam().escapes) {
    EXPECT_GE(escaped, 0) << "still within 150 m after 40 s";
    EXPECT_GT(escaped, 10) << "an escape takes a while";
    EXPECT_LT(caught, 0) << "caught after " << caught << " s";
    EXPECT_TRUE(d.seesTarget()) << "on an open road it drives straight at the car";
    EXPECT_GT(d.gameObject().getComponent<VehicleController>()->currentSpeedKmh(), 80)
        << "it chases flat out";
  } else {
    EXPECT_GE(caught, 0) << (escaped >= 0 ? "escaped" : "neither caught nor escaped in 40 s");
  }
}

// The player's chase car flat out (140 km/h) and the same car driven at 75 km/h.
INSTANTIATE_TEST_SUITE_P(Quarries, PursuitOnAStraightRoad,
                         ::testing::Values(Run{"FlatOut", 140, true}, Run{"Careful", 75, false}),
                         [](const ::testing::TestParamInfo<Run>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace cr::testing
