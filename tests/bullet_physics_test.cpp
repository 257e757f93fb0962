// The simulated physics world: falling and resting bodies, drag, kinematic bodies, teleports, trigger
// volumes and collision events at the fixed step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/packages.h"
#include "platform/scene.h"
#include "tests/physics_support.h"

namespace cr::testing {
namespace {

constexpr float kG = 9.81f;
constexpr float kStep = 1.0f / 60;

class BulletWorld : public PhysicsFixture {
 protected:
  GameObject& crate(Vec3 at, const std::string& name = "crate", float mass = 1) {
    GameObject& c = f.object(name);
    c.transform().setPosition(at);
    c.addComponent<RigidBody>().mass = mass;
    c.addComponent<BoxCollider>();
    return c;
  }
  /// A trigger box with a journal.
  EventJournal& volume(Vec3 at, Vec3 size, const std::string& name) {
    GameObject& v = f.object(name);
    v.transform().setPosition(at);
    BoxCollider& b = v.addComponent<BoxCollider>();
    b.size = size;
    b.isTrigger = true;
    return v.addComponent<EventJournal>();
  }
};

TEST_F(BulletWorld, BodyFallsUnderGravityOntoAGroundBoxAndRestsOnIt) {
  ground();
  GameObject& c = crate({0, 3, 0});
  RigidBody& rb = *c.getComponent<RigidBody>();
  f.start();

  f.frames(30);  // half a second of free fall
  EXPECT_NEAR(c.transform().position().y, 3 - 0.5f * kG * 0.25f, 0.06f);
  EXPECT_NEAR(rb.velocity.y, -kG * 0.5f, 0.05f);  // velocity is read back from the simulation
  EXPECT_NEAR(rb.velocity.x, 0, 1e-4f);

  f.frames(150);
  EXPECT_NEAR(c.transform().position().y, 0.5f, 0.02f);  // the box's half height above the ground
  EXPECT_NEAR(c.transform().position().x, 0, 0.01f);
  EXPECT_LT(glm::length(rb.velocity), 0.05f);
  const float rested = c.transform().position().y;
  f.frames(60);
  EXPECT_NEAR(c.transform().position().y, rested, 0.005f);
}

TEST_F(BulletWorld, DragSlowsABodyAsLinearDamping) {
  // Drag d takes v to v / (1 + d·dt) each step; with no drag the body keeps its speed.
  const float drags[] = {0, 0.05f, 1, 5, 1000};
  std::vector<RigidBody*> bodies;
  for (size_t i = 0; i < std::size(drags); ++i) {
    GameObject& b = f.object("body " + std::to_string(i));
    b.transform().setPosition({0, 0, 5.0f * static_cast<float>(i)});
    b.addComponent<SphereCollider>();
    RigidBody& rb = b.addComponent<RigidBody>();
    rb.useGravity = false;
    rb.drag = drags[i];
    rb.velocity = {10, 0, 0};
    bodies.push_back(&rb);
  }
  f.start();
  f.frames(60);
  for (size_t i = 0; i < std::size(drags); ++i) {
    SCOPED_TRACE("drag " + std::to_string(drags[i]));
    const float expected = 10 * std::pow(1 / (1 + drags[i] * kStep), 60.0f);
    EXPECT_NEAR(bodies[i]->velocity.x, expected, expected * 0.02f + 1e-3f);
    EXPECT_NEAR(bodies[i]->velocity.y, 0, 1e-4f);  // no gravity: it does not sink
  }
  EXPECT_NEAR(bodies[0]->transform().position().x, 10, 0.01f);
  EXPECT_LT(bodies[4]->transform().position().x, 0.02f);  // drag 1000 stops it in its first step

  // Drag set in flight takes effect from the next step.
  bodies[0]->drag = 1000;
  f.frames(1);
  EXPECT_LT(bodies[0]->velocity.x, 10.0f / 17);
}

TEST_F(BulletWorld, KinematicBodyHoldsItsPlaceUntilMadeDynamicAgain) {
  ground();
  GameObject& c = crate({0, 5, 0});
  RigidBody& rb = *c.getComponent<RigidBody>();
  rb.isKinematic = true;
  f.start();
  f.frames(60);
  EXPECT_FLOAT_EQ(c.transform().position().y, 5);

  rb.isKinematic = false;
  f.frames(20);
  const float falling = c.transform().position().y;
  EXPECT_LT(falling, 4.5f);
  EXPECT_LT(rb.velocity.y, -2);

  rb.isKinematic = true;  // caught in mid-air
  f.frames(30);
  EXPECT_NEAR(c.transform().position().y, falling, 0.2f);
  const float held = c.transform().position().y;
  f.frames(30);
  EXPECT_FLOAT_EQ(c.transform().position().y, held);
}

TEST_F(BulletWorld, GravitySwitchedOffInFlightKeepsTheBodysVelocity) {
  GameObject& c = crate({0, 50, 0});
  RigidBody& rb = *c.getComponent<RigidBody>();
  f.start();
  f.frames(30);
  const float falling = rb.velocity.y;
  ASSERT_LT(falling, -4.5f);
  rb.useGravity = false;
  f.frames(30);
  EXPECT_NEAR(rb.velocity.y, falling, 0.01f);  // no longer speeding up, still moving
  rb.useGravity = true;
  rb.mass = 5;  // a heavier body falls the same
  f.frames(30);
  EXPECT_NEAR(rb.velocity.y, falling - kG * 0.5f, 0.05f);
}

TEST_F(BulletWorld, SceneryMovedByAScriptStandsWhereItWasPut) {
  GameObject& platform = wall({20, 1, 0}, {4, 1, 4}, "platform");  // top at y 1.5
  GameObject& c = crate({0, 4, 0});
  f.start();
  f.frames(5);
  platform.transform().setPosition({0, 1, 0});  // slid under the falling crate
  f.frames(120);
  EXPECT_NEAR(c.transform().position().y, 2.0f, 0.02f);
}

// Scenery is read again only when its transform moves or a collider comes or goes: each of those
// reaches the simulation by the next step, however it happened.
TEST_F(BulletWorld, SceneryFollowsEveryWayItCanMoveOrComeAndGo) {
  GameObject& rig = f.object("rig");  // a plain group, no body
  rig.transform().setPosition({20, 0, 0});
  GameObject& deck = f.object("deck", &rig);
  deck.transform().setLocalPosition({0, 1, 0});
  deck.addComponent<BoxCollider>().size = {4, 1, 4};       // top at y 1.5 once under the crate
  GameObject& lid = wall({0, 3, 0}, {4, 0.2f, 4}, "lid");  // top at y 3.1
  BoxCollider& lidCollider = *lid.getComponent<BoxCollider>();
  lidCollider.setEnabled(false);
  GameObject& c = crate({0, 6, 0});
  f.start();
  f.frames(5);
  rig.transform().setPosition({0, 0, 0});  // the parent moves: the deck slides under the crate
  f.frames(150);
  EXPECT_NEAR(c.transform().position().y, 2.0f, 0.02f);

  c.getComponent<RigidBody>()->movePosition({0, 6, 0});
  lidCollider.setEnabled(true);  // enabled, not moved
  f.frames(150);
  EXPECT_NEAR(c.transform().position().y, 3.6f, 0.02f);

  c.getComponent<RigidBody>()->movePosition({0, 6, 0});
  lid.setActive(false);  // its object switched off
  f.frames(150);
  EXPECT_NEAR(c.transform().position().y, 2.0f, 0.02f);
}

TEST_F(BulletWorld, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  ground();
  GameObject& pusher = crate({-3, 0.5f, 0}, "pusher");
  pusher.getComponent<RigidBody>()->isKinematic = true;
  GameObject& pushed = crate({0, 0.5f, 0}, "pushed");
  f.start();
  f.frames(30);
  for (int i = 0; i < 60; ++i) {
    pusher.transform().setPosition({-3 + 0.05f * static_cast<float>(i), 0.5f, 0});
    f.frames(1);
  }
  EXPECT_FLOAT_EQ(pusher.transform().position().x, -3 + 0.05f * 59);
  EXPECT_GT(pushed.transform().position().x, 0.2f);  // shoved along by the box that moved into it
}

TEST_F(BulletWorld, KinematicBodiesMeetMovingBodiesAndVolumesButNotSceneryOrEachOther) {
  ground();
  GameObject& a = crate({0, 0.4f, 0}, "a");  // sunk into the ground and into b
  a.getComponent<RigidBody>()->isKinematic = true;
  EventJournal& ja = a.addComponent<EventJournal>();
  GameObject& b = crate({0.5f, 0.4f, 0}, "b");
  b.getComponent<RigidBody>()->isKinematic = true;
  EventJournal& jb = b.addComponent<EventJournal>();
  EventJournal& jv = volume({0, 0, 0}, {4, 4, 4}, "zone");
  f.start();
  f.frames(5);
  EXPECT_EQ(ja.names(), (std::vector<std::string>{"enter zone"}));
  EXPECT_EQ(jb.names(), (std::vector<std::string>{"enter zone"}));
  EXPECT_EQ(jv.names().size(), 2u);

  crate({-0.2f, 2.5f, 0}, "falling");  // a moving body lands on them
  f.frames(90);
  EXPECT_NE(std::find(ja.names().begin(), ja.names().end(), "hit falling"), ja.names().end());
  for (const std::string& n : ja.names()) {
    EXPECT_NE(n, "hit ground");
    EXPECT_NE(n, "hit b");
  }
}

TEST_F(BulletWorld, MovePositionAndRotationTeleportTheBody) {
  ground();
  GameObject& c = crate({0, 0.5f, 0});
  RigidBody& rb = *c.getComponent<RigidBody>();
  f.start();
  f.frames(30);

  const uint64_t moves = rb.moves();
  rb.movePosition({10, 0.5f, -4});
  rb.moveRotation(angleAxis(90, kUp));
  EXPECT_EQ(rb.moves(), moves + 2);
  f.frames(1);
  EXPECT_NEAR(c.transform().position().x, 10, 1e-3f);
  EXPECT_NEAR(c.transform().position().z, -4, 1e-3f);
  EXPECT_NEAR(glm::dot(c.transform().forward(), kRight), 1, 1e-3f);
  f.frames(60);  // stays where it was put, at rest
  EXPECT_NEAR(c.transform().position().x, 10, 0.01f);
  EXPECT_NEAR(c.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::dot(c.transform().forward(), kRight), 1, 1e-3f);

  // Placing the transform directly moves the body too (the game places objects that way).
  c.transform().setPosition({-7, 3, 0});
  f.frames(1);
  EXPECT_NEAR(c.transform().position().x, -7, 1e-3f);
  EXPECT_GT(c.transform().position().y, 2.9f);
}

TEST_F(BulletWorld, BodyCrossingAVolumeGivesOneEnterAndOneLeaveToBothSides) {
  // Each shape 0.25 m from its centre to its side in x; the volume spans x -1..1.
  struct Case {
    const char* shape;
    std::function<void(GameObject&)> add;
  };
  const Case cases[] = {
      {"sphere", [](GameObject& o) { o.addComponent<SphereCollider>().radius = 0.25f; }},
      {"box",
       [](GameObject& o) {
         o.addComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
       }},
      {"capsule",
       [](GameObject& o) {
         auto& c = o.addComponent<CapsuleCollider>();
         c.radius = 0.25f;
         c.height = 1;
       }},
  };
  std::vector<EventJournal*> volumes, movers;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float z = 10.0f * static_cast<float>(i);
    volumes.push_back(&volume({0, 0, z}, {2, 2, 2}, std::string("volume ") + cases[i].shape));
    GameObject& m = f.object(std::string("mover ") + cases[i].shape);
    m.addComponent<RigidBody>().isKinematic = true;
    cases[i].add(m);
    movers.push_back(&m.addComponent<EventJournal>());
  }
  auto place = [&](float x) {
    for (size_t i = 0; i < movers.size(); ++i)
      movers[i]->transform().setPosition({x, 0, 10.0f * static_cast<float>(i)});
  };
  auto expectAll = [&](const std::vector<std::string>& volumeSide, const std::vector<std::string>& moverSide,
                       const char* when) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(cases[i].shape) + ", " + when);
      std::vector<std::string> v, m;
      for (const std::string& s : volumeSide) v.push_back(s + " mover " + cases[i].shape);
      for (const std::string& s : moverSide) m.push_back(s + " volume " + cases[i].shape);
      EXPECT_EQ(volumes[i]->names(), v);
      EXPECT_EQ(movers[i]->names(), m);
    }
  };

  place(-3);
  f.start();
  f.frames(3);
  place(-1.3f);  // 5 cm short of the volume
  f.frames(1);
  expectAll({}, {}, "short");
  place(-1.26f);  // 1 cm short: close enough for contact points, but not inside
  f.frames(1);
  expectAll({}, {}, "just short");
  place(-1.24f);  // 1 cm in
  f.frames(1);
  expectAll({"enter"}, {"enter"}, "just in");
  const uint64_t enteredAt = f.engine.frames();
  for (EventJournal* j : volumes) EXPECT_EQ(j->events[0].frame, enteredAt);

  for (float x : {-0.5f, 0.0f, 0.7f, 1.2f, 1.24f}) {  // through the middle, to 1 cm from leaving
    place(x);
    f.frames(2);
  }
  expectAll({"enter"}, {"enter"}, "still in");
  place(1.26f);  // 1 cm out
  f.frames(1);
  expectAll({"enter", "leave"}, {"enter", "leave"}, "just out");
  for (EventJournal* j : movers) EXPECT_EQ(j->events[1].frame, f.engine.frames());
  place(4);
  f.frames(10);
  expectAll({"enter", "leave"}, {"enter", "leave"}, "far away");
}

TEST_F(BulletWorld, VolumeCarriedByABodyReportsToTheBodyButNeverAboutItself) {
  // A car with a trigger cube beside it (a child object, overlapping the car's own box): the cube's
  // events go to the car, and the car's own box never counts.
  GameObject& car = crate({-5, 0, 0}, "car");
  car.getComponent<RigidBody>()->isKinematic = true;
  EventJournal& carSide = car.addComponent<EventJournal>();
  GameObject& cube = f.object("side cube", &car);
  cube.transform().setLocalPosition({0.9f, 0, 0});
  BoxCollider& trigger = cube.addComponent<BoxCollider>();
  trigger.isTrigger = true;
  EventJournal& cubeSide = cube.addComponent<EventJournal>();
  GameObject& post = wall({0, 0, 0}, {1, 1, 1}, "post");
  EventJournal& postSide = post.addComponent<EventJournal>();
  f.start();
  f.frames(3);
  EXPECT_TRUE(carSide.events.empty());

  car.transform().setPosition({-1.7f, 0, 0});  // the cube (x -1.3..-0.3) reaches the post; the car does not
  f.frames(2);
  EXPECT_EQ(carSide.names(), (std::vector<std::string>{"enter post"}));
  EXPECT_EQ(postSide.names(), (std::vector<std::string>{"enter car"}));
  EXPECT_TRUE(cubeSide.events.empty());  // the events go to the body's object
  car.transform().setPosition({-5, 0, 0});
  f.frames(2);
  EXPECT_EQ(carSide.names(), (std::vector<std::string>{"enter post", "leave post"}));
}

TEST_F(BulletWorld, BodyFallingThroughAVolumeEntersAndLeavesItWithoutTouchingIt) {
  // A dynamic body drops through a volume: one enter, one leave, no contact with the volume.
  ground();
  EventJournal& air = volume({0, 3, 0}, {4, 1, 4}, "air");
  GameObject& c = crate({0, 6, 0});
  EventJournal& falling = c.addComponent<EventJournal>();
  f.start();
  f.frames(180);
  EXPECT_EQ(air.names(), (std::vector<std::string>{"enter crate", "leave crate"}));
  EXPECT_EQ(falling.names(), (std::vector<std::string>{"enter air", "leave air", "hit ground"}));
  EXPECT_NEAR(c.transform().position().y, 0.5f, 0.02f);  // the volume did not hold it up
}

TEST_F(BulletWorld, CollisionBeginsOncePerContact) {
  GameObject& g = ground();
  EventJournal& groundSide = g.addComponent<EventJournal>();
  GameObject& c = crate({0, 2, 0});
  EventJournal& crateSide = c.addComponent<EventJournal>();
  f.start();
  f.frames(180);  // lands, settles and rests
  EXPECT_EQ(crateSide.names(), (std::vector<std::string>{"hit ground"}));
  EXPECT_EQ(groundSide.names(), (std::vector<std::string>{"hit crate"}));

  c.getComponent<RigidBody>()->movePosition({0, 2, 0});  // lifted clear: the contact ends
  f.frames(180);
  EXPECT_EQ(crateSide.names(), (std::vector<std::string>{"hit ground", "hit ground"}));
  EXPECT_EQ(groundSide.names(), (std::vector<std::string>{"hit crate", "hit crate"}));
}

TEST_F(BulletWorld, SceneryTouchingSceneryGivesNoEvents) {
  GameObject& a = wall({0, 0, 0}, {2, 2, 2}, "a");
  GameObject& b = wall({0.5f, 0, 0}, {2, 2, 2}, "b");
  EventJournal& ja = a.addComponent<EventJournal>();
  EventJournal& jb = b.addComponent<EventJournal>();
  volume({0, 0, 0}, {3, 3, 3}, "volume");
  f.start();
  f.frames(5);
  EXPECT_TRUE(ja.events.empty());
  EXPECT_TRUE(jb.events.empty());
}

TEST_F(BulletWorld, VolumeThatGoesAwayGivesNoFurtherEvents) {
  struct Case {
    const char* how;
    std::function<void(GameObject&, ScriptFixture&)> remove;
  };
  const Case cases[] = {
      {"switched off", [](GameObject& v, ScriptFixture&) { v.setActive(false); }},
      {"collider disabled",
       [](GameObject& v, ScriptFixture&) { v.getComponent<BoxCollider>()->setEnabled(false); }},
      {"destroyed", [](GameObject& v, ScriptFixture& fx) { fx.scene().destroy(v); }},
  };
  std::vector<EventJournal*> volumes, movers;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float z = 10.0f * static_cast<float>(i);
    volumes.push_back(&volume({0, 0, z}, {2, 2, 2}, "volume"));
    GameObject& m = f.object("mover");
    m.transform().setPosition({0, 0, z});
    m.addComponent<RigidBody>().isKinematic = true;
    m.addComponent<SphereCollider>().radius = 0.25f;
    movers.push_back(&m.addComponent<EventJournal>());
  }
  f.start();
  f.frames(1);
  for (EventJournal* j : movers) ASSERT_EQ(j->names(), (std::vector<std::string>{"enter volume"}));
  const size_t inWorld = physics->objectsInWorld();

  for (size_t i = 0; i < std::size(cases); ++i) cases[i].remove(volumes[i]->gameObject(), f);
  f.frames(2);
  EXPECT_EQ(physics->objectsInWorld(), inWorld - std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    movers[i]->transform().setPosition({5, 0, 10.0f * static_cast<float>(i)});
  }
  f.frames(2);
  for (size_t i = 0; i < std::size(cases); ++i)
    movers[i]->transform().setPosition({0, 0, 10.0f * static_cast<float>(i)});
  f.frames(2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].how);
    EXPECT_EQ(movers[i]->names(), (std::vector<std::string>{"enter volume"}));  // no leave, no new enter
  }
  EXPECT_TRUE(f.errors().empty());

  // Back on with the body inside: a fresh enter.
  volumes[0]->gameObject().setActive(true);
  f.frames(1);
  EXPECT_EQ(movers[0]->names(), (std::vector<std::string>{"enter volume", "enter volume"}));
  EXPECT_EQ(volumes[0]->names(), (std::vector<std::string>{"enter mover", "enter mover"}));
}

TEST_F(BulletWorld, VolumeThatSwitchesItselfOffOnEnterFiresOnce) {
  // Two cars reach the cube in the same step: the first enter switches it off, so the second car
  // hears nothing of it.
  EventJournal& v = volume({0, 0, 0}, {2, 2, 2}, "cube");
  v.offOnEnter = true;
  std::vector<EventJournal*> drivers;
  for (const char* name : {"car", "second car"}) {
    GameObject& car = crate({-3, 0, 0}, name);
    car.getComponent<RigidBody>()->isKinematic = true;
    drivers.push_back(&car.addComponent<EventJournal>());
  }
  f.start();
  for (float x = -3; x <= 3; x += 0.25f) {
    for (size_t i = 0; i < drivers.size(); ++i)
      drivers[i]->transform().setPosition({x, 0, i == 0 ? -0.6f : 0.6f});  // side by side, not touching
    f.frames(1);
  }
  EXPECT_EQ(v.names(), (std::vector<std::string>{"enter car"}));
  EXPECT_EQ(drivers[0]->names(), (std::vector<std::string>{"enter cube"}));
  EXPECT_TRUE(drivers[1]->events.empty());
  EXPECT_FALSE(v.gameObject().activeSelf());
}

TEST_F(BulletWorld, BodyDestroyedInsideAVolumeLeavesQuietly) {
  EventJournal& v = volume({0, 0, 0}, {2, 2, 2}, "volume");
  GameObject& c = crate({0, 0, 0});
  c.getComponent<RigidBody>()->useGravity = false;
  f.start();
  f.frames(1);
  ASSERT_EQ(v.names(), (std::vector<std::string>{"enter crate"}));
  const size_t inWorld = physics->objectsInWorld();
  f.scene().destroy(c);
  f.frames(3);
  EXPECT_EQ(v.names(), (std::vector<std::string>{"enter crate"}));
  EXPECT_EQ(physics->objectsInWorld(), inWorld - 1);
  EXPECT_TRUE(f.errors().empty());
}

// ---- bad input: bodies far faster than one step's worth of wall or volume ----

/// What is fired at the wall or through the volume, each in its own lane along +z.
struct FastMover {
  const char* what;
  std::function<GameObject&(ScriptFixture&, Vec3 at)> make;
  bool shorterThanAStep;  // its whole length, and a volume's 0.5 m, fit between two steps
};

GameObject& fastBall(ScriptFixture& f, Vec3 at, float speed) {
  GameObject& b = f.object("ball");
  b.transform().setPosition(at + Vec3(0, 1, 0));
  RigidBody& rb = b.addComponent<RigidBody>();
  rb.useGravity = false;
  rb.velocity = {0, 0, speed};
  b.addComponent<SphereCollider>().radius = 0.25f;
  return b;
}

GameObject& fastCar(ScriptFixture& f, Vec3 at, float speed) {
  GameObject& c = f.object("car");
  c.transform().setPosition(at + Vec3(0, 0.8f, 0));
  RigidBody& rb = c.addComponent<RigidBody>();
  rb.mass = 1200;
  rb.velocity = {0, 0, speed};
  c.addComponent<BoxCollider>().size = {2, 1.5f, 4.5f};
  c.addComponent<VehicleController>().maxSpeedKmh = 1000;
  return c;
}

GameObject& fastHero(ScriptFixture& f, Vec3 at, float speed) {
  GameObject& h = f.object("hero");
  h.transform().setPosition(at);
  CapsuleCollider& cap = h.addComponent<CapsuleCollider>();
  cap.radius = 0.3f;
  cap.height = 1.8f;
  cap.center = {0, 0.9f, 0};
  CharacterController& cc = h.addComponent<CharacterController>();
  cc.runSpeed = speed;
  cc.run = true;
  cc.moveInput = {0, 0, 1};
  return h;
}

const FastMover kFastMovers[] = {
    {"ball at 150 m/s", [](ScriptFixture& f, Vec3 at) -> GameObject& { return fastBall(f, at, 150); }, true},
    {"car at 200 m/s", [](ScriptFixture& f, Vec3 at) -> GameObject& { return fastCar(f, at, 200); }, false},
    {"hero at 120 m/s", [](ScriptFixture& f, Vec3 at) -> GameObject& { return fastHero(f, at, 120); }, true},
};

TEST_F(BulletWorld, BodiesFarFasterThanAWallIsThickAreStoppedByIt) {
  // Each moves 2 to 3.3 m a step toward a wall 0.3 m thick: without a swept test it would jump it.
  ground(0, 400);
  std::vector<GameObject*> movers;
  std::vector<EventJournal*> journals;
  for (size_t i = 0; i < std::size(kFastMovers); ++i) {
    const float x = 20.0f * static_cast<float>(i);
    GameObject& m = kFastMovers[i].make(f, {x, 0, 0});
    movers.push_back(&m);
    journals.push_back(&m.addComponent<EventJournal>());
  }
  // Placed so that no step ends with a mover touching it.
  GameObject& w = wall({20, 2, 31.1f}, {100, 4, 0.3f});
  EventJournal& wallSide = w.addComponent<EventJournal>();
  f.start();
  f.frames(120);
  for (size_t i = 0; i < movers.size(); ++i) {
    SCOPED_TRACE(kFastMovers[i].what);
    const Vec3 p = movers[i]->transform().position();
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
    EXPECT_LT(p.z, 31.1f - 0.15f);  // still on the near side of the wall
    EXPECT_GT(p.z, 0);
    const std::vector<std::string> hits = journals[i]->names();
    EXPECT_EQ(std::count(hits.begin(), hits.end(), "hit wall"), 1);  // pressed against it: one contact
  }
  const std::vector<std::string> wallHits = wallSide.names();
  for (const char* who : {"hit ball", "hit car", "hit hero"})
    EXPECT_EQ(std::count(wallHits.begin(), wallHits.end(), who), 1) << who;
  EXPECT_TRUE(f.errors().empty());
}

TEST_F(BulletWorld, VolumeCrossedWithinOneStepGivesOneEnterAndOneLeave) {
  // A volume 0.5 m deep; each mover is on one side of it at one step and past it at the next.
  ground(0, 400);
  std::vector<EventJournal*> volumes, movers;
  for (size_t i = 0; i < std::size(kFastMovers); ++i) {
    const float x = 20.0f * static_cast<float>(i);
    volumes.push_back(&volume({x, 1, 31.1f}, {6, 2, 0.5f}, "volume"));
    GameObject& m = kFastMovers[i].make(f, {x, 0, 0});
    movers.push_back(&m.addComponent<EventJournal>());
  }
  f.start();
  f.frames(60);  // 2 to 3.3 m a step: 120 steps of travel later they are far past it
  for (size_t i = 0; i < std::size(kFastMovers); ++i) {
    SCOPED_TRACE(kFastMovers[i].what);
    const std::string name = movers[i]->gameObject().name();
    EXPECT_EQ(volumes[i]->names(), (std::vector<std::string>{"enter " + name, "leave " + name}));
    std::vector<std::string> seen = movers[i]->names();
    std::erase(seen, "hit ground");  // the car's box and the hero's capsule stand on it
    EXPECT_EQ(seen, (std::vector<std::string>{"enter volume", "leave volume"}));
    EXPECT_GT(movers[i]->transform().position().z, 60);
    if (kFastMovers[i].shorterThanAStep && movers[i]->events.size() == 2) {
      EXPECT_EQ(movers[i]->events[0].frame, movers[i]->events[1].frame);  // both in the crossing step
    }
  }

  // Back through it the other way: one more enter and leave each, nothing left hanging.
  for (EventJournal* m : movers) {
    if (RigidBody* rb = m->gameObject().getComponent<RigidBody>()) rb->velocity = {0, 0, -150};
    if (CharacterController* cc = m->gameObject().getComponent<CharacterController>())
      cc->moveInput = {0, 0, -1};
  }
  f.frames(120);  // from 120 m to 200 m out, back past the start
  for (size_t i = 0; i < std::size(kFastMovers); ++i) {
    SCOPED_TRACE(std::string(kFastMovers[i].what) + ", back");
    std::vector<std::string> seen = movers[i]->names();
    std::erase(seen, "hit ground");
    EXPECT_EQ(seen,
              (std::vector<std::string>{"enter volume", "leave volume", "enter volume", "leave volume"}));
    EXPECT_EQ(volumes[i]->names().size(), 4u);
    EXPECT_LT(movers[i]->transform().position().z, 20);
  }
  EXPECT_TRUE(f.errors().empty());
}

TEST_F(BulletWorld, BodyTakenOutOfAVolumeAndBroughtBackEntersAgainOnce) {
  struct Case {
    const char* how;
    std::function<void(GameObject&, bool)> set;  // false takes the body out of the world, true brings it back
  };
  const Case cases[] = {
      {"switched off", [](GameObject& b, bool on) { b.setActive(on); }},
      {"collider disabled", [](GameObject& b, bool on) { b.getComponent<BoxCollider>()->setEnabled(on); }},
  };
  std::vector<EventJournal*> volumes, bodies;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float z = 10.0f * static_cast<float>(i);
    volumes.push_back(&volume({0, 0, z}, {2, 2, 2}, "volume"));
    GameObject& c = crate({0, 0, z});
    c.getComponent<RigidBody>()->useGravity = false;
    bodies.push_back(&c.addComponent<EventJournal>());
  }
  f.start();
  f.frames(2);
  for (size_t i = 0; i < std::size(cases); ++i) cases[i].set(bodies[i]->gameObject(), false);
  f.frames(3);
  for (size_t i = 0; i < std::size(cases); ++i) cases[i].set(bodies[i]->gameObject(), true);
  f.frames(3);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].how);
    EXPECT_EQ(volumes[i]->names(), (std::vector<std::string>{"enter crate", "enter crate"}));
    EXPECT_EQ(bodies[i]->names(), (std::vector<std::string>{"enter volume", "enter volume"}));
  }
  for (size_t i = 0; i < std::size(cases); ++i)
    bodies[i]->transform().setPosition({5, 0, 10.0f * static_cast<float>(i)});
  f.frames(3);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].how) + ", moved out");
    EXPECT_EQ(volumes[i]->names(), (std::vector<std::string>{"enter crate", "enter crate", "leave crate"}));
    EXPECT_EQ(bodies[i]->names(), (std::vector<std::string>{"enter volume", "enter volume", "leave volume"}));
  }
  EXPECT_TRUE(f.errors().empty());
}

TEST_F(BulletWorld, SceneReplacementEmptiesTheWorld) {
  ground();
  crate({0, 2, 0});
  volume({5, 0, 0}, {1, 1, 1}, "volume");
  f.start();
  f.frames(2);
  EXPECT_EQ(physics->objectsInWorld(), 3u);

  f.engine.beginScene("Next");
  EXPECT_EQ(physics->objectsInWorld(), 0u);
  GameObject& c = crate({0, 2, 0});
  f.start();
  f.frames(30);
  EXPECT_EQ(physics->objectsInWorld(), 1u);
  EXPECT_LT(c.transform().position().y, 1.0f);  // nothing left of the old ground: it falls past it
}

TEST_F(BulletWorld, TheSceneryRaySeesWallsOnlyAndSaysHowFarAlongTheyStart) {
  GameObject& wall = f.object("wall");
  wall.transform().setPosition({0, 2, 5});
  wall.addComponent<BoxCollider>().size = {10, 4, 1};  // its near face at z = 4.5
  crate({0, 1, 2}, "car");                             // a body: looked through
  volume({0, 1, 1}, {3, 3, 1}, "volume");              // a trigger volume: looked through
  GameObject& kinematic = crate({0, 1, 3}, "door");
  kinematic.getComponent<RigidBody>()->isKinematic = true;
  f.start();
  f.frames(1);

  const std::optional<float> hit = physics->sceneryRay({0, 1, -5}, {0, 1, 15});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(*hit, 9.5f / 20, 0.01f);
  // From the far side the wall is met at its other face.
  EXPECT_NEAR(physics->sceneryRay({0, 1, 15}, {0, 1, -5}).value_or(-1), 9.5f / 20, 0.01f);
  EXPECT_FALSE(physics->sceneryRay({0, 1, -5}, {0, 1, 4}).has_value());   // stops short of the wall
  EXPECT_FALSE(physics->sceneryRay({0, 6, -5}, {0, 6, 15}).has_value());  // over it
  EXPECT_FALSE(physics->sceneryRay({0, 1, 0}, {0, 1, 0}).has_value());    // no length
  wall.setActive(false);
  f.frames(1);
  EXPECT_FALSE(physics->sceneryRay({0, 1, -5}, {0, 1, 15}).has_value());
}

TEST_F(BulletWorld, TheSolidSweepMeetsWallsAndBodiesButNotVolumesNorTheIgnoredBody) {
  // Along z from -5 to 15 at 1 m up, a ball of 0.5 m: what it meets first, as a share of the 20 m.
  struct Case {
    const char* what;
    std::function<GameObject&()> build;
    std::optional<float> share;  // none: the way is clear
    bool ignoreIt = false;       // the sweep ignores the object built
  };
  const Case cases[] = {
      {"a wall",
       [this]() -> GameObject& {
         return wall({0, 2, 5}, {10, 4, 1});
       },
       (9.5f - 0.5f) / 20},
      {"a moving body",
       [this]() -> GameObject& {
         return crate({0, 1, 5}, "car");
       },
       9 / 20.0f},
      {"a kinematic body",
       [this]() -> GameObject& {
         GameObject& c = crate({0, 1, 5}, "traffic");
         c.getComponent<RigidBody>()->isKinematic = true;
         return c;
       },
       9 / 20.0f},
      // A ray 0.4 m under it would pass; the ball's top meets the wall's lower edge 0.3 m before its face.
      {"a wall low enough to graze",
       [this]() -> GameObject& {
         return wall({0, 2.4f, 5}, {10, 2, 1});
       },
       9.2f / 20},
      {"a wall beside the way",
       [this]() -> GameObject& {
         return wall({2, 2, 5}, {1, 4, 1});
       },
       std::nullopt},
      {"a trigger volume",
       [this]() -> GameObject& {
         return volume({0, 1, 5}, {3, 3, 1}, "volume").gameObject();
       },
       std::nullopt},
      {"the ignored body",
       [this]() -> GameObject& {
         return crate({0, 1, 5}, "self");
       },
       std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.engine.beginScene("Sweep");
    GameObject& built = c.build();
    if (RigidBody* rb = built.getComponent<RigidBody>()) rb->useGravity = false;  // held where it was put
    f.start();
    f.frames(1);
    const std::optional<float> hit =
        physics->solidSweep({0, 1, -5}, {0, 1, 15}, 0.5f, c.ignoreIt ? &built : nullptr);
    ASSERT_EQ(hit.has_value(), c.share.has_value());
    if (c.share) {
      EXPECT_NEAR(*hit, *c.share, 0.01f);
    }
  }
  EXPECT_FALSE(physics->solidSweep({0, 1, 0}, {0, 1, 0}, 0.5f, nullptr).has_value());  // no length
}

}  // namespace
}  // namespace cr::testing
