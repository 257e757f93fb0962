// Hit reactions of dancers (Punch) and pedestrians that walk, fall as ragdolls and stand up again
// (EnableRagdolls).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics_world.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "props/EnableRagdolls.h"
#include "props/Punch.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

// ---- Punch ----

class PunchTest : public ::testing::Test {
 protected:
  PunchTest()
      : dancer(f.object("Dancer")),
        animator(dancer.addComponent<Animator>()),
        punch(dancer.addComponent<Punch>()),
        striker(f.object("Fist")) {
    animator.addLayer("Base", {"Dancing", "Standingreact", "man_listen"});
    f.fillReferences(punch);
    f.start();
  }
  void touch(const std::string& tag) {
    striker.setTag(tag);
    sendTriggerEnter(dancer, striker);
  }
  int reactions() const { return animator.layers()[0].plays; }
  std::string state() const { return animator.current(0); }
  AudioSource& scream() { return *punch.scream; }

  ScriptFixture f;
  GameObject& dancer;
  Animator& animator;
  Punch& punch;
  GameObject& striker;
};

struct TagCase {
  const char* tag;
  const char* state;  // state on layer 0 right after the contact
  int screams;
  size_t sequences;
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << '"' << c.tag << '"'; }

class PunchTags : public PunchTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(PunchTags, OnlyExactTagsReact) {
  const TagCase& c = GetParam();
  touch(c.tag);
  EXPECT_EQ(state(), c.state);
  EXPECT_EQ(scream().playCount(), c.screams);
  EXPECT_EQ(punch.runningSequences(), c.sequences);
  EXPECT_EQ(f.errors(), std::vector<std::string>{});
}

const TagCase kTags[] = {
    {"Hit", "Standingreact", 1, 1}, {"waitering", "man_listen", 0, 0}, {"hit", "Dancing", 0, 0},
    {"HIT", "Dancing", 0, 0},       {"Waitering", "Dancing", 0, 0},    {"", "Dancing", 0, 0},
    {"Player", "Dancing", 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Tags, PunchTags, ::testing::ValuesIn(kTags), [](const auto& p) {
  std::string n = p.param.tag;
  return n.empty() ? std::string("Untagged") : n;
});

TEST_F(PunchTest, DancesAgainFortyFiveHundredthsOfASecondAfterAHit) {
  touch("Hit");
  f.frames(26);  // 0.433 s
  EXPECT_EQ(state(), "Standingreact");
  f.frames(1);  // 0.45 s
  EXPECT_EQ(state(), "Dancing");
  EXPECT_EQ(punch.runningSequences(), 0u);
}

TEST_F(PunchTest, TwoHitsTwoTenthsApartScreamTwiceAndTheFirstCutsTheSecondShort) {
  touch("Hit");
  f.frames(12);  // 0.2 s
  touch("Hit");
  EXPECT_EQ(scream().playCount(), 2);
  EXPECT_EQ(punch.runningSequences(), 2u);
  const int afterSecondHit = reactions();

  f.frames(14);  // 0.433 s after the first hit
  EXPECT_EQ(state(), "Standingreact");
  f.frames(1);  // 0.45 s after the first: its "Dancing" interrupts the second reaction
  EXPECT_EQ(state(), "Dancing");
  EXPECT_EQ(reactions(), afterSecondHit + 1);

  f.frames(11);  // 0.633 s after the first, 0.433 s after the second
  EXPECT_EQ(reactions(), afterSecondHit + 1);
  f.frames(1);  // 0.45 s after the second: "Dancing" again
  EXPECT_EQ(reactions(), afterSecondHit + 2);
  EXPECT_EQ(state(), "Dancing");
  EXPECT_EQ(punch.runningSequences(), 0u);
}

TEST_F(PunchTest, SwitchingTheDancerOffEndsTheReaction) {
  touch("Hit");
  const int afterHit = reactions();
  f.frames(10);
  dancer.setActive(false);
  f.advance(1);
  dancer.setActive(true);
  f.advance(1);
  EXPECT_EQ(reactions(), afterHit);
  EXPECT_EQ(state(), "Standingreact");
  EXPECT_EQ(punch.runningSequences(), 0u);
}

TEST_F(PunchTest, TimeScaleStretchesTheReaction) {
  f.engine.time().setTimeScale(0);
  touch("Hit");
  f.advance(5);
  EXPECT_EQ(state(), "Standingreact");
  f.engine.time().setTimeScale(3);
  f.frames(8);  // 0.4 s of scaled time
  EXPECT_EQ(state(), "Standingreact");
  f.frames(1);  // 0.45 s
  EXPECT_EQ(state(), "Dancing");
}

TEST_F(PunchTest, AStrikingColliderReachesItThroughThePhysicsWorld) {
  dancer.addComponent<BoxCollider>();
  auto& fist = striker.addComponent<BoxCollider>();
  fist.isTrigger = true;
  striker.addComponent<RigidBody>().isKinematic = true;
  striker.setTag("Hit");
  striker.transform().setPosition({10, 0, 0});
  f.frames(2);
  EXPECT_EQ(state(), "Dancing");
  striker.transform().setPosition({0.5f, 0, 0});
  f.frames(2);
  EXPECT_EQ(state(), "Standingreact");
  EXPECT_EQ(scream().playCount(), 1);
}

// ---- EnableRagdolls ----

// A pedestrian: its own body, walking collider, scream and animator, and a rig of limbs below it, one
// of them switched off.
class Pedestrian : public ::testing::Test {
 protected:
  Pedestrian()
      : root(f.object("Pedestrian")),
        body(root.addComponent<RigidBody>()),
        walkCollider(root.addComponent<BoxCollider>()),
        scream(root.addComponent<AudioSource>()),
        animator(root.addComponent<Animator>()),
        rig(f.object("Rig", &root)),
        hips(f.object("Hips", &rig)),
        spine(f.object("Spine", &hips)),
        arm(f.object("Arm", &spine)),
        walker(root.addComponent<EnableRagdolls>()) {
    animator.addLayer("Base", {"Walk"});
    limbs = {&rig, &hips, &spine, &arm};
    for (GameObject* limb : limbs) {
      limb->addComponent<CapsuleCollider>();
      limb->addComponent<RigidBody>();
    }
    arm.setActive(false);
    walker.mainCollider = walkCollider;
    walker.ThisGuyRig = rig;
    walker.ThiHGuyAnimator = animator;
    walker.Screaming = scream;
    other = &f.object("Other");
  }

  void hit(const std::string& tag) {
    other->setTag(tag);
    sendCollision(root, *other);
  }
  static bool colliderOn(GameObject& o) { return o.getComponent<Collider>()->enabled(); }
  static bool kinematic(GameObject& o) { return o.getComponent<RigidBody>()->isKinematic; }

  // Every flag ragdoll on / off sets, for the active limbs.
  void expectAnimated() {
    for (GameObject* limb : {&rig, &hips, &spine}) {
      EXPECT_FALSE(colliderOn(*limb)) << limb->name();
      EXPECT_TRUE(kinematic(*limb)) << limb->name();
    }
    EXPECT_TRUE(animator.enabled());
    EXPECT_TRUE(walkCollider.enabled());
    EXPECT_FALSE(body.isKinematic);
  }
  void expectRagdoll() {
    for (GameObject* limb : {&rig, &hips, &spine}) {
      EXPECT_TRUE(colliderOn(*limb)) << limb->name();
      EXPECT_FALSE(kinematic(*limb)) << limb->name();
    }
    EXPECT_FALSE(animator.enabled());
    EXPECT_FALSE(walkCollider.enabled());
    EXPECT_TRUE(body.isKinematic);
  }
  // The switched-off arm is not part of the ragdoll: untouched either way.
  void expectArmUntouched() {
    EXPECT_TRUE(arm.getComponent<Collider>()->enabled());
    EXPECT_FALSE(kinematic(arm));
  }

  ScriptFixture f;
  GameObject& root;
  RigidBody& body;
  BoxCollider& walkCollider;
  AudioSource& scream;
  Animator& animator;
  GameObject& rig;
  GameObject& hips;
  GameObject& spine;
  GameObject& arm;
  EnableRagdolls& walker;
  GameObject* other = nullptr;
  std::vector<GameObject*> limbs;
};

TEST_F(Pedestrian, SwitchOnGathersTheActiveLimbsAndAnimatesTheBody) {
  root.transform().setPosition({3, 0, -2});
  f.start();
  EXPECT_EQ(walker.ragdollcolliders.size(), 3u);
  EXPECT_EQ(walker.limbsRigidBodies.size(), 3u);
  expectAnimated();
  expectArmUntouched();
  EXPECT_EQ(walker.startingPosition, Vec3(3, 0, -2));
  EXPECT_TRUE(walker.movingForward);
  EXPECT_EQ(f.errors(), std::vector<std::string>{});
}

struct HitCase {
  const char* tag;
  bool walking;  // AllowMoving before the hit
  bool falls;
};

void PrintTo(const HitCase& c, std::ostream* os) {
  *os << '"' << c.tag << '"' << (c.walking ? " walking" : " standing");
}

class PedestrianHits : public Pedestrian, public ::testing::WithParamInterface<HitCase> {};

TEST_P(PedestrianHits, CarsThePlayerAndLaloKnockItDownWalkingOrStanding) {
  const HitCase& c = GetParam();
  walker.AllowMoving = c.walking;
  f.start();
  hit(c.tag);
  EXPECT_EQ(f.logCount(LogLevel::Info, "Attacking"), c.falls ? 1u : 0u);
  EXPECT_EQ(scream.playCount(), c.falls ? 1 : 0);
  EXPECT_EQ(walker.AllowMoving, c.walking && !c.falls);
  if (c.falls)
    expectRagdoll();
  else
    expectAnimated();
  expectArmUntouched();
  EXPECT_EQ(f.errors(), std::vector<std::string>{});
}

const HitCase kHits[] = {
    {"Car", true, true},      {"Car", false, true},  {"Player", true, true}, {"Player", false, true},
    {"Lalo", true, true},     {"Lalo", false, true}, {"car", true, false},   {"Hit", true, false},
    {"Police", false, false}, {"", true, false},
};
INSTANTIATE_TEST_SUITE_P(Tags, PedestrianHits, ::testing::ValuesIn(kHits), [](const auto& p) {
  std::string n = p.param.tag;
  return (n.empty() ? std::string("Untagged") : n) + (p.param.walking ? "Walking" : "Standing");
});

TEST_F(Pedestrian, AfterFallingSwitchingOffAndOnStandsItUpWhereItFellAndItDoesNotWalk) {
  walker.AllowMoving = true;
  walker.distanceToMove = 100;
  f.start();
  f.frames(30);
  hit("Car");
  const Vec3 fellAt = root.transform().position();
  ASSERT_GT(fellAt.z, 1.0f);

  root.setActive(false);
  arm.setActive(true);  // a limb switched on meanwhile joins the ragdoll at the next switch-on
  root.setActive(true);
  EXPECT_EQ(walker.ragdollcolliders.size(), 4u);
  expectAnimated();
  EXPECT_FALSE(colliderOn(arm));
  EXPECT_TRUE(kinematic(arm));
  EXPECT_FALSE(walker.AllowMoving);

  f.advance(2);
  EXPECT_EQ(root.transform().position(), fellAt);
  EXPECT_EQ(walker.startingPosition, Vec3(0, 0, 0));
  EXPECT_EQ(scream.playCount(), 1);
}

TEST_F(Pedestrian, SwitchingOffAndOnWithoutAHitKeepsItWalking) {
  walker.AllowMoving = true;
  walker.distanceToMove = 100;
  f.start();
  f.frames(6);
  root.setActive(false);
  root.setActive(true);
  expectAnimated();
  const float z = root.transform().position().z;
  f.frames(6);
  EXPECT_GT(root.transform().position().z, z);
}

// Walking: frames of 1/4 s so that every position is exact. Each frame of the run is marked in `turns`:
// 'F' for "distanceformal" (turned back at the far limit), 'B' for "distanceincomplete" (turned outwards
// at the near limit), '.' for no turn.
struct WalkCase {
  const char* name;
  float speed;
  float timeScale;
  bool allowMoving;
  float far;
  float near;
  const char* turns;
  float finalZ;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class PedestrianWalks : public Pedestrian, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(PedestrianWalks, ShuttlesBetweenItsLimits) {
  const WalkCase& c = GetParam();
  walker.speed = c.speed;
  walker.AllowMoving = c.allowMoving;
  walker.distanceToMove = c.far;
  walker.Ditancetobackforward = c.near;
  f.engine.time().setTimeScale(c.timeScale);
  f.start();
  std::string turns;
  for (size_t i = 0; c.turns[i]; ++i) {
    const size_t far = f.logCount(LogLevel::Error, "distanceformal");
    const size_t near = f.logCount(LogLevel::Error, "distanceincomplete");
    const bool wasForward = walker.movingForward;
    f.frames(1, 0.25);
    const bool turnedBack = f.logCount(LogLevel::Error, "distanceformal") > far;
    const bool turnedOut = f.logCount(LogLevel::Error, "distanceincomplete") > near;
    turns += turnedBack ? (turnedOut ? '?' : 'F') : (turnedOut ? 'B' : '.');
    if (turnedBack || turnedOut) {
      EXPECT_NE(walker.movingForward, wasForward) << "frame " << i;
    }
  }
  EXPECT_EQ(turns, c.turns);
  // Only the walk itself moves it: along its facing, never sideways or up.
  const Vec3 p = root.transform().position();
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.z, c.finalZ);
}

const WalkCase kWalks[] = {
    // 1 unit a frame: exactly at the far limit (3) it walks on, past it (4) it turns back; exactly at the
    // near limit (1) on the way back it turns outwards.
    {"ExactLimits", 4, 1, true, 3, 1, "...F..B..F..B", 1},
    // A near limit not below the turning distance: it turns outwards again on the very next frame.
    {"NearLimitAtTurningPoint", 4, 1, true, 3, 4, "...FBFBF", 4},
    // Walking backwards: the distance counts, not the side.
    {"NegativeSpeed", -4, 1, true, 3, 1, "...F..B", -1},
    // 1.5 units a scaled frame at time scale 3.
    {"TimeScaleThree", 2, 3, true, 3, 1, "..F..B..F", 4.5f},
    {"Paused", 4, 0, true, 3, 1, "........", 0},
    {"ZeroSpeed", 0, 1, true, 3, 1, "........", 0},
    {"Standing", 4, 1, false, 3, 1, "........", 0},
};
INSTANTIATE_TEST_SUITE_P(Walks, PedestrianWalks, ::testing::ValuesIn(kWalks),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Pedestrian, WalkPositionsFollowTheFacingBothWays) {
  walker.speed = 4;
  walker.AllowMoving = true;
  walker.distanceToMove = 3;
  walker.Ditancetobackforward = 1;
  f.start();
  std::vector<float> z;
  for (int i = 0; i < 8; ++i) {
    f.frames(1, 0.25);
    z.push_back(root.transform().position().z);
  }
  EXPECT_EQ(z, (std::vector<float>{1, 2, 3, 4, 3, 2, 1, 2}));
}

}  // namespace
}  // namespace cr::testing
