// The pursuit driver: a car that hunts another through the city with its own pedals and steering.
//
// What it sees of the world, on the ground plane: the solid scenery (box colliders with no body that
// stand where a car drives, so the ground is not one of them), each box widened by `clearance`; and the
// road graph, the points of the scene's road lanes joined along each lane in its direction and, at a
// crossing, to every other point there. A plan (every kPlanSeconds) measures from every point the way
// to the target along the graph, the last leg straight across open ground; the car heads for the
// farthest point of its best way that it sees clear, so it keeps to the lanes where buildings stand and
// cuts the corner wherever the ground is open. With nothing between them it drives straight at the
// target, a little ahead of where the target is going. Between plans it steers round the traffic car
// nearest in its way; a way behind it it turns round on the side with room, or backs round; wedged, it
// backs out (the physics rights it if it stays wedged or tips: engine/bullet_righting.cpp).

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <queue>
#include <vector>

#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace cr {

namespace detail {
struct PursuitState {
  struct Box {
    float x0, x1, z0, z1;  // world metres, not widened
  };
  struct Edge {
    int to;
    float metres;
  };
  // Scenery, gathered again when box colliders come or go.
  std::vector<Ref<BoxCollider>> colliders;
  std::vector<Box> boxes;  // of the colliders on at the last plan
  uint64_t collidersVersion = ~0ull;
  // The road graph, gathered again when lanes come or go.
  std::vector<Vec3> points;
  std::vector<std::vector<Edge>> into;  // edges by the point they lead to, for the search from the target
  uint64_t lanesVersion = ~0ull;
  // The last plan: metres to the target from each point, and the next point on the way (-1: the target).
  std::vector<float> toTarget;
  std::vector<int> next;
  float sinceOn = 0;  // seconds of scaled time since it came on
  float sincePlan = 1e9f;
  Vec3 aim{0, 0, 0};
  Vec3 after{0, 0, 0};  // the point of the way after the aim: the turn there sets the speed
  bool direct = false;  // heading straight at the target
  bool hasAfter = false;
  Vec3 lastTarget{0, 0, 0};
  Vec3 targetVelocity{0, 0, 0};  // metres per second, from its motion between frames
  bool seenTarget = false;
  float wedgedFor = 0;   // seconds pushing forward without moving
  float reverseFor = 0;  // seconds left of backing out
  float reverseSteer = 0;
  float turnSide = 0;  // turning round: 1 to the right, -1 to the left, 0 not
};
}  // namespace detail

namespace {

using State = detail::PursuitState;

constexpr float kPlanSeconds = 0.25f;       // how often it plans its way again
constexpr float kJoinMetres = 13;           // lane points this close are one crossing, joined both ways
constexpr float kSightMetres = 160;         // it looks no farther for a point it can reach straight
constexpr float kKerbHeight = 0.4f;         // metres: scenery lower than this is driven over (the ground)
constexpr float kRoofHeight = 2.5f;         // metres: scenery higher than this from below is driven under
constexpr float kBrakeMps2 = 6;             // the deceleration it plans its slowing with
constexpr float kLeadSeconds = 1.2f;        // at most this far ahead of the target's motion it aims
constexpr float kSteerRadians = 0.5f;       // a heading error this large turns the wheel fully
constexpr float kWedgedKmh = 3;             // slower than this while pushing forward counts as wedged
constexpr float kWedgedSeconds = 1.2f;      // wedged this long, it backs out
constexpr float kReverseSeconds = 1.5f;     // how long it backs out
constexpr int kPullHops = 6;                // points of its way it looks along for the farthest it sees
constexpr float kRightAngle = 1.5707964f;   // radians: a turn this sharp or sharper is taken at cornerKmh
constexpr float kTurnRoundRadians = 1.75f;  // a way more than 100 degrees off its heading is behind it
constexpr float kTurnRoundMetres = 12;      // room to the side a turn round at full lock takes
constexpr float kPassLookMetres = 30;       // traffic this far ahead in its way is passed
constexpr float kPassWidth = 3.2f;          // metres between the centres of a car passing and one passed

float flatLength(Vec3 v) { return std::hypot(v.x, v.z); }

/// Whether the segment a-b on the ground plane keeps `r` metres from every box.
bool clear(const std::vector<State::Box>& boxes, Vec3 a, Vec3 b, float r) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float lx = std::min(a.x, b.x) - r, hx = std::max(a.x, b.x) + r;
  const float lz = std::min(a.z, b.z) - r, hz = std::max(a.z, b.z) + r;
  for (const State::Box& box : boxes) {
    if (box.x1 < lx || box.x0 > hx || box.z1 < lz || box.z0 > hz) continue;
    // Slabs of the widened box along the segment, t in 0..1.
    float t0 = 0, t1 = 1;
    const auto slab = [&](float from, float d, float lo, float hi) {
      if (std::fabs(d) < 1e-6f) return from >= lo && from <= hi;
      float u = (lo - from) / d, v = (hi - from) / d;
      if (u > v) std::swap(u, v);
      t0 = std::max(t0, u);
      t1 = std::min(t1, v);
      return t0 <= t1;
    };
    if (slab(a.x, dx, box.x0 - r, box.x1 + r) && slab(a.z, dz, box.z0 - r, box.z1 + r)) return false;
  }
  return true;
}

/// Signed angle from `forward` to `to` on the ground plane, radians, positive to the right.
float turnTo(Vec3 forward, Vec3 to) {
  const float side = forward.z * to.x - forward.x * to.z;
  return std::atan2(side, forward.x * to.x + forward.z * to.z);
}

void gatherScenery(Scene& scene, State& st) {
  if (const uint64_t v = scene.componentVersion(BoxCollider::typeInfo()); v != st.collidersVersion) {
    st.collidersVersion = v;
    st.colliders.clear();
    for (BoxCollider* c : scene.componentsOf<BoxCollider>())
      if (!c->isTrigger && !c->gameObject().getComponent<RigidBody>()) st.colliders.emplace_back(c);
  }
  st.boxes.clear();
  for (const Ref<BoxCollider>& ref : st.colliders) {
    const BoxCollider* c = ref.get();
    if (!c || !c->isActiveAndEnabled() || c->isTrigger) continue;
    const Vec3 centre = c->worldCenter(), half = c->worldHalfExtents();
    if (centre.y + half.y < kKerbHeight || centre.y - half.y > kRoofHeight) continue;
    st.boxes.push_back({centre.x - half.x, centre.x + half.x, centre.z - half.z, centre.z + half.z});
  }
}

void gatherRoads(Scene& scene, State& st, float clearance) {
  const uint64_t v = scene.componentVersion(RoadLane::typeInfo());
  if (v == st.lanesVersion) return;
  st.lanesVersion = v;
  st.points.clear();
  st.into.clear();
  const auto link = [&](int from, int to) {
    const float m = flatLength(st.points[to] - st.points[from]);
    if (m > 1e-3f && clear(st.boxes, st.points[from], st.points[to], clearance))
      st.into[to].push_back({from, m});
  };
  for (RoadLane* lane : scene.componentsOf<RoadLane>()) {
    const int first = static_cast<int>(st.points.size());
    for (const Ref<Transform>& p : lane->points)
      if (const Transform* t = p.get()) st.points.push_back(t->position());
    const int count = static_cast<int>(st.points.size()) - first;
    st.into.resize(st.points.size());
    for (int i = 0; i + 1 < count; ++i) link(first + i, first + i + 1);
    if (lane->loop && count > 2) link(first + count - 1, first);
  }
  const int n = static_cast<int>(st.points.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j && flatLength(st.points[i] - st.points[j]) < kJoinMetres) link(i, j);
}

/// Metres from every point to `goal` along the graph, the last leg straight from a point that sees it.
void plan(State& st, Vec3 goal, float clearance) {
  const int n = static_cast<int>(st.points.size());
  st.toTarget.assign(n, std::numeric_limits<float>::infinity());
  st.next.assign(n, -1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  int nearest = -1;
  for (int i = 0; i < n; ++i) {
    const float m = flatLength(st.points[i] - goal);
    if (nearest < 0 || m < flatLength(st.points[nearest] - goal)) nearest = i;
    if (m < kSightMetres && clear(st.boxes, st.points[i], goal, clearance)) {
      st.toTarget[i] = m;
      open.push({m, i});
    }
  }
  if (open.empty() && nearest >= 0) {  // walled in: the nearest point will do
    st.toTarget[nearest] = flatLength(st.points[nearest] - goal);
    open.push({st.toTarget[nearest], nearest});
  }
  while (!open.empty()) {
    const auto [d, v] = open.top();
    open.pop();
    if (d > st.toTarget[v]) continue;
    for (const State::Edge& e : st.into[v])
      if (d + e.metres < st.toTarget[e.to]) {
        st.toTarget[e.to] = d + e.metres;
        st.next[e.to] = v;
        open.push({st.toTarget[e.to], e.to});
      }
  }
}

/// Where to head from `from`: straight at `goal` when it is in sight, else the farthest point it sees
/// of its best way there. Sets st.aim, st.after and st.direct.
void chooseAim(State& st, Vec3 from, Vec3 goal, Vec3 lead, float clearance) {
  st.hasAfter = false;
  if (clear(st.boxes, from, goal, clearance)) {
    st.direct = true;
    st.aim = clear(st.boxes, from, lead, clearance) ? lead : goal;
    return;
  }
  st.direct = false;
  int best = -1;
  float bestCost = std::numeric_limits<float>::infinity();
  int nearest = -1;
  for (int i = 0; i < static_cast<int>(st.points.size()); ++i) {
    const float m = flatLength(st.points[i] - from);
    if (nearest < 0 || m < flatLength(st.points[nearest] - from)) nearest = i;
    if (m > kSightMetres || m + st.toTarget[i] >= bestCost) continue;
    if (!clear(st.boxes, from, st.points[i], clearance)) continue;
    best = i;
    bestCost = m + st.toTarget[i];
  }
  if (best < 0) best = nearest;  // nothing in sight: wedged, or off the map; backing out will follow
  if (best < 0) {
    st.aim = goal;
    return;
  }
  // Along the way from there, the farthest point still in sight.
  int at = best;
  for (int hop = 0; hop < kPullHops; ++hop) {
    const int n = st.next[at];
    const Vec3 p = n < 0 ? goal : st.points[n];
    if (flatLength(p - from) > kSightMetres || !clear(st.boxes, from, p, clearance)) break;
    if (n < 0) {
      st.direct = true;
      st.aim = goal;
      return;
    }
    at = n;
  }
  st.aim = st.points[at];
  st.after = st.next[at] < 0 ? goal : st.points[st.next[at]];
  st.hasAfter = true;
}

/// Where to steer for `aim` past the traffic: the nearest traffic car in the way is passed on the side
/// where it leaves the more room, when that side is clear of scenery; else `aim` itself.
Vec3 passTraffic(Scene& scene, const State& st, Vec3 here, Vec3 aim, float clearance) {
  Vec3 way{aim.x - here.x, 0, aim.z - here.z};
  const float length = flatLength(way);
  if (length < 1e-3f) return aim;
  way /= length;
  const Vec3 right{way.z, 0, -way.x};
  const GameObject* nearest = nullptr;
  float nearestAlong = std::min(kPassLookMetres, length), nearestAside = 0;
  for (const TrafficSystem* traffic : scene.componentsOf<TrafficSystem>())
    for (const GameObject* car : traffic->cars()) {
      if (!car->activeInHierarchy()) continue;
      const Vec3 d = car->transform().position() - here;
      const float along = glm::dot(d, way), aside = glm::dot(d, right);
      if (along < 1 || along > nearestAlong || std::fabs(aside) > kPassWidth) continue;
      nearest = car;
      nearestAlong = along;
      nearestAside = aside;
    }
  if (!nearest) return aim;
  const Vec3 pass = nearest->transform().position() + right * (nearestAside > 0 ? -kPassWidth : kPassWidth);
  return clear(st.boxes, here, pass, clearance) ? pass : aim;
}

}  // namespace

void PursuitDriver::describe(Declaration<PursuitDriver>& d) {
  d.field("target", &PursuitDriver::target)
      .field("cruiseKmh", &PursuitDriver::cruiseKmh)
      .field("cornerKmh", &PursuitDriver::cornerKmh)
      .field("startDelay", &PursuitDriver::startDelay)
      .field("clearance", &PursuitDriver::clearance)
      .field("maxThrottle", &PursuitDriver::maxThrottle);
}

Vec3 PursuitDriver::aim() const { return state_ ? state_->aim : transform().position(); }
bool PursuitDriver::seesTarget() const { return state_ && state_->direct; }

void PursuitDriver::onEnable() {
  if (!state_) state_ = std::make_shared<detail::PursuitState>();
  state_->sinceOn = 0;
  state_->sincePlan = 1e9f;
  state_->seenTarget = false;
  state_->wedgedFor = state_->reverseFor = state_->turnSide = 0;
  state_->aim = transform().position();
}

void PursuitDriver::update() {
  const float dt = time().deltaTime();
  VehicleController* car = gameObject().getComponent<VehicleController>();
  const Transform* quarry = target.get();
  if (!state_ || !car || dt <= 0) return;
  State& st = *state_;
  st.sinceOn += dt;
  if (!quarry || !quarry->gameObject().activeInHierarchy() || st.sinceOn < startDelay) {
    car->throttle = car->steering = 0;
    car->brake = 1;
    return;
  }
  const Transform& t = transform();
  const Vec3 here = t.position(), goal = quarry->position();
  if (st.seenTarget) st.targetVelocity = (goal - st.lastTarget) / dt;
  st.lastTarget = goal;
  st.seenTarget = true;

  // Aim where the target will be by the time the car gets there, as far ahead as kLeadSeconds.
  const RigidBody* body = gameObject().getComponent<RigidBody>();
  const float speed = body ? flatLength(body->velocity) : 0;
  const float lead = std::min(kLeadSeconds, flatLength(goal - here) / std::max(speed, 10.0f));
  const Vec3 ahead = goal + Vec3{st.targetVelocity.x, 0, st.targetVelocity.z} * lead;
  st.sincePlan += dt;
  if (st.sincePlan >= kPlanSeconds) {
    st.sincePlan = 0;
    Scene& scene = gameObject().scene();
    gatherScenery(scene, st);
    gatherRoads(scene, st, clearance);
    plan(st, goal, clearance);
    chooseAim(st, here, goal, ahead, clearance);
  } else if (st.direct) {  // between plans it keeps its eyes on the target
    st.aim = clear(st.boxes, here, ahead, clearance) ? ahead : goal;
  }

  Vec3 forward = t.forward();
  forward.y = 0;
  if (flatLength(forward) > 1e-4f) forward /= flatLength(forward);
  const Vec3 steerFor = passTraffic(gameObject().scene(), st, here, st.aim, clearance);
  const float forwardKmh = body ? 3.6f * glm::dot(body->velocity, forward) : car->currentSpeedKmh();
  const Vec3 to = st.aim - here;
  const float left = flatLength(to);
  float heading = left > 1e-3f ? turnTo(forward, steerFor - here) : 0;

  // Backing out: wedged against something while pushing forward, it reverses with the wheels turned
  // the other way, which swings its nose towards where it wants to go.
  if (st.reverseFor > 0) {
    st.reverseFor -= dt;
    car->throttle = -1;
    car->brake = 0;
    car->steering = st.reverseSteer;
    return;
  }
  if (car->throttle > 0 && forwardKmh < kWedgedKmh)
    st.wedgedFor += dt;
  else
    st.wedgedFor = 0;
  if (st.wedgedFor > kWedgedSeconds) {
    st.wedgedFor = 0;
    st.reverseFor = kReverseSeconds;
    st.reverseSteer = heading > 0 ? -1.0f : 1.0f;
  }
  // Its way behind it: it turns round at full lock on the side that has room for the turn, keeping to
  // the side it chose; with room on neither side it backs round first.
  if (std::fabs(heading) > kTurnRoundRadians) {
    if (st.turnSide == 0) {
      const Vec3 right{forward.z, 0, -forward.x};
      const float shorter = heading > 0 ? 1.0f : -1.0f;
      const auto room = [&](float side) {
        return clear(st.boxes, here,
                     here + right * (side * kTurnRoundMetres) + forward * (kTurnRoundMetres / 2),
                     clearance / 2);
      };
      st.turnSide = room(shorter) ? shorter : room(-shorter) ? -shorter : 0;
      if (st.turnSide == 0) {
        st.reverseFor = kReverseSeconds;
        st.reverseSteer = -shorter;
      }
    }
    if (st.turnSide != 0) heading = st.turnSide * kTurnRoundRadians * 2;
  } else {
    st.turnSide = 0;
  }

  // Speed: cruise, slower for a sharp heading error, and slow enough at the aim for the turn there.
  float wanted = cruiseKmh;
  const float turnNow = std::min(std::fabs(heading), kRightAngle) / kRightAngle;
  wanted = std::min(wanted, cruiseKmh + (cornerKmh - cruiseKmh) * turnNow);
  if (!st.direct && st.hasAfter) {
    const float turnThere = std::min(std::fabs(turnTo(to, st.after - st.aim)), kRightAngle) / kRightAngle;
    const float atAim = (cruiseKmh + (cornerKmh - cruiseKmh) * turnThere) / 3.6f;
    wanted = std::min(wanted, 3.6f * std::sqrt(atAim * atAim + 2 * kBrakeMps2 * left));
  }
  const float error = wanted - forwardKmh;
  car->steering = std::clamp(heading / kSteerRadians, -1.0f, 1.0f);
  car->handbrake = false;
  if (error > 0) {
    car->throttle = std::clamp(error / 10, 0.2f, 1.0f) * maxThrottle;
    car->brake = 0;
  } else if (error < -6) {
    car->throttle = 0;
    car->brake = std::clamp(-error / 25, 0.0f, 1.0f);
  } else {
    car->throttle = car->brake = 0;
  }
}

}  // namespace cr
