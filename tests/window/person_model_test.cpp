// People drawn from parts: on their feet and sized to their collider, posed by their animator's state and
// their speed, told apart by build and colour. Pure model tests: no GL context, scenes built in code.

#include "app/window/look/person_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <string>
#include <tuple>

#include "platform/animator.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "tests/support/fixture.h"

namespace cr::testing {
namespace {

using look::Move;
using look::Part;
using look::Parts;
using look::PersonKind;
using look::Pose;

constexpr float kHeight = 1.8f;
constexpr double kFrame = 1.0 / 60;

struct Bounds {
  Vec3 lo{1e9f}, hi{-1e9f};
  float height() const { return hi.y - lo.y; }
};

// World bounds of a part: the corners of its unit shape's box, transformed.
void grow(Bounds& b, const Part& p) {
  const float hy = p.shape == look::Shape::Capsule || p.shape == look::Shape::Cylinder ? 1.0f : 0.5f;
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? hy : -hy, (i & 4) ? 0.5f : -0.5f, 1);
    const Vec3 w(p.transform * corner);
    b.lo = glm::min(b.lo, w);
    b.hi = glm::max(b.hi, w);
  }
}
Bounds boundsOf(const Parts& parts) {
  Bounds b;
  for (const Part& p : parts) grow(b, p);
  return b;
}
Bounds boundsOf(const Part& p) {
  Bounds b;
  grow(b, p);
  return b;
}
Vec3 centre(const Part& p) { return Vec3(p.transform[3]); }
float soles(const Parts& parts) {
  return std::min(boundsOf(parts[look::kFootL]).lo.y, boundsOf(parts[look::kFootR]).lo.y);
}

// The world matrix the renderer gives an object: parent to child, position, rotation, scale.
glm::mat4 worldOf(const GameObject& o) {
  const Transform& t = o.transform();
  glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation());
  local = glm::scale(local, t.localScale());
  return o.parent() ? worldOf(*o.parent()) * local : local;
}

// A person in the pose, in its own frame (feet on y = 0, facing +z), 1.8 m tall.
Parts posed(Move move, float seconds, float speed = 0, float phase = 0, PersonKind kind = PersonKind::Hero) {
  Parts out;
  look::buildPerson(look::buildFor(kind, std::nullopt, 1), look::poseFor(move, seconds, speed, phase),
                    kHeight, glm::mat4(1.0f), out);
  return out;
}

// How far apart the feet are along the way the person faces, at its widest over a stride.
float widestStride(Move move, float speed) {
  float widest = 0;
  for (float phase = 0; phase < 1; phase += 1.0f / 32) {
    const Parts p = posed(move, 0, speed, phase);
    widest = std::max(widest, std::abs(centre(p[look::kFootL]).z - centre(p[look::kFootR]).z));
  }
  return widest;
}

// The farthest any part's centre is from where it is when standing.
float departure(const Parts& pose) {
  const Parts rest = posed(Move::Stand, 0);
  float d = 0;
  for (size_t i = 0; i < rest.size(); ++i) d = std::max(d, glm::length(centre(pose[i]) - centre(rest[i])));
  return d;
}

// People as the scene data makes them, on raised, turned ground so that a foot placed by the object's
// origin rather than its collider shows.
class PersonModelTest : public ::testing::Test {
 protected:
  static constexpr Vec3 kAt{4, 0.25f, -3};

  // A character: capsule collider and animator on the object, the model on a child "Body" (a unit
  // capsule scaled 0.8, 0.9, 0.8).
  Renderer& character(const std::string& model, const std::string& name = "Gangster1",
                      GameObject* parent = nullptr) {
    GameObject& o = f.object(name, parent);
    o.transform().setLocalPosition(parent ? Vec3(0, 0, 0) : kAt);
    o.transform().setLocalRotation(angleAxis(30, kUp));
    auto& capsule = o.addComponent<CapsuleCollider>();
    capsule.center = {0, 0.9f, 0};
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    o.addComponent<Animator>().addLayer(
        "Base", {"Idle", "FrontFlip", "Flipsecond", "Butterflyflip", "InvertedDoublekick", "Dancing"});
    Renderer& r = f.add<Renderer>("Body", &o);
    r.transform().setLocalPosition({0, 0.9f, 0});
    r.transform().setLocalScale({0.8f, 0.9f, 0.8f});
    r.shape = "capsule";
    r.model = model;
    return r;
  }
  // A pedestrian: box collider, animator and the model on one object.
  Renderer& pedestrian(const std::string& name = "Pedestrian1") {
    GameObject& o = f.object(name);
    o.transform().setLocalPosition(kAt);
    o.transform().setLocalRotation(angleAxis(-75, kUp));
    auto& box = o.addComponent<BoxCollider>();
    box.center = {0, 0.9f, 0};
    box.size = {0.6f, 1.8f, 0.4f};
    o.addComponent<Animator>().addLayer("Base", {"Walk", "Idle"});
    Renderer& r = o.addComponent<Renderer>();
    r.shape = "capsule";
    r.model = "person:pedestrian";
    return r;
  }
  // One drawn frame of `r`, `seconds` after the last.
  Parts draw(const Renderer& r, double seconds = kFrame) {
    now += seconds;
    Parts out;
    EXPECT_TRUE(people.append(r, worldOf(r.gameObject()), {now, static_cast<float>(seconds), 0}, out));
    return out;
  }
  // The object that moves: the character (the renderer's parent) or the pedestrian itself.
  static GameObject& mover(const Renderer& r) {
    GameObject& o = r.gameObject();
    return o.getComponent<Collider>() ? o : *o.parent();
  }
  static Animator& animatorOf(const Renderer& r) { return *mover(r).getComponent<Animator>(); }
  // Moves along the object's facing at `speed` for `frames` drawn frames; returns the frames' parts.
  std::vector<Parts> walk(const Renderer& r, float speed, int frames) {
    std::vector<Parts> out;
    Transform& t = mover(r).transform();
    for (int i = 0; i < frames; ++i) {
      t.setLocalPosition(t.localPosition() + t.forward() * (speed * static_cast<float>(kFrame)));
      out.push_back(draw(r));
    }
    return out;
  }

  ScriptFixture f;
  look::PersonLooks people;
  double now = 10;
};

const char* const kKinds[] = {"person:hero",   "person:gangster", "person:waiter",
                              "person:dancer", "person:lady",     "person:pedestrian"};

TEST_F(PersonModelTest, EveryKindStandsAndWalksOnTheBottomOfItsColliderAndFillsItsHeight) {
  std::vector<Renderer*> made;
  for (const std::string kind : kKinds)
    made.push_back(kind == "person:pedestrian" ? &pedestrian() : &character(kind, kind.substr(7)));
  f.start();
  for (Renderer* each : made) {
    Renderer& r = *each;
    const std::string kind = r.model;
    SCOPED_TRACE(kind);
    const float ground = kAt.y;
    const float width = kind == "person:pedestrian" ? 0.6f : 0.8f;

    const Parts standing = draw(r);
    ASSERT_GE(standing.size(), 15u);
    EXPECT_LE(standing.size(), 20u);
    EXPECT_NEAR(soles(standing), ground, 0.02f);
    const Bounds b = boundsOf(standing);
    EXPECT_NEAR(b.lo.y, ground, 0.02f);
    EXPECT_NEAR(b.height(), kHeight, 0.1f * kHeight);
    // Across the shoulders, in the person's own right-left direction.
    const Vec3 right = mover(r).transform().right();
    float lo = 1e9f, hi = -1e9f;
    for (const Part& p : standing)
      for (int i = 0; i < 8; ++i) {
        const glm::vec4 c((i & 1) ? 0.5f : -0.5f, (i & 2) ? 1 : -1, (i & 4) ? 0.5f : -0.5f, 1);
        const float s = glm::dot(Vec3(p.transform * c), right);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
      }
    EXPECT_GT(hi - lo, 0.5f * width);
    EXPECT_LT(hi - lo, 1.1f * width);

    // Walking: every frame of two strides keeps the lower foot on the ground.
    const std::vector<Parts> frames = walk(r, 1.4f, 150);
    float worst = 0;
    for (const Parts& p : frames) worst = std::max(worst, std::abs(soles(p) - ground));
    EXPECT_LT(worst, 0.02f);
  }
}

TEST_F(PersonModelTest, StandingKeepsTheFeetTogetherAndWalkingAndRunningMoveThemApart) {
  const float walkSpread = widestStride(Move::Walk, 1.4f), runSpread = widestStride(Move::Run, 6);
  EXPECT_LT(widestStride(Move::Stand, 0), 0.03f);
  EXPECT_GT(walkSpread, 0.35f);
  EXPECT_GT(runSpread, walkSpread + 0.15f);
  EXPECT_LT(runSpread, 1.4f);
  // The arms swing against the legs: the left hand leads when the right foot does.
  const Parts mid = posed(Move::Walk, 0, 1.4f, 0.75f);
  EXPECT_GT(centre(mid[look::kFootR]).z, centre(mid[look::kFootL]).z);
  EXPECT_GT(centre(mid[look::kHandL]).z, centre(mid[look::kHandR]).z);
}

TEST_F(PersonModelTest, TheBodysSpeedPicksStandingWalkingOrRunningAndTheStrideFollowsTheDistance) {
  Renderer& r = pedestrian();
  f.start();
  // Distance between the feet along the ground, measured in the world.
  auto apart = [](const std::vector<Parts>& frames) {
    float widest = 0;
    for (const Parts& p : frames) {
      Vec3 d = centre(p[look::kFootL]) - centre(p[look::kFootR]);
      d.y = 0;
      widest = std::max(widest, glm::length(d));
    }
    return widest;
  };
  const float still = apart(walk(r, 0, 60));
  const float walking = apart(walk(r, 1.4f, 90));
  const float running = apart(walk(r, 6, 60));
  EXPECT_LT(still, 0.3f);  // the hip width only
  EXPECT_GT(walking, still + 0.2f);
  EXPECT_GT(running, walking + 0.1f);

  // Held still (a paused game draws frames with no time passing), the pose holds.
  const Parts a = draw(r, 0), b = draw(r, 0);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(centre(a[i]), centre(b[i]));
}

TEST_F(PersonModelTest, ABodyThrownOutOfTheWorldDrawsNothingAndStandsAgainWhenPutBack) {
  Renderer& r = pedestrian();
  f.start();
  walk(r, 1.4f, 30);
  Transform& t = mover(r).transform();
  t.setLocalPosition({std::nanf(""), 0, 0});
  EXPECT_TRUE(draw(r).empty());
  t.setLocalPosition(kAt);
  draw(r);
  const Parts back = draw(r, 0.2);  // time to ease out of the walk
  ASSERT_FALSE(back.empty());
  for (const Part& p : back)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) ASSERT_TRUE(std::isfinite(p.transform[c][k]));
  EXPECT_NEAR(soles(back), kAt.y, 0.02f);
  EXPECT_LT(std::abs(centre(back[look::kFootL]).z - centre(back[look::kFootR]).z) +
                std::abs(centre(back[look::kFootL]).x - centre(back[look::kFootR]).x),
            0.4f);  // standing, not striding from a measured leap
}

TEST_F(PersonModelTest, AnimatorStatesNameTheMoves) {
  const std::tuple<const char*, float, Move> cases[] = {
      {"Idle", 0, Move::Stand},
      {"Idle", 1.4f, Move::Walk},
      {"Walk", 1.4f, Move::Walk},
      {"Walk", 0, Move::Stand},
      {"Idle", 6, Move::Run},
      {"", 2, Move::Walk},
      {"Dancing", 0, Move::Dance},
      {"Dancing", 3, Move::Dance},
      {"man_listen", 0, Move::Listen},
      {"Waving", 0, Move::Wave},
      {"Standingreact", 0, Move::HitReaction},
      {"FrontFlip", 2, Move::FrontFlip},
      {"Flipsecond", 0, Move::Flipsecond},
      {"Butterflyflip", 0, Move::Butterflyflip},
      {"InvertedDoublekick", 0, Move::InvertedDoublekick},
      {"Left DOOR Open", 0, Move::Stand},
  };
  for (const auto& [state, speed, move] : cases)
    EXPECT_EQ(look::moveFor(state, speed), move) << state << " at " << speed;
}

TEST_F(PersonModelTest, EachMoveLeavesTheStandingPoseStaysAboveGroundAndEndsWhereItBegan) {
  const std::tuple<Move, float> moves[] = {
      {Move::FrontFlip, 1.0f},     {Move::Flipsecond, 1.0f},
      {Move::Butterflyflip, 1.2f}, {Move::InvertedDoublekick, 1.2f},
      {Move::HitReaction, 0.45f},  {Move::Dance, 2.0f},
      {Move::Listen, 1.0f},        {Move::Wave, 1.0f},
  };
  for (const auto& [move, length] : moves) {
    SCOPED_TRACE(static_cast<int>(move));
    float farthest = 0, lowest = 1e9f, jump = 0;
    Parts before = posed(move, 0);
    // Starting from the rest of the body, not from a pose of its own.
    if (move != Move::Dance) {
      EXPECT_LT(departure(before), 0.06f);
    }
    for (float t = 1.0f / 120; t <= length; t += 1.0f / 120) {
      const Parts p = posed(move, t);
      farthest = std::max(farthest, departure(p));
      lowest = std::min(lowest, boundsOf(p).lo.y);
      for (size_t i = 0; i < p.size(); ++i)
        jump = std::max(jump, glm::length(centre(p[i]) - centre(before[i])));
      before = p;
    }
    EXPECT_GT(farthest, 0.25f);
    EXPECT_GT(lowest, -0.005f);  // nothing through the ground, airborne or not
    EXPECT_LT(jump, 0.2f) << "no part leaps from one frame to the next";
    const bool ends =
        move != Move::Dance && move != Move::Listen && move != Move::Wave && move != Move::HitReaction;
    if (ends) {
      EXPECT_LT(departure(posed(move, length)), 0.06f) << "the move ends back on its feet";
    }
  }
}

TEST_F(PersonModelTest, FlipsTurnTheBodyOverForwardOrBackward) {
  // A quarter into the turn the head leads forward in the front flip and backward in the back flip; half
  // way it is below the hips.
  auto headAt = [](Move m, float t) { return centre(posed(m, t)[look::kHead]); };
  auto hipsAt = [](Move m, float t) { return centre(posed(m, t)[look::kPelvis]); };
  const float quarter = 0.2f + 0.55f * 0.3f, half = 0.2f + 0.55f * 0.5f;
  EXPECT_GT(headAt(Move::FrontFlip, quarter).z, hipsAt(Move::FrontFlip, quarter).z + 0.2f);
  EXPECT_LT(headAt(Move::Flipsecond, quarter).z, hipsAt(Move::Flipsecond, quarter).z - 0.2f);
  for (Move m : {Move::FrontFlip, Move::Flipsecond}) {
    EXPECT_LT(headAt(m, half).y, hipsAt(m, half).y);
    EXPECT_GT(boundsOf(posed(m, half)).lo.y, 0.2f);  // in the air
  }
  // The double kick lifts a foot above the hips.
  float highest = 0;
  for (float t = 0.15f; t < 0.6f; t += 0.02f)
    highest = std::max(highest, centre(posed(Move::InvertedDoublekick, t)[look::kFootR]).y);
  EXPECT_GT(highest, hipsAt(Move::Stand, 0).y);
}

TEST_F(PersonModelTest, TheHerosAnimatorStateAndItsTimeInStateDriveTheMove) {
  Renderer& r = character("person:hero");
  f.start();
  Animator& a = animatorOf(r);
  const Parts idle = draw(r);
  EXPECT_GT(centre(idle[look::kHead]).y, centre(idle[look::kPelvis]).y + 0.4f);
  a.play("FrontFlip");
  a.layers()[0].stateTime = 0.2 + 0.55 * 0.5;
  const Parts over = draw(r, 0.2);
  EXPECT_LT(centre(over[look::kHead]).y, centre(over[look::kPelvis]).y);
  // A move the scene data times at twice the length plays at half speed.
  a.layers()[0].timed.push_back({"FrontFlip", 2.0, "Idle", ""});
  a.layers()[0].stateTime = (0.2 + 0.55 * 0.5) * 2;
  const Parts slow = draw(r, 0);
  EXPECT_NEAR(centre(slow[look::kHead]).y, centre(over[look::kHead]).y, 0.01f);
  a.play("Idle");
  a.layers()[0].stateTime = 0.2;  // the move ended a while ago: eased back into standing
  const Parts back = draw(r, 0.2);
  EXPECT_NEAR(centre(back[look::kHead]).y, centre(idle[look::kHead]).y, 0.03f);
}

TEST_F(PersonModelTest, TheLookEasesFromOneMoveIntoTheNextWhereTheAnimatorCuts) {
  Renderer& r = character("person:dancer", "Dancer1", nullptr);
  mover(r).getComponent<Animator>()->layers()[0].states.push_back("Standingreact");
  f.start();
  Animator& a = animatorOf(r);
  a.play("Dancing");
  Parts dancing;
  for (int i = 0; i < 40; ++i) {
    a.layers()[0].stateTime += kFrame;
    dancing = draw(r);
  }
  auto farthest = [](const Parts& x, const Parts& y) {
    float d = 0;
    for (size_t i = 0; i < x.size(); ++i) d = std::max(d, glm::length(centre(x[i]) - centre(y[i])));
    return d;
  };
  // Hit a frame ago: the animator has cut from the dance to the reaction, which starts upright.
  a.play("Standingreact");
  a.layers()[0].stateTime = kFrame;
  Parts cut;
  look::PersonLooks unseen;  // a look that never saw the dance shows the cut as it is
  unseen.append(r, worldOf(r.gameObject()), {now + kFrame, static_cast<float>(kFrame), 0}, cut);
  const Parts eased = draw(r);
  ASSERT_GT(farthest(cut, dancing), 0.3f);
  EXPECT_LT(farthest(eased, dancing), 0.1f);
  // A few frames on, the reaction shows as the animator plays it.
  a.layers()[0].stateTime = 0.2;
  const Parts settled = draw(r, 0.2);
  Parts truth;
  look::PersonLooks fresh;
  fresh.append(r, worldOf(r.gameObject()), {now, 0.2f, 0}, truth);
  EXPECT_LT(farthest(settled, truth), 0.01f);
}

TEST_F(PersonModelTest, APedestrianTurnedRagdollFallsAndLiesOnTheGroundThenStandsWhenRevived) {
  Renderer& r = pedestrian();
  f.start();
  const float ground = kAt.y;
  const float standingTop = boundsOf(draw(r)).hi.y;
  EXPECT_NEAR(standingTop, ground + kHeight, 0.05f);
  // What the ragdoll switch does to the walking body: the animator and the walking collider go off.
  animatorOf(r).setEnabled(false);
  r.gameObject().getComponent<BoxCollider>()->setEnabled(false);
  const float early = boundsOf(draw(r, 0.1)).hi.y;
  Parts lying;
  for (int i = 0; i < 60; ++i) lying = draw(r);
  const Bounds b = boundsOf(lying);
  EXPECT_GT(early, ground + 1.2f);  // it goes over, not down at once
  EXPECT_LT(b.hi.y, ground + 0.5f);
  EXPECT_NEAR(b.lo.y, ground, 0.03f);
  EXPECT_GT(b.hi.x - b.lo.x + b.hi.z - b.lo.z, 1.5f);  // stretched out along the ground
  animatorOf(r).setEnabled(true);
  r.gameObject().getComponent<BoxCollider>()->setEnabled(true);
  EXPECT_NEAR(boundsOf(draw(r, 1)).hi.y, standingTop, 0.05f);  // switched off and on again, unseen a while
}

TEST_F(PersonModelTest, AGangsterInsideACarSitsAndOneAtItsDoorStandsWhereItsWheelsStand) {
  GameObject& car = f.object("Car");
  car.transform().setLocalPosition({5, 1.2f, -2});
  car.transform().setLocalRotation(angleAxis(40, kUp));
  car.addComponent<VehicleController>();
  car.addComponent<BoxCollider>().size = {2, 1.5f, 4.5f};
  Renderer& driver = character("person:gangster", "driver", &car);
  mover(driver).transform().setLocalPosition({-0.1f, -0.9f, 0.2f});
  mover(driver).transform().setLocalRotation(Quat(1, 0, 0, 0));
  Renderer& atDoor = character("person:gangster", "Gangster3", &car);
  mover(atDoor).transform().setLocalPosition({-1.6f, -0.5f, 0.6f});
  f.start();

  const Parts seated = draw(driver);
  const Bounds b = boundsOf(seated);
  EXPECT_LT(b.height(), 0.8f * kHeight);
  EXPECT_GT(b.height(), 0.6f * kHeight);
  EXPECT_LT(b.hi.y, 1.2f + 0.75f);  // under the roof
  // Knees out ahead of the hips, along the car's facing.
  const Vec3 ahead = car.transform().forward();
  EXPECT_GT(glm::dot(centre(seated[look::kShinL]) - centre(seated[look::kPelvis]), ahead), 0.2f);

  const Parts standing = draw(atDoor);
  EXPECT_NEAR(soles(standing), 1.2f - 0.75f, 0.02f);
  EXPECT_NEAR(boundsOf(standing).height(), kHeight, 0.1f * kHeight);
}

TEST_F(PersonModelTest, KindsAreToldApartByBuildAndColour) {
  auto build = [](PersonKind k) { return look::buildFor(k, std::nullopt, 7); };
  const PersonKind named[] = {PersonKind::Hero, PersonKind::Gangster, PersonKind::Waiter, PersonKind::Lady};
  std::set<std::tuple<float, float, float>> tops;
  for (PersonKind k : named) tops.insert({build(k).top.r, build(k).top.g, build(k).top.b});
  EXPECT_EQ(tops.size(), 4u);
  EXPECT_GT(build(PersonKind::Gangster).shoulders, build(PersonKind::Hero).shoulders + 0.02f);
  EXPECT_LT(build(PersonKind::Lady).shoulders, build(PersonKind::Hero).shoulders - 0.02f);
  EXPECT_TRUE(build(PersonKind::Lady).skirt && build(PersonKind::Lady).longHair);
  EXPECT_TRUE(build(PersonKind::Waiter).apron);
  // The waiter's shirt is white, his waistcoat dark.
  EXPECT_GT(build(PersonKind::Waiter).sleeves.r, 0.85f);
  EXPECT_LT(build(PersonKind::Waiter).top.r, 0.2f);
  // A material colours the coat, the dress or the suit.
  const Color coat{0.1f, 0.6f, 0.3f, 1};
  for (PersonKind k : {PersonKind::Pedestrian, PersonKind::Lady, PersonKind::Gangster, PersonKind::Dancer})
    EXPECT_EQ(look::buildFor(k, coat, 7).top, coat);
}

TEST_F(PersonModelTest, PedestriansVaryByObjectAndStayTheSameFromRunToRun) {
  std::set<std::tuple<float, float, float>> skins, hairs, legs;
  look::PersonLooks again;
  for (int i = 1; i <= 30; ++i) {
    Renderer& r = pedestrian("Pedestrian" + std::to_string(i));
    r.material = std::make_shared<Material>();
    r.material->name = "props_coat_blue";
    r.material->mainColor = {0.15f, 0.25f, 0.6f, 1};
    Parts p;
    people.append(r, worldOf(r.gameObject()), {1, 0.1f, 0}, p);
    Parts q;
    again.append(r, worldOf(r.gameObject()), {1, 0.1f, 0}, q);
    ASSERT_EQ(p.size(), q.size());
    for (size_t k = 0; k < p.size(); ++k) EXPECT_EQ(p[k].color, q[k].color);
    EXPECT_EQ(p[look::kTorso].color, r.material->mainColor);
    const Color s = p[look::kHead].color, h = p[look::kHair].color, l = p[look::kThighL].color;
    skins.insert({s.r, s.g, s.b});
    hairs.insert({h.r, h.g, h.b});
    legs.insert({l.r, l.g, l.b});
  }
  EXPECT_GE(skins.size(), 4u);
  EXPECT_GE(hairs.size(), 4u);
  EXPECT_GE(legs.size(), 3u);
}

TEST_F(PersonModelTest, ModelsItDoesNotKnowAreLeftToTheRenderer) {
  Renderer& r = character("person:robot");
  f.start();
  Parts out;
  EXPECT_FALSE(people.append(r, worldOf(r.gameObject()), {1, 0.1f, 0}, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(look::PersonLooks::known("person:robot"));
  for (const char* kind : kKinds) EXPECT_TRUE(look::PersonLooks::known(kind));
}

}  // namespace
}  // namespace cr::testing
