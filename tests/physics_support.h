#pragma once
// Helpers for tests that run the simulated physics world: a fixture with Bullet in place of the overlap
// test, scenery and bodies built in a line, and a component that writes down the events it receives.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/bullet_physics.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "tests/support/fixture.h"

namespace cr::testing {

/// Writes down every trigger and collision event of its object, with the frame it came in.
class EventJournal final : public Component {
  CR_COMPONENT(EventJournal)
 public:
  struct Event {
    std::string what;  // "enter", "leave" or "hit", then a space and the other object's name
    uint64_t frame;
  };
  std::vector<Event> events;
  /// Switches this object off when it receives its first enter (a volume that fires once).
  bool offOnEnter = false;

  void onTriggerEnter(GameObject& other) override {
    note("enter " + other.name());
    if (offOnEnter) gameObject().setActive(false);
  }
  void onTriggerExit(GameObject& other) override { note("leave " + other.name()); }
  void onCollisionEnter(GameObject& other) override { note("hit " + other.name()); }
  static void describe(Declaration<EventJournal>&) {}

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Event& e : events) out.push_back(e.what);
    return out;
  }

 private:
  void note(std::string what) { events.push_back({std::move(what), time().frameCount()}); }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() {
    auto p = std::make_unique<BulletPhysics>();
    physics = p.get();
    f.engine.setPhysics(std::move(p));
  }

  /// A static box whose top face is at `top`, `size` wide in x and z.
  GameObject& ground(float top = 0, float size = 200, const std::string& name = "ground") {
    GameObject& g = f.object(name);
    g.transform().setPosition({0, top - 0.5f, 0});
    g.addComponent<BoxCollider>().size = {size, 1, size};
    return g;
  }

  /// A solid box with no body (a wall, a building).
  GameObject& wall(Vec3 center, Vec3 size, const std::string& name = "wall") {
    GameObject& w = f.object(name);
    w.transform().setPosition(center);
    w.addComponent<BoxCollider>().size = size;
    return w;
  }

  /// A road lane along x at height 0 and `z`, through the points at `xs`.
  GameObject& laneAlongX(float z, std::initializer_list<float> xs, const std::string& name = "Lane") {
    GameObject& lane = f.object(name);
    RoadLane& road = lane.addComponent<RoadLane>();
    for (float x : xs) {
      GameObject& p = f.object("P", &lane);
      p.transform().setPosition({x, 0, z});
      road.points.push_back(&p.transform());
    }
    return lane;
  }

  /// A driven car: a 1,200 kg body with a 1.8 x 1.0 x 4.2 m chassis box and a vehicle controller.
  VehicleController& drivenCar(const std::string& name = "Car") {
    GameObject& c = f.object(name);
    c.addComponent<RigidBody>().mass = 1200;
    BoxCollider& body = c.addComponent<BoxCollider>();
    body.size = {1.8f, 1.0f, 4.2f};
    body.center = {0, 0.9f, 0};
    return c.addComponent<VehicleController>();
  }

  ScriptFixture f;
  BulletPhysics* physics = nullptr;
};

}  // namespace cr::testing
