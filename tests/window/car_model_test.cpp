// Car models: standing on their wheels where the physics puts them, sized to their colliders, wheels
// rolling with the car's motion and steering with the front axle, lights that answer braking and night.

#include "app/window/look/car_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <set>

#include "engine/vehicle_model.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "tests/physics_support.h"

namespace cr::testing {
namespace {

using look::CarLooks;
using look::CarMarks;
using look::CarShape;
using look::LookFrame;
using look::Part;
using look::Parts;
using look::Shape;

struct Bounds {
  Vec3 lo{std::numeric_limits<float>::max()};
  Vec3 hi{std::numeric_limits<float>::lowest()};
  void add(Vec3 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  Vec3 size() const { return hi - lo; }
};

/// Adds the points of a part's surface (a box's corners, a cylinder's two rims finely sampled), taken
/// through `to` (world -> the frame to measure in).
void addPart(Bounds& b, const Part& p, const glm::mat4& to) {
  const glm::mat4 m = to * p.transform;
  auto put = [&](Vec3 q) { b.add(Vec3(m * glm::vec4(q, 1))); };
  if (p.shape == Shape::Cylinder) {
    for (float y : {-1.0f, 1.0f})
      for (int i = 0; i < 720; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 720;
        put({0.5f * std::cos(a), y, 0.5f * std::sin(a)});
      }
  } else {
    for (float x : {-0.5f, 0.5f})
      for (float y : {-0.5f, 0.5f})
        for (float z : {-0.5f, 0.5f}) put({x, y, z});
  }
}

Bounds boundsOf(const Parts& parts, const std::vector<size_t>& which, const glm::mat4& to) {
  Bounds b;
  for (size_t i : which) addPart(b, parts[i], to);
  return b;
}

std::vector<size_t> all(const Parts& parts) {
  std::vector<size_t> out;
  for (size_t i = 0; i < parts.size(); ++i) out.push_back(i);
  return out;
}

glm::mat4 worldOf(const GameObject& o) {
  const Transform& t = o.transform();
  return glm::scale(glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()),
                    t.localScale());
}

/// The lowest point of the car's four tyres, in world y.
float lowestTyre(const Parts& parts, const CarMarks& mk) {
  Bounds b;
  for (size_t i : mk.tyres) addPart(b, parts[i], glm::mat4(1.0f));
  return b.lo.y;
}

/// A wheel's axle direction in the car's own frame.
Vec3 axleOf(const Parts& parts, size_t tyre, const glm::mat4& toCar) {
  return glm::normalize(Vec3(toCar * parts[tyre].transform * glm::vec4(0, 1, 0, 0)));
}

/// The spoke's turn about the axle in the car's own frame, radians.
float spokeAngle(const Parts& parts, size_t spoke, const glm::mat4& toCar) {
  const Vec3 up = Vec3(toCar * parts[spoke].transform * glm::vec4(0, 1, 0, 0));
  return std::atan2(up.z, up.y);
}

float brightness(const Part& p) { return p.emission.x + p.emission.y + p.emission.z; }

float angleBetween(float a, float b) {
  float d = std::fmod(a - b, 6.2831853f);
  if (d > 3.14159265f) d -= 6.2831853f;
  if (d < -3.14159265f) d += 6.2831853f;
  return d;
}

// ---- where the cars of each kind stand in play, and their size ----

enum class Stands { OnSuspension, OnCollider, OnLane };

struct Kind {
  const char* model;
  Stands stands;
};

class CarsInPlay : public PhysicsFixture {
 protected:
  /// A car as the shipped scene makes it: a 2 x 1.5 x 4.5 box, 1200 kg, driven when it has a controller.
  GameObject& sceneCar(const std::string& name, const char* model, bool driven, float mass) {
    GameObject& c = f.object(name);
    c.transform().setPosition({0, 0.5f, 0});
    c.addComponent<Renderer>().model = model;
    c.addComponent<BoxCollider>().size = {2, 1.5f, 4.5f};
    c.addComponent<RigidBody>().mass = mass;
    if (driven) c.addComponent<VehicleController>().maxSpeedKmh = 140;
    return c;
  }
  /// Traffic on a lane along +x at the road's level, around a player 60 m away.
  TrafficSystem& traffic(int budget) {
    GameObject& lane = f.object("Lane");
    auto& l = lane.addComponent<RoadLane>();
    for (float x = -200; x <= 200; x += 50) {
      GameObject& p = f.object("p", &lane);
      p.transform().setPosition({x, 0, 0});
      l.points.push_back(Ref<Transform>(&p.transform()));
    }
    GameObject& player = f.object("Player");
    player.transform().setPosition({0, 0, 60});
    auto& t = f.add<TrafficSystem>("Traffic");
    t.player = &player.transform();
    t.budget = budget;
    t.radius = 150;
    t.minSpawnDistance = 0;
    return t;
  }

  /// Checks a settled car's model: tyres on `groundY` within 2 cm, bounds within 10% of its collider.
  void checkStanding(const GameObject& car, Stands stands, float groundY) {
    Parts parts;
    CarMarks mk;
    ASSERT_TRUE(looks.append(*car.getComponent<Renderer>(), worldOf(car), {}, parts, &mk));
    EXPECT_NEAR(lowestTyre(parts, mk), groundY, 0.02f);
    const BoxCollider& box = *car.getComponent<BoxCollider>();
    const glm::mat4 toCar = glm::inverse(worldOf(car));
    // Driven cars hang their wheels below the collider, as the suspension does: their body fills it.
    // Every other car is its collider's size wheels and all.
    const Bounds whole = boundsOf(parts, all(parts), toCar);
    const Bounds body = boundsOf(parts, mk.body, toCar);
    const Bounds& sized = stands == Stands::OnSuspension ? body : whole;
    for (int axis : {0, 2}) EXPECT_NEAR(whole.size()[axis] / box.size[axis], 1, 0.1f) << "axis " << axis;
    EXPECT_NEAR(sized.size().y / box.size.y, 1, 0.1f);
    if (stands == Stands::OnLane) {  // it stands on the road at its lane point, its top a car's height up
      EXPECT_NEAR(whole.lo.y, 0, 0.02f);
      EXPECT_NEAR(whole.hi.y, box.size.y, 0.1f * box.size.y);
    } else {
      EXPECT_NEAR(sized.hi.y, box.center.y + box.size.y / 2, 0.1f * box.size.y);
    }
    EXPECT_NEAR(whole.lo.x + whole.hi.x, 2 * box.center.x, 0.05f);
    EXPECT_NEAR(whole.lo.z + whole.hi.z, 2 * box.center.z, 0.05f);
  }

  CarLooks looks;
};

TEST_F(CarsInPlay, EveryKindStandsOnItsWheelsWhereItRestsInPlayAndFillsItsCollider) {
  ground(0, 400);
  const Kind kinds[] = {{"car:gang", Stands::OnSuspension},
                        {"car:boss", Stands::OnSuspension},
                        {"car:chase", Stands::OnSuspension},
                        {"car:police", Stands::OnCollider}};
  std::vector<GameObject*> cars;
  float x = -30;
  for (const Kind& k : kinds) {
    const bool driven = k.stands == Stands::OnSuspension;
    GameObject& c = sceneCar(k.model + 4, k.model, driven, driven ? 1200 : 1400);
    c.transform().setPosition({x, 0.5f, 0});
    x += 10;
    cars.push_back(&c);
  }
  f.start();
  f.frames(150);  // dropped from the scene's height, settled on suspension or collider
  for (size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(kinds[i].model);
    const GameObject& c = *cars[i];
    if (kinds[i].stands == Stands::OnSuspension) {
      ASSERT_EQ(physics->vehicleOf(c)->wheelsOnGround(), 4);
      // The model's ride height is the one the suspension settles at.
      const float bottom = c.transform().position().y - 0.75f;
      EXPECT_NEAR(bottom, CarLooks::driveRideHeight(1.5f), 0.02f);
    } else {
      EXPECT_NEAR(c.transform().position().y, 0.75f, 0.02f);  // on its collider's bottom
    }
    checkStanding(c, kinds[i].stands, 0);
  }
}

TEST_F(CarsInPlay, TrafficComesInSeveralBodiesAndPaintsEachOnTheRoadAtItsLane) {
  ground(0, 400);
  TrafficSystem& t = traffic(10);
  f.start();
  f.frames(30);
  ASSERT_EQ(t.cars().size(), 10u);
  std::set<CarShape> shapes;
  std::set<std::tuple<float, float, float>> paints;
  for (GameObject* car : t.cars()) {
    SCOPED_TRACE(car->name());
    checkStanding(*car, Stands::OnLane, 0);
    Parts parts;
    CarMarks mk;
    looks.append(*car->getComponent<Renderer>(), worldOf(*car), {}, parts, &mk);
    shapes.insert(mk.shape);
    const Color paint = car->getComponent<Renderer>()->material->mainColor;
    paints.insert({paint.r, paint.g, paint.b});
    if (mk.shape == CarShape::Taxi) {  // taxis are yellow
      EXPECT_GT(paint.r, 0.8f);
      EXPECT_GT(paint.g, 0.6f);
      EXPECT_LT(paint.b, 0.3f);
    }
  }
  EXPECT_EQ(shapes.size(), 5u);
  EXPECT_GE(paints.size(), 5u);
}

// ---- wheels and lights, frame by frame ----

class CarMotion : public ::testing::Test {
 protected:
  GameObject& car(const char* model, bool controller) {
    GameObject& c = f.object(model + 4 + std::string(controller ? "Driven" : "Kinematic"));
    c.addComponent<Renderer>().model = model;
    c.addComponent<BoxCollider>().size = {2, 1.5f, 4.5f};
    auto& body = c.addComponent<RigidBody>();
    body.isKinematic = !controller;
    if (controller) c.addComponent<VehicleController>();
    return c;
  }
  /// Draws `c` once and returns its parts.
  Parts draw(const GameObject& c, LookFrame frame = {}) {
    Parts parts;
    EXPECT_TRUE(looks.append(*c.getComponent<Renderer>(), worldOf(c), frame, parts, &marks));
    return parts;
  }
  /// Moves `c` `metres` along its forward axis and turns it `degrees` about y over `frames` frames of
  /// 1/60 s, drawing every frame.
  Parts drive(GameObject& c, float metres, float degrees, int frames, LookFrame frame = {}) {
    frame.dt = 1.0f / 60;
    Parts parts;
    for (int i = 0; i < frames; ++i) {
      Transform& t = c.transform();
      t.setRotation(glm::angleAxis(glm::radians(degrees / frames), kUp) * t.rotation());
      t.setPosition(t.position() + t.forward() * (metres / frames));
      frame.time += frame.dt;
      parts = draw(c, frame);
    }
    return parts;
  }

  ScriptFixture f;
  CarLooks looks;
  CarMarks marks;
};

TEST_F(CarMotion, FrontWheelsSteerWithTheWheelOrTheTurnAndRearWheelsNever) {
  struct Case {
    const char* how;
    bool controller;
    float steering;     // controller's wheel
    float turnDegrees;  // the kinematic car's turn over the drive
    float side;         // +1: front wheels point toward +x (right), -1 left, 0 straight
  };
  const Case cases[] = {
      {"wheel right", true, 1, 0, 1},      {"wheel left", true, -0.5f, 0, -1},
      {"wheel centred", true, 0, 0, 0},    {"turning right", false, 0, 45, 1},
      {"turning left", false, 0, -45, -1}, {"straight on", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    GameObject& o = car("car:traffic", c.controller);
    if (c.controller) o.getComponent<VehicleController>()->steering = c.steering;
    const Parts parts = drive(o, 8, c.turnDegrees, 60);
    const glm::mat4 toCar = glm::inverse(worldOf(o));
    for (int w = 0; w < 4; ++w) {
      const Vec3 axle = axleOf(parts, marks.tyres[w], toCar);
      EXPECT_NEAR(axle.y, 0, 1e-4f);
      // An axle along x points straight on; turned toward +x, its z becomes negative (x toward -z).
      const float toward = glm::degrees(std::atan2(-axle.z, std::abs(axle.x))) * (axle.x < 0 ? -1.0f : 1.0f);
      if (w >= 2 || c.side == 0) {
        EXPECT_NEAR(toward, 0, 0.5f) << "wheel " << w;
      } else {
        EXPECT_GT(c.side * toward, 5.0f) << "wheel " << w;
        EXPECT_LT(c.side * toward, 40.0f) << "wheel " << w;
      }
    }
    o.setActive(false);
  }
}

TEST_F(CarMotion, WheelsRollByTheDistanceDrivenForwardOrBackAndStandStillWhenTheCarDoes) {
  struct Case {
    const char* how;
    float metres;  // over 30 frames
  };
  for (const Case c : {Case{"forward", 1.0f}, Case{"back", -0.6f}, Case{"stopped", 0}}) {
    SCOPED_TRACE(c.how);
    for (const char* model : {"car:gang", "car:traffic"}) {
      SCOPED_TRACE(model);
      GameObject& o = car(model, std::string(model) == "car:gang");
      Parts parts = drive(o, 0, 0, 2);
      const glm::mat4 toCar0 = glm::inverse(worldOf(o));
      const float before = spokeAngle(parts, marks.spokes[0], toCar0);
      const float radius = (boundsOf(parts, {marks.tyres[0]}, toCar0).size().y) / 2;
      parts = drive(o, c.metres, 0, 30);
      const glm::mat4 toCar = glm::inverse(worldOf(o));
      for (int w = 0; w < 4; ++w) {
        const float turned = angleBetween(spokeAngle(parts, marks.spokes[w], toCar), before);
        // Rolling without slip: the turn is the distance over the radius, forward turning the top ahead.
        EXPECT_NEAR(turned, c.metres / radius, 0.01f) << "wheel " << w;
      }
      o.setActive(false);
    }
  }
}

TEST_F(CarMotion, AFrameWithAPositionThatIsNotANumberLeavesTheWheelsTurningAfterwards) {
  GameObject& o = car("car:traffic", false);
  drive(o, 2, 0, 10);
  const Vec3 good = o.transform().position();
  o.transform().setPosition({std::nanf(""), 0, 0});
  draw(o, {0.5, 1.0f / 60, 0});
  o.transform().setPosition(good);
  Parts parts = drive(o, 0, 0, 2);
  const glm::mat4 toCar = glm::inverse(worldOf(o));
  const float before = spokeAngle(parts, marks.spokes[0], toCar);
  ASSERT_TRUE(std::isfinite(before));
  parts = drive(o, 0.5f, 0, 10);
  const float turned = angleBetween(spokeAngle(parts, marks.spokes[0], glm::inverse(worldOf(o))), before);
  EXPECT_NEAR(turned, 0.5f / ((boundsOf(parts, {marks.tyres[0]}, toCar).size().y) / 2), 0.01f);
}

TEST_F(CarMotion, ASecondDrawInTheSameFrameCountsNoMotion) {
  // A renderer drawing each car twice a frame (a shadow pass, say) sees the same car as one drawing it once.
  GameObject& o = car("car:traffic", false);
  Parts parts = drive(o, 0, 0, 2);
  const float radius = (boundsOf(parts, {marks.tyres[0]}, glm::inverse(worldOf(o))).size().y) / 2;
  const float before = spokeAngle(parts, marks.spokes[0], glm::inverse(worldOf(o)));
  float cruising = 0;
  LookFrame frame;
  frame.dt = 1.0f / 60;
  for (int i = 0; i < 60; ++i) {  // 3 m at 3 m/s
    o.transform().setPosition(o.transform().position() + o.transform().forward() * 0.05f);
    frame.time += frame.dt;
    draw(o, frame);
    parts = draw(o, frame);
    cruising = brightness(parts[marks.tailLights[0]]);
  }
  const float turned = angleBetween(spokeAngle(parts, marks.spokes[0], glm::inverse(worldOf(o))), before);
  EXPECT_NEAR(turned, std::fmod(3.0f / radius + 3.14159265f, 6.2831853f) - 3.14159265f, 0.01f);
  const float braking = brightness(drive(o, 0.02f, 0, 10)[marks.tailLights[0]]);
  EXPECT_GT(braking, cruising * 2) << "steady when drawn twice, bright when it slows";
}

TEST_F(CarMotion, TailLightsBrightenWhenBrakingOrSlowingAndHeadlightsLightAtNight) {
  auto lit = [&](const Parts& parts, const std::vector<size_t>& which) {
    float least = std::numeric_limits<float>::max();
    for (size_t i : which) least = std::min(least, brightness(parts[i]));
    return least;
  };
  GameObject& driven = car("car:gang", true);
  auto& pedals = *driven.getComponent<VehicleController>();
  LookFrame day, night;
  night.night = 1;
  for (const LookFrame& when : {day, night}) {
    SCOPED_TRACE(when.night > 0 ? "night" : "day");
    pedals.brake = 0;
    const float cruising = lit(draw(driven, when), marks.tailLights);
    pedals.brake = 1;
    const float braking = lit(draw(driven, when), marks.tailLights);
    EXPECT_GT(braking, cruising * 2);
  }
  pedals.brake = 0;
  EXPECT_EQ(lit(draw(driven, day), marks.headLights), 0);
  EXPECT_GT(lit(draw(driven, night), marks.headLights), 0.5f);
  EXPECT_GT(lit(draw(driven, night), marks.tailLights), lit(draw(driven, day), marks.tailLights));

  // Traffic has no pedals: its tail lights follow its speed.
  GameObject& traffic = car("car:traffic", false);
  const float steady = lit(drive(traffic, 6, 0, 30), marks.tailLights);  // 12 m/s
  const float slowing = lit(drive(traffic, 0.5f, 0, 15), marks.tailLights);
  EXPECT_GT(slowing, steady * 2);
  const float stopped = lit(drive(traffic, 0, 0, 60), marks.tailLights);
  EXPECT_LT(stopped, slowing / 2);
}

TEST_F(CarMotion, ThePoliceLightBarFlashesRedAndBlueInTurn) {
  GameObject& police = car("car:police", false);
  ASSERT_TRUE(draw(police).size() > 0);
  ASSERT_EQ(marks.beacons.size(), 2u);
  std::set<int> lit;
  for (int step = 0; step < 8; ++step) {
    LookFrame frame;
    frame.time = 0.05 + step * 0.1;
    const Parts parts = draw(police, frame);
    const float red = brightness(parts[marks.beacons[0]]), blue = brightness(parts[marks.beacons[1]]);
    EXPECT_NE(red > 1, blue > 1) << "one lamp at a time, at " << frame.time << " s";
    lit.insert(red > blue ? 0 : 1);
  }
  EXPECT_EQ(lit.size(), 2u);
}

}  // namespace
}  // namespace cr::testing
