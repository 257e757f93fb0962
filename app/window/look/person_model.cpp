#include "app/window/look/person_model.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <string>

#include "platform/animator.h"
#include "platform/object.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/time.h"

namespace cr::look {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTau = 2 * kPi;

// The moves' lengths as the scene data times them; a timed state of another length is played at its own.
constexpr float kFlipSeconds = 1.0f;
constexpr float kButterflySeconds = 1.2f;
constexpr float kDoubleKickSeconds = 1.2f;
constexpr float kFallSeconds = 0.7f;
// Faster than anyone runs: a body moved this fast was put somewhere else, not carried there by its legs.
constexpr float kLeapSpeed = 15;
// How long the look takes to ease from one move into the next.
constexpr float kEaseSeconds = 0.15f;

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
float smooth(float x) {
  x = clamp01(x);
  return x * x * (3 - 2 * x);
}
float smoothstep(float a, float b, float x) { return smooth((x - a) / (b - a)); }
// 0 at the ends of [a, b], 1 in the middle: a move's rise and fall.
float arc(float a, float b, float x) {
  if (x <= a || x >= b) return 0;
  return std::sin(kPi * (x - a) / (b - a));
}

glm::mat4 rx(float a) { return glm::rotate(glm::mat4(1.0f), a, Vec3(1, 0, 0)); }
glm::mat4 ry(float a) { return glm::rotate(glm::mat4(1.0f), a, Vec3(0, 1, 0)); }
glm::mat4 rz(float a) { return glm::rotate(glm::mat4(1.0f), a, Vec3(0, 0, 1)); }
glm::mat4 move(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), Vec3(x, y, z)); }
glm::mat4 scale(float x, float y, float z) { return glm::scale(glm::mat4(1.0f), Vec3(x, y, z)); }

// Both limbs of a pair, left then right.
void both(std::array<float, 2>& a, float v) { a = {v, v}; }

}  // namespace

Pose blend(const Pose& a, const Pose& b, float t) {
  auto m = [t](float x, float y) { return x + (y - x) * t; };
  // A turn of the whole body by the shortest way from a's angle to b's.
  auto turn = [t](float x, float y) { return y + std::remainder(x - y, kTau) * (1 - t); };
  auto m2 = [&m](const std::array<float, 2>& x, const std::array<float, 2>& y) {
    return std::array<float, 2>{m(x[0], y[0]), m(x[1], y[1])};
  };
  Pose p;
  p.hipPitch = m2(a.hipPitch, b.hipPitch);
  p.hipRoll = m2(a.hipRoll, b.hipRoll);
  p.knee = m2(a.knee, b.knee);
  p.shoulderPitch = m2(a.shoulderPitch, b.shoulderPitch);
  p.shoulderRoll = m2(a.shoulderRoll, b.shoulderRoll);
  p.elbow = m2(a.elbow, b.elbow);
  p.spinePitch = m(a.spinePitch, b.spinePitch);
  p.spineRoll = m(a.spineRoll, b.spineRoll);
  p.spineYaw = m(a.spineYaw, b.spineYaw);
  p.headPitch = m(a.headPitch, b.headPitch);
  p.headRoll = m(a.headRoll, b.headRoll);
  p.headYaw = m(a.headYaw, b.headYaw);
  p.bodyPitch = turn(a.bodyPitch, b.bodyPitch);
  p.bodyRoll = turn(a.bodyRoll, b.bodyRoll);
  p.bodyYaw = turn(a.bodyYaw, b.bodyYaw);
  p.lift = m(a.lift, b.lift);
  p.lie = m(a.lie, b.lie);
  return p;
}

namespace {

Pose standing(float t) {
  Pose p;
  p.spinePitch = 0.015f * std::sin(kTau * t / 4);  // breathing
  both(p.shoulderRoll, 0.08f);
  both(p.elbow, 0.12f);
  return p;
}

// Standing, walking and running: one gait whose swing grows with speed.
Pose gait(float speed, float phase, float t) {
  if (speed < kStandSpeed) return standing(t);
  const float run = smoothstep(2.4f, 4.2f, speed);
  const float walkSwing = 0.42f * std::clamp(speed / 1.3f, 0.4f, 1.0f);
  const float swing = walkSwing + (0.75f - walkSwing) * run;
  const float w = kTau * phase, s = std::sin(w), c = std::cos(w);
  Pose p;
  p.hipPitch = {swing * s, -swing * s};
  // The leg swinging forward bends its knee to clear the ground; the one it stands on stays straight.
  const float kneeBase = 0.04f + 0.26f * run, kneeSwing = 0.6f + 0.9f * run;
  p.knee = {kneeBase + kneeSwing * std::max(0.0f, c), kneeBase + kneeSwing * std::max(0.0f, -c)};
  const float armSwing = swing * (0.8f + 0.3f * run);
  p.shoulderPitch = {-armSwing * s, armSwing * s};
  both(p.shoulderRoll, 0.07f);
  both(p.elbow, 0.2f + 1.3f * run + 0.15f * std::abs(s));
  p.spinePitch = 0.04f + 0.2f * run;
  p.spineYaw = 0.1f * swing * s;
  p.headPitch = -0.5f * p.spinePitch;
  p.lift = 0.02f * run * std::abs(std::sin(2 * w));
  return p;
}

Pose dance(float t) {
  const float b = kTau * t;  // one sway a second: two beats
  const float up = std::max(0.0f, std::sin(b)), down = std::max(0.0f, -std::sin(b));
  Pose p;
  const float bounce = 0.25f + 0.22f * std::abs(std::sin(b));
  both(p.knee, bounce);
  both(p.hipPitch, 0.5f * bounce);
  p.hipRoll = {0.14f * up, 0.14f * down};
  p.shoulderRoll = {1.0f + 1.1f * up, 1.0f + 1.1f * down};
  both(p.shoulderPitch, 0.5f);
  p.elbow = {1.1f + 0.4f * std::sin(2 * b), 1.1f - 0.4f * std::sin(2 * b)};
  p.spineRoll = 0.14f * std::sin(b);
  p.bodyYaw = 0.3f * std::sin(0.5f * b);
  p.headRoll = 0.15f * std::sin(b);
  p.headPitch = 0.1f * std::sin(2 * b);
  return p;
}

Pose listening(float t) {
  Pose p;
  p.headRoll = 0.3f;
  p.headPitch = 0.2f;
  p.headYaw = 0.25f;
  p.spinePitch = 0.12f;
  // A hand cupped to the ear, the other on the hip.
  p.shoulderPitch = {-0.3f, 0.35f};
  p.shoulderRoll = {0.55f, 0.95f};
  p.elbow = {1.4f, 2.4f};
  return blend(standing(t), p, smoothstep(0, 0.3f, t));
}

Pose waving(float t) {
  Pose p = standing(t);
  p.shoulderRoll[1] = 2.45f + 0.3f * std::sin(kTau * 2 * t);
  p.shoulderPitch[1] = 0.25f;
  p.elbow[1] = 0.35f;
  p.headYaw = 0.1f;
  return blend(standing(t), p, smoothstep(0, 0.3f, t));
}

Pose hitReaction(float t) {
  const float e = t < 0.1f ? smooth(t / 0.1f) : 1 - smooth((t - 0.1f) / 0.8f);
  Pose p = standing(0);
  p.spinePitch = -0.45f * e;
  p.headPitch = -0.5f * e;
  p.bodyPitch = -0.12f * e;
  both(p.shoulderPitch, 0.9f * e);
  both(p.shoulderRoll, 0.08f + 0.42f * e);
  both(p.elbow, 0.12f + 0.58f * e);
  p.hipPitch = {0.2f * e, -0.35f * e};
  p.knee = {0.35f * e, 0.1f * e};
  return p;
}

// A crouch to spring from or land in, `c` 0..1 deep; 0 is standing still.
Pose crouch(float c) {
  Pose p = standing(0);
  both(p.knee, 1.2f * c);
  both(p.hipPitch, 0.75f * c);
  p.spinePitch = 0.45f * c;
  both(p.shoulderPitch, -0.5f * c);
  both(p.elbow, 0.12f + 0.2f * c);
  return p;
}

// Front flip (forward = +1) and back flip (-1): crouch, a tucked turn in the air, land. Each phase starts
// in the pose the last one ended in.
Pose flip(float u, float forward) {
  if (u < 0.2f) return crouch(smooth(u / 0.2f));
  if (u >= 0.75f) return crouch(1 - smooth((u - 0.75f) / 0.25f));
  const float a = (u - 0.2f) / 0.55f, k = std::sin(kPi * a);
  Pose tuck = crouch(1);
  both(tuck.knee, 2.1f);
  both(tuck.hipPitch, 1.7f);
  both(tuck.shoulderPitch, forward > 0 ? 0.5f : 2.4f);  // a back flip throws the arms up
  both(tuck.elbow, 1.4f);
  Pose p = blend(crouch(1), tuck, k);
  p.bodyPitch = forward * kTau * smooth(a);
  p.lift = 0.45f * k;
  return p;
}

// A spinning kick, the body near level in the air with the legs scissored.
Pose butterfly(float u) {
  // The wind-up: bent forward, turned against the spin, arms out.
  auto windUp = [](float c) {
    Pose p = crouch(0.6f * c);
    p.spinePitch = 0.8f * c;
    p.bodyYaw = -0.6f * c;
    both(p.shoulderRoll, 0.08f + 1.12f * c);
    return p;
  };
  if (u < 0.25f) return windUp(smooth(u / 0.25f));
  if (u >= 0.85f) return windUp(1 - smooth((u - 0.85f) / 0.15f));
  const float a = (u - 0.25f) / 0.6f, k = std::sin(kPi * a);
  Pose spread = windUp(1);
  spread.spinePitch = 0;
  spread.hipPitch = {0.95f, -1.1f};
  both(spread.knee, 0.2f);
  both(spread.shoulderRoll, 1.5f);
  spread.headPitch = -0.6f;
  Pose p = blend(windUp(1), spread, k);
  p.bodyYaw = -0.6f + kTau * smooth(a);  // one whole turn: it lands as it left
  p.bodyPitch = 1.3f * k;
  p.lift = 0.35f * k;
  return p;
}

// A high kick with the right leg, then a jumping kick with the left, leaning far back; from a crouch and
// back into one.
Pose doubleKick(float u) {
  const float c =
      0.5f * (u < 0.15f ? smooth(u / 0.15f) : 1 - smooth((u - 0.15f) / 0.15f)) + 0.5f * arc(0.85f, 1.0f, u);
  Pose p = crouch(c);
  const float k1 = arc(0.15f, 0.5f, u), k2 = arc(0.5f, 0.9f, u);
  p.hipPitch[0] += 1.9f * k2;
  p.hipPitch[1] += 1.85f * k1 + 0.6f * k2;
  p.knee[0] += 0.1f * k2;
  p.knee[1] += 0.15f * k1 + 1.2f * k2;
  p.spinePitch += -0.45f * k1 - 0.3f * k2;
  p.bodyPitch = -0.25f * k1 - 1.1f * k2;
  p.lift = 0.3f * k2;
  for (float& r : p.shoulderRoll) r += 0.9f * k1 + 1.2f * k2;
  p.headPitch += 0.3f * (k1 + k2);
  return p;
}

Pose falling(float t) {
  const float u = clamp01(t / kFallSeconds), lie = u * u;  // gathers speed as it goes over
  Pose p;
  p.lie = lie;
  both(p.shoulderRoll, 0.4f + 0.8f * lie);
  both(p.shoulderPitch, 0.9f * std::sin(kPi * u));  // thrown up, then down on the ground
  p.elbow = {0.1f + 0.2f * (1 - lie), 0.1f + 0.5f * (1 - lie)};
  p.hipRoll = {0.12f * lie, 0.18f * lie};
  p.hipPitch = {0.35f * lie, 0.1f * lie};  // one knee drawn up, the shin back down to the ground
  p.knee = {0.5f * lie, 0.12f * lie};
  p.headYaw = 0.5f * lie;
  p.headPitch = -0.3f * std::sin(kPi * u);
  return p;
}

Pose seated() {
  Pose p;
  both(p.hipPitch, 1.55f);
  both(p.knee, 1.5f);
  both(p.shoulderPitch, 0.75f);
  both(p.elbow, 0.6f);
  p.spinePitch = -0.08f;
  return p;
}

uint32_t hashName(std::string_view s, uint32_t h = 2166136261u) {
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

// Deterministic 0..1 from a seed and a salt.
float pick(uint32_t seed, uint32_t salt) {
  uint32_t h = (seed ^ (salt * 0x9e3779b9u)) * 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffu) / 65535.0f;
}
template <size_t N>
Color pickColor(const std::array<Color, N>& colors, uint32_t seed, uint32_t salt) {
  return colors[std::min(N - 1, static_cast<size_t>(pick(seed, salt) * N))];
}

constexpr std::array<Color, 6> kSkins{{{0.94f, 0.78f, 0.66f, 1},
                                       {0.87f, 0.68f, 0.53f, 1},
                                       {0.76f, 0.56f, 0.42f, 1},
                                       {0.62f, 0.43f, 0.3f, 1},
                                       {0.46f, 0.31f, 0.21f, 1},
                                       {0.33f, 0.22f, 0.15f, 1}}};
constexpr std::array<Color, 6> kHairs{{{0.06f, 0.05f, 0.05f, 1},
                                       {0.2f, 0.13f, 0.08f, 1},
                                       {0.38f, 0.24f, 0.13f, 1},
                                       {0.78f, 0.64f, 0.38f, 1},
                                       {0.6f, 0.6f, 0.6f, 1},
                                       {0.5f, 0.2f, 0.1f, 1}}};
constexpr std::array<Color, 5> kTrousers{{{0.18f, 0.26f, 0.45f, 1},
                                          {0.52f, 0.46f, 0.33f, 1},
                                          {0.3f, 0.3f, 0.32f, 1},
                                          {0.1f, 0.1f, 0.11f, 1},
                                          {0.35f, 0.25f, 0.18f, 1}}};
constexpr std::array<Color, 3> kShoes{
    {{0.07f, 0.06f, 0.05f, 1}, {0.3f, 0.18f, 0.1f, 1}, {0.85f, 0.85f, 0.85f, 1}}};
constexpr std::array<Color, 4> kDancerLegs{
    {{0.1f, 0.1f, 0.12f, 1}, {0.95f, 0.85f, 0.2f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.2f, 0.75f, 0.8f, 1}}};

// Bounds of the unit shapes before their part's matrix: half extents.
Vec3 unitHalfExtents(Shape s) {
  switch (s) {
    case Shape::Cylinder:
    case Shape::Capsule:
      return {0.5f, 1.0f, 0.5f};
    case Shape::Plane:
      return {0.5f, 0.0f, 0.5f};
    default:
      return {0.5f, 0.5f, 0.5f};
  }
}

// The foot of the person (the bottom of the collider or of the renderer's own shape) and its height, in
// the renderer's object's own space.
struct Stance {
  Vec3 foot{0, -1, 0};
  float height = 2;
};

Stance stanceOf(const Renderer& r) {
  const GameObject& o = r.gameObject();
  if (const auto* box = o.getComponent<BoxCollider>())
    return {box->center - Vec3(0, box->size.y / 2, 0), box->size.y};
  if (const auto* cap = o.getComponent<CapsuleCollider>())
    return {cap->center - Vec3(0, cap->height / 2, 0), cap->height};
  if (r.shape == "capsule" || r.shape == "cylinder") return {{0, -1, 0}, 2};
  if (r.shape == "plane") return {{0, 0, 0}, 1};
  return {{0, -0.5f, 0}, 1};
}

const Animator* animatorOf(const GameObject& o) {
  if (const auto* a = o.getComponent<Animator>()) return a;
  if (const GameObject* p = o.parent()) return p->getComponent<Animator>();
  return nullptr;
}

// A ragdoll: its animator and its own walking collider are both switched off (the limbs took over).
bool isRagdoll(const Animator* a) {
  if (!a || a->enabled()) return false;
  for (const Collider* c : a->gameObject().getComponents<Collider>())
    if (!c->isTrigger && !c->enabled()) return true;
  return false;
}

// The car a person belongs to: the nearest ancestor with a vehicle controller.
const GameObject* carOf(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p->getComponent<VehicleController>()) return p;
  return nullptr;
}

glm::mat4 worldMatrix(const Transform& t) {
  return glm::scale(glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()),
                    t.lossyScale());
}

}  // namespace

std::optional<PersonKind> personKindNamed(std::string_view model) {
  if (model == "person:hero") return PersonKind::Hero;
  if (model == "person:gangster") return PersonKind::Gangster;
  if (model == "person:waiter") return PersonKind::Waiter;
  if (model == "person:dancer") return PersonKind::Dancer;
  if (model == "person:lady") return PersonKind::Lady;
  if (model == "person:pedestrian") return PersonKind::Pedestrian;
  return std::nullopt;
}

Move moveFor(std::string_view state, float speed) {
  if (state == "Dancing") return Move::Dance;
  if (state == "man_listen") return Move::Listen;
  if (state == "Waving") return Move::Wave;
  if (state == "Standingreact") return Move::HitReaction;
  if (state == "FrontFlip") return Move::FrontFlip;
  if (state == "Flipsecond") return Move::Flipsecond;
  if (state == "Butterflyflip") return Move::Butterflyflip;
  if (state == "InvertedDoublekick") return Move::InvertedDoublekick;
  if (speed < kStandSpeed) return Move::Stand;
  return speed < kRunSpeed ? Move::Walk : Move::Run;
}

float strideLength(float height, float speed) {
  return height * (0.8f + 1.2f * smoothstep(2.4f, 4.2f, speed));
}

Pose poseFor(Move move, float seconds, float speed, float phase) {
  switch (move) {
    case Move::Stand:
      return standing(seconds);
    case Move::Walk:
    case Move::Run:
      return gait(std::max(speed, kStandSpeed), phase, seconds);
    case Move::Dance:
      return dance(seconds);
    case Move::Listen:
      return listening(seconds);
    case Move::Wave:
      return waving(seconds);
    case Move::FrontFlip:
      return flip(clamp01(seconds / kFlipSeconds), 1);
    case Move::Flipsecond:
      return flip(clamp01(seconds / kFlipSeconds), -1);
    case Move::Butterflyflip:
      return butterfly(clamp01(seconds / kButterflySeconds));
    case Move::InvertedDoublekick:
      return doubleKick(clamp01(seconds / kDoubleKickSeconds));
    case Move::HitReaction:
      return hitReaction(seconds);
    case Move::Fall:
      return falling(seconds);
    case Move::Seated:
      return seated();
  }
  return standing(seconds);
}

Build buildFor(PersonKind kind, std::optional<Color> main, uint32_t seed) {
  Build b;
  switch (kind) {
    case PersonKind::Hero:
      b.top = b.sleeves = main.value_or(Color{0.3f, 0.19f, 0.12f, 1});  // leather jacket
      b.legs = {0.2f, 0.3f, 0.5f, 1};                                   // jeans
      b.front = {0.86f, 0.86f, 0.82f, 1};                               // T-shirt under the open jacket
      b.shirtFront = true;
      b.shoes = {0.22f, 0.13f, 0.08f, 1};
      b.hair = {0.14f, 0.09f, 0.06f, 1};
      b.skin = {0.86f, 0.66f, 0.52f, 1};
      b.shoulders = 0.25f;
      break;
    case PersonKind::Gangster:
      b.top = b.sleeves = b.legs = main.value_or(Color{0.12f, 0.12f, 0.14f, 1});  // dark suit
      b.front = {0.93f, 0.93f, 0.93f, 1};
      b.shirtFront = b.tie = true;
      b.hair = kHairs[0];
      b.skin = {0.78f, 0.6f, 0.47f, 1};
      b.shoulders = 0.29f;
      b.hips = 0.2f;
      b.girth = 1.15f;
      break;
    case PersonKind::Waiter:
      b.top = main.value_or(Color{0.07f, 0.07f, 0.08f, 1});  // waistcoat
      b.sleeves = b.front = {0.95f, 0.95f, 0.95f, 1};        // white shirt
      b.shirtFront = b.apron = true;
      b.legs = {0.08f, 0.08f, 0.09f, 1};
      b.hair = kHairs[1];
      b.skin = {0.9f, 0.72f, 0.6f, 1};
      b.shoulders = 0.24f;
      break;
    case PersonKind::Dancer:
      b.top = main.value_or(Color{0.85f, 0.3f, 0.7f, 1});
      b.sleeves = b.skin = pickColor(kSkins, seed, 1);  // bare arms
      b.legs = pickColor(kDancerLegs, seed, 2);
      b.hair = pickColor(kHairs, seed, 3);
      b.shoes = {0.9f, 0.9f, 0.9f, 1};
      b.shoulders = 0.235f;
      b.girth = 0.95f;
      break;
    case PersonKind::Lady:
      b.top = b.legs = main.value_or(Color{0.55f, 0.08f, 0.18f, 1});  // the dress, sleeveless
      b.skirt = b.longHair = b.bareShins = true;
      b.hair = {0.42f, 0.22f, 0.1f, 1};
      b.skin = b.sleeves = {0.92f, 0.75f, 0.63f, 1};
      b.shoes = {0.12f, 0.02f, 0.04f, 1};
      b.shoulders = 0.215f;
      b.hips = 0.19f;
      b.girth = 0.85f;
      break;
    case PersonKind::Pedestrian:
      b.top = b.sleeves = main.value_or(Color{0.45f, 0.45f, 0.48f, 1});  // the coat
      b.coatTail = true;
      b.skin = pickColor(kSkins, seed, 1);
      b.hair = pickColor(kHairs, seed, 2);
      b.legs = pickColor(kTrousers, seed, 3);
      b.shoes = pickColor(kShoes, seed, 4);
      b.shoulders = 0.23f + 0.035f * pick(seed, 5);
      b.girth = 0.92f + 0.2f * pick(seed, 6);
      break;
  }
  return b;
}

std::pair<float, float> partHeightRange(const Part& part) {
  const Vec3 h = unitHalfExtents(part.shape);
  const glm::mat4& m = part.transform;
  const float reach = std::abs(m[0][1]) * h.x + std::abs(m[1][1]) * h.y + std::abs(m[2][1]) * h.z;
  return {m[3][1] - reach, m[3][1] + reach};
}

void buildPerson(const Build& b, const Pose& pose, float H, const glm::mat4& frame, Parts& out) {
  const size_t first = out.size();
  const float g = b.girth;
  auto add = [&out](Shape shape, const glm::mat4& m, Color c, bool shadow = true) {
    Part p;
    p.shape = shape;
    p.transform = m;
    p.color = c;
    p.castsShadow = shadow;  // details on the body's surface add nothing to its shadow
    out.push_back(p);
  };
  // A limb hanging down from joint frame `j`: a capsule `len` long and `r` thick.
  auto limb = [&](const glm::mat4& j, float len, float r, Color c) {
    add(Shape::Capsule, j * move(0, -len / 2, 0) * scale(2 * r, len / 2, 2 * r), c);
  };

  // Heights in body heights: hip joints at .51, waist .56, shoulders .81, chin .865, crown 1.
  const float thigh = 0.24f * H, shin = 0.235f * H, upperArm = 0.175f * H, forearm = 0.155f * H;
  const glm::mat4 lie = rx(-pose.lie * kPi / 2);  // pivots on the feet, falling onto its back
  const glm::mat4 bodyTurn = ry(pose.bodyYaw) * rx(pose.bodyPitch) * rz(-pose.bodyRoll);
  const glm::mat4 pelvis = lie * move(0, 0.51f * H, 0) * bodyTurn;
  const glm::mat4 spine =
      pelvis * move(0, 0.05f * H, 0) * ry(pose.spineYaw) * rx(pose.spinePitch) * rz(-pose.spineRoll);
  const glm::mat4 head =
      spine * move(0, 0.265f * H, 0) * ry(pose.headYaw) * rx(pose.headPitch) * rz(-pose.headRoll);

  add(Shape::Sphere, head * move(0, 0.105f * H, 0.005f * H) * scale(0.1f * H, 0.13f * H, 0.115f * H), b.skin);
  // The hair: a cap over the crown and the back of the head, the hairline a few centimetres above the brow.
  add(Shape::Sphere, head * move(0, 0.125f * H, -0.005f * H) * scale(0.108f * H, 0.105f * H, 0.124f * H),
      b.hair);
  add(Shape::Capsule, spine * move(0, 0.275f * H, 0) * scale(0.056f * H, 0.035f * H, 0.056f * H), b.skin);
  const float chest = 0.125f * H * g;
  const float armThickness = 0.031f * H * g;
  add(Shape::Box, spine * move(0, 0.13f * H, 0) * scale(b.shoulders * H - 2 * armThickness, 0.26f * H, chest),
      b.top);
  add(Shape::Box, pelvis * move(0, 0.02f * H, 0) * scale(b.hips * H, 0.1f * H, 0.12f * H * g),
      b.skirt || b.coatTail ? b.top : b.legs);

  // Arms, left (-x) then right (+x).
  std::array<glm::mat4, 2> elbows, wrists;
  std::array<glm::mat4, 2> shoulders;
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    shoulders[i] = spine * move(side * (b.shoulders * H / 2 - armThickness), 0.245f * H, 0) *
                   rz(side * pose.shoulderRoll[i]) * rx(-pose.shoulderPitch[i]);
    elbows[i] = shoulders[i] * move(0, -upperArm, 0) * rx(-pose.elbow[i]);
    wrists[i] = elbows[i] * move(0, -forearm, 0);
  }
  for (int i = 0; i < 2; ++i) limb(shoulders[i], upperArm, armThickness, b.sleeves);
  for (int i = 0; i < 2; ++i) limb(elbows[i], forearm, 0.026f * H * g, b.sleeves);
  for (int i = 0; i < 2; ++i)
    add(Shape::Sphere, wrists[i] * move(0, -0.035f * H, 0) * scale(0.05f * H, 0.075f * H, 0.035f * H), b.skin,
        false);

  // Legs; the feet keep the body's own tilt but not the legs', so they meet the ground flat.
  std::array<glm::mat4, 2> hips, knees;
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    hips[i] = pelvis * move(side * (b.hips / 2 - 0.045f * g) * H, 0, 0) * rz(side * pose.hipRoll[i]) *
              rx(-pose.hipPitch[i]);
    knees[i] = hips[i] * move(0, -thigh, 0) * rx(pose.knee[i]);
  }
  for (int i = 0; i < 2; ++i) limb(hips[i], thigh, 0.046f * H * g, b.legs);
  for (int i = 0; i < 2; ++i) limb(knees[i], shin, 0.034f * H * g, b.bareShins ? b.skin : b.legs);
  const glm::mat4 footTurn = lie * bodyTurn;
  for (int i = 0; i < 2; ++i) {
    const Vec3 ankle(knees[i] * glm::vec4(0, -shin, 0, 1));
    glm::mat4 turn = footTurn;
    turn[3] = glm::vec4(ankle, 1);
    add(Shape::Box, turn * move(0, -0.015f * H, 0.035f * H) * scale(0.055f * H * g, 0.04f * H, 0.145f * H),
        b.shoes);
  }

  // The nose, so that a face reads as one from afar, and the clothes over the body.
  const Color nose{b.skin.r * 0.9f, b.skin.g * 0.85f, b.skin.b * 0.85f, 1};
  add(Shape::Sphere, head * move(0, 0.09f * H, 0.06f * H) * scale(0.02f * H, 0.03f * H, 0.025f * H), nose,
      false);
  if (b.shirtFront)
    add(Shape::Box, spine * move(0, 0.19f * H, chest / 2) * scale(0.075f * H, 0.13f * H, 0.012f * H), b.front,
        false);
  if (b.tie)
    add(Shape::Box,
        spine * move(0, 0.18f * H, chest / 2 + 0.006f * H) * scale(0.022f * H, 0.12f * H, 0.01f * H),
        Color{0.45f, 0.05f, 0.08f, 1}, false);
  if (b.apron)
    add(Shape::Box,
        pelvis * move(0, -0.1f * H, 0.068f * H * g) * scale(b.hips * H * 1.05f, 0.25f * H, 0.012f * H),
        b.front);
  if (b.skirt)
    add(Shape::Cylinder,
        pelvis * move(0, -0.075f * H, 0) * scale(b.hips * H * 1.3f, 0.125f * H, 0.16f * H * g), b.top);
  if (b.coatTail)
    add(Shape::Box, pelvis * move(0, -0.055f * H, 0) * scale(b.hips * H * 1.08f, 0.2f * H, 0.13f * H * g),
        b.top);
  if (b.longHair)
    add(Shape::Box, head * move(0, 0.06f * H, -0.045f * H) * scale(0.095f * H, 0.14f * H, 0.04f * H), b.hair);

  // Onto the ground: the lower sole at y = 0 (or, turned over, the lowest part), then up by the jump.
  float lowestFoot = 1e9f, lowest = 1e9f;
  for (size_t i = first; i < out.size(); ++i) {
    const float bottom = partHeightRange(out[i]).first;
    lowest = std::min(lowest, bottom);
    if (i == first + kFootL || i == first + kFootR) lowestFoot = std::min(lowestFoot, bottom);
  }
  const float rise = std::max(-lowestFoot, -lowest) + pose.lift * H;
  const glm::mat4 place = frame * move(0, rise, 0);
  for (size_t i = first; i < out.size(); ++i) out[i].transform = place * out[i].transform;
}

bool PersonLooks::known(std::string_view model) { return personKindNamed(model).has_value(); }

bool PersonLooks::append(const Renderer& renderer, const glm::mat4& world, const LookFrame& frame,
                         Parts& out) {
  const auto kind = personKindNamed(renderer.model);
  if (!kind) return false;
  const GameObject& object = renderer.gameObject();

  // The person's frame: feet at the bottom of its collider, upright along the object's axes, as tall as
  // the collider in the world.
  const Stance stance = stanceOf(renderer);
  const Vec3 upAxis(world[1]);
  const float height = glm::length(upAxis) * stance.height;
  if (!(height > 1e-3f)) return true;  // squashed flat: nothing to draw
  const Vec3 y = glm::normalize(upAxis);
  Vec3 x = Vec3(world[0]) - glm::dot(Vec3(world[0]), y) * y;
  x = glm::length(x) > 1e-6f ? glm::normalize(x) : glm::normalize(glm::cross(y, Vec3(world[2])));
  const Vec3 z = glm::cross(x, y);
  Vec3 feet(world * glm::vec4(stance.foot, 1));
  // One of a car's people: inside the body's outline they sit; outside it (at the door) they stand on the
  // ground the car's wheels stand on, the bottom of its collider.
  bool seatedInCar = false;
  if (const GameObject* car = carOf(object)) {
    const BoxCollider* body = car->getComponent<BoxCollider>();
    const glm::mat4 carWorld = worldMatrix(car->transform());
    const Vec3 local(glm::inverse(carWorld) * glm::vec4(feet, 1));
    const Vec3 half = body ? body->size / 2.0f : Vec3(0.9f, 0.7f, 2.1f);
    const Vec3 mid = body ? body->center : Vec3(0, 0, 0);
    seatedInCar = std::abs(local.x - mid.x) < half.x && std::abs(local.z - mid.z) < half.z;
    if (!seatedInCar && body) feet = Vec3(carWorld * glm::vec4(local.x, mid.y - half.y, local.z, 1));
  }
  if (!std::isfinite(feet.x + feet.y + feet.z)) return true;  // a body thrown out of the world: not drawn
  const glm::mat4 personFrame(glm::vec4(x, 0), glm::vec4(y, 0), glm::vec4(z, 0), glm::vec4(feet, 1));

  // Motion since this person was last drawn: speed from the change of position, stride phase from the
  // distance. A frame with no clock of its own (time 0) reads the game's.
  const double now = frame.time > 0 ? frame.time : renderer.time().time();
  Motion& m = motion_[&renderer];
  const double since = now - m.lastTime;
  const bool returning = m.lastTime < 0 || since > 0.5 || since < 0;  // first seen, or back after a while
  Vec3 step = feet - m.lastPosition;
  step -= glm::dot(step, y) * y;
  const float travelled = glm::length(step);
  const float measured = since > 0 ? travelled / static_cast<float>(since) : 0;
  if (returning || !std::isfinite(travelled) || measured > kLeapSpeed) {
    m.speed = 0;  // or placed somewhere else at once
  } else if (since > 0) {
    const float follow = 1 - std::exp(-static_cast<float>(since) / 0.12f);
    m.speed += (measured - m.speed) * follow;
    m.phase = std::fmod(m.phase + travelled / strideLength(height, m.speed), 1000.0f);
  }
  m.lastPosition = feet;
  m.lastTime = now;

  const Animator* animator = animatorOf(object);
  Move move = Move::Stand;
  float seconds = static_cast<float>(now);
  std::string state;
  double begun = 0;  // how long ago the animator started a state new since the last frame
  if (isRagdoll(animator)) {
    if (m.fallenAt < 0) m.fallenAt = now;
    move = Move::Fall;
    seconds = static_cast<float>(now - m.fallenAt);
  } else {
    m.fallenAt = -1;
    if (animator && !animator->layers().empty()) {
      const Animator::Layer& layer = animator->layers().front();
      state = layer.current;
      if (state != m.state) begun = layer.stateTime;
      move = moveFor(state, m.speed);
      if (move != Move::Stand && move != Move::Walk && move != Move::Run) {
        seconds = static_cast<float>(layer.stateTime);
        // A move timed to another length in the scene data plays at that length.
        const float own = move == Move::FrontFlip || move == Move::Flipsecond ? kFlipSeconds
                          : move == Move::Butterflyflip                       ? kButterflySeconds
                          : move == Move::InvertedDoublekick                  ? kDoubleKickSeconds
                                                                              : 0;
        if (const Animator::TimedState* timed = layer.timedState(state);
            own > 0 && timed && timed->seconds > 0)
          seconds *= own / static_cast<float>(timed->seconds);
      }
    } else {
      move = moveFor("", m.speed);
    }
    if (seatedInCar && (move == Move::Stand || move == Move::Walk || move == Move::Run)) move = Move::Seated;
  }

  const uint32_t seed = hashName(object.name(), object.parent() ? hashName(object.parent()->name()) : 0u);
  // People dancing together are not in step.
  if (move == Move::Dance) seconds += 0.37f * static_cast<float>(seed % 8);
  std::optional<Color> main;
  if (renderer.material && !renderer.material->name.empty()) main = renderer.material->mainColor;
  const Pose target = poseFor(move, seconds, m.speed, m.phase);
  if (returning) {
    m.move = move;
    m.moveSince = now - kEaseSeconds;
  } else if (move != m.move) {
    m.from = m.shown;
    m.move = move;
    m.moveSince = now - begun;
  }
  m.state = state;
  const float eased = smooth(static_cast<float>(now - m.moveSince) / kEaseSeconds);
  m.shown = eased < 1 ? blend(m.from, target, eased) : target;
  buildPerson(buildFor(*kind, main, seed), m.shown, height, personFrame, out);

  // Forget people not drawn for a while (switched off or gone) so the table stays small.
  if (motion_.size() > 256)
    std::erase_if(motion_, [now](const auto& e) { return now - e.second.lastTime > 2.0; });
  return true;
}

}  // namespace cr::look
