// Traffic: kinematic cars that follow the scene's road lanes around the player.
//
// Each frame (scaled time): cars whose object is gone or that are beyond `radius` are removed; every
// car moves along its lane at the lane's speed, slowed by whatever is ahead of it in its lane (another
// traffic car, or the player) so that it stops short instead of passing through; then up to
// kSpawnTriesPerFrame places on the lanes are tried for new cars while fewer than `budget` drive.

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace cr {

namespace detail {
struct TrafficState {
  struct Car {
    Ref<GameObject> object;
    Ref<RoadLane> lane;
    size_t next = 0;  // index of the lane point it drives towards
    float speed = 0;  // metres per second now
  };
  std::vector<Car> cars;
  // Cars taken off the road, switched off, for the next spawn: reusing them keeps the scene's structure
  // (and so the physics world's view of it) unchanged while traffic comes and goes.
  std::vector<Ref<GameObject>> parked;
  std::vector<Ref<RoadLane>> lanes;
  uint64_t lanesVersion = ~0ull;
  std::mt19937 rng{20261222u};  // traffic has its own stream: game scripts' random numbers stay theirs
  uint64_t made = 0;
};
}  // namespace detail

namespace {

constexpr int kSpawnTriesPerFrame = 4;
constexpr float kCarLength = 4.2f;  // metres
constexpr float kStopGap = 2.5f;    // bumper gap at which a car stands still, metres
constexpr float kSlowGap = 14.0f;   // gap below which it slows, metres
constexpr float kCarHalfWidth = 0.9f;
constexpr float kPersonHalfWidth = 0.3f;  // the hero on foot, as the traffic sees him
constexpr float kMinSpawnSpacing = 12.0f;
constexpr float kAcceleration = 4.0f;  // metres per second squared

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

const Transform* point(const RoadLane& lane, size_t i) {
  return i < lane.points.size() ? lane.points[i].get() : nullptr;
}

/// Something a traffic car must not drive into: a car (traffic or the player's) or the hero on foot,
/// as a box on the ground.
struct Obstacle {
  Vec3 position;
  Vec3 forward;  // flat, length 1
  float halfLength, halfWidth;
};

Obstacle carAt(const Transform& t) {
  Vec3 f = flat(t.forward());
  f = glm::length(f) > 1e-4f ? glm::normalize(f) : Vec3{0, 0, 1};
  return {t.position(), f, kCarLength / 2, kCarHalfWidth};
}

/// The bumper gap from a traffic car at `from` heading along `heading` to the nearest of `others` any
/// part of which is in its path ahead (or a large number), passing over entry `self`.
float gapAhead(Vec3 from, Vec3 heading, const std::vector<Obstacle>& others, size_t self) {
  const Vec3 side{heading.z, 0, -heading.x};
  float best = 1e9f;
  for (size_t i = 0; i < others.size(); ++i) {
    if (i == self) continue;
    const Obstacle& o = others[i];
    const Vec3 d = flat(o.position - from);
    const float along = glm::dot(d, heading);
    if (along <= 0.01f) continue;
    // The obstacle's reach across the path and along it, from its centre, however it is turned.
    const float lengthAcross = std::fabs(glm::dot(o.forward, side)),
                lengthAlong = std::fabs(glm::dot(o.forward, heading));
    const float across = lengthAcross * o.halfLength + lengthAlong * o.halfWidth;
    const float ahead = lengthAlong * o.halfLength + lengthAcross * o.halfWidth;
    if (std::fabs(glm::dot(d, side)) < kCarHalfWidth + across)
      best = std::min(best, along - kCarLength / 2 - ahead);
  }
  return best;
}

/// A traffic car: a kinematic box body, painted by its number.
GameObject& makeCar(Scene& scene, uint64_t number) {
  GameObject& car = scene.createObject("TrafficCar" + std::to_string(number));
  car.setTag("traffic");
  auto& body = car.addComponent<RigidBody>();
  body.isKinematic = true;
  body.mass = 1200;
  // The box stands on the road: the car's origin is on its lane, at road level.
  auto& box = car.addComponent<BoxCollider>();
  box.size = {1.8f, 1.4f, kCarLength};
  box.center = {0, 0.7f, 0};
  auto& look = car.addComponent<Renderer>();
  look.model = "car:traffic";
  // The window draws traffic in five bodies by the number (hatchback, saloon, van, taxi, pick-up in
  // turn: app/window/look/car_model.cpp); taxis are yellow, the rest take every paint in turn.
  static constexpr Color kPaint[] = {
      {0.72f, 0.1f, 0.09f, 1}, {0.12f, 0.28f, 0.7f, 1}, {0.88f, 0.88f, 0.86f, 1}, {0.14f, 0.14f, 0.15f, 1},
      {0.5f, 0.52f, 0.55f, 1}, {0.1f, 0.4f, 0.25f, 1},  {0.55f, 0.42f, 0.3f, 1},  {0.35f, 0.12f, 0.4f, 1}};
  static constexpr Color kTaxi{0.95f, 0.75f, 0.1f, 1};
  look.material->mainColor =
      number % 5 == 3 ? kTaxi : kPaint[(number / 5 * 11 + number * 2) % std::size(kPaint)];
  return car;
}

}  // namespace

void RoadLane::describe(Declaration<RoadLane>& d) {
  d.field("points", &RoadLane::points).field("speed", &RoadLane::speed).field("loop", &RoadLane::loop);
}

std::vector<GameObject*> TrafficSystem::cars() const {
  std::vector<GameObject*> out;
  if (state_)
    for (const auto& c : state_->cars)
      if (GameObject* o = c.object.get()) out.push_back(o);
  return out;
}

void TrafficSystem::update() {
  const Transform* centre = player.get();
  if (!centre) return;
  if (!state_) state_ = std::make_shared<detail::TrafficState>();
  detail::TrafficState& st = *state_;
  Scene& scene = gameObject().scene();
  const Vec3 here = centre->position();
  const float dt = time().deltaTime();

  // The lanes are gathered again only when lanes come or go (not when cars spawn).
  if (const uint64_t v = scene.componentVersion(RoadLane::typeInfo()); st.lanesVersion != v) {
    st.lanes.clear();
    scene.visit([&](GameObject& o) {
      for (RoadLane* l : o.getComponents<RoadLane>()) st.lanes.emplace_back(l);
    });
    st.lanesVersion = v;
  }

  // Take off the road what is gone or too far.
  std::erase_if(st.cars, [&](const detail::TrafficState::Car& c) {
    GameObject* o = c.object.get();
    if (o && c.lane && distance(o->transform().position(), here) <= radius) return false;
    if (o) {
      o->setActive(false);
      st.parked.emplace_back(o);
    }
    return true;
  });

  // Move: everything's position first, so each car sees the others where they were this frame.
  // The player's car (or the hero, when the player is on foot), and the hero wherever he walks.
  std::vector<Obstacle> positions;
  positions.reserve(st.cars.size() + 2);
  for (const auto& c : st.cars) positions.push_back(carAt(c.object->transform()));
  if (centre->gameObject().getComponent<VehicleController>()) {
    positions.push_back(carAt(*centre));
  } else {
    positions.push_back({here, Vec3{0, 0, 1}, kPersonHalfWidth, kPersonHalfWidth});
  }
  for (CharacterController* hero : scene.componentsOf<CharacterController>())
    if (hero->isActiveAndEnabled() && &hero->transform() != centre)
      positions.push_back({hero->transform().position(), Vec3{0, 0, 1}, kPersonHalfWidth, kPersonHalfWidth});
  for (size_t i = 0; i < st.cars.size(); ++i) {
    auto& c = st.cars[i];
    RoadLane& lane = *c.lane;
    Transform& t = c.object->transform();
    if (c.next >= lane.points.size()) c.next = lane.loop ? 0 : lane.points.size();
    const Transform* target = point(lane, c.next);
    if (!target) {
      c.speed = 0;
      continue;
    }
    Vec3 to = flat(target->position() - t.position());
    const float left = glm::length(to);
    const Vec3 heading = left > 1e-4f ? to / left : t.forward();
    const float gap = gapAhead(t.position(), heading, positions, i);
    const float wanted = lane.speed * std::clamp((gap - kStopGap) / (kSlowGap - kStopGap), 0.0f, 1.0f);
    c.speed = wanted < c.speed ? wanted : std::min(wanted, c.speed + kAcceleration * dt);
    float step = c.speed * dt;
    if (gap < 1e9f) step = std::min(step, std::max(0.0f, gap - kStopGap));
    Vec3 next = t.position();
    if (step >= left) {
      next = Vec3(target->position().x, t.position().y, target->position().z);
      ++c.next;
    } else {
      next += heading * step;
    }
    if (auto* body = c.object->getComponent<RigidBody>()) {
      body->movePosition(next);
      if (left > 1e-4f) body->moveRotation(glm::quatLookAt(-heading, kUp));
    } else {
      t.setPosition(next);
    }
  }

  // Spawn.
  const float near = std::min(minSpawnDistance, radius);
  for (int tries = 0; tries < kSpawnTriesPerFrame && static_cast<int>(st.cars.size()) < budget; ++tries) {
    if (st.lanes.empty()) break;
    RoadLane* lane = st.lanes[st.rng() % st.lanes.size()].get();
    if (!lane || !lane->isActiveAndEnabled() || lane->points.size() < 2) continue;
    const size_t seg = st.rng() % (lane->points.size() - 1);
    const Transform* a = point(*lane, seg);
    const Transform* b = point(*lane, seg + 1);
    if (!a || !b) continue;
    const float f = std::uniform_real_distribution<float>(0, 1)(st.rng);
    const Vec3 p = a->position() + (b->position() - a->position()) * f;
    const float d = distance(p, here);
    if (d < near || d > radius) continue;
    bool crowded = false;
    for (const auto& c : st.cars)
      crowded = crowded || distance(c.object->transform().position(), p) < kMinSpawnSpacing;
    if (crowded) continue;

    GameObject* reused = nullptr;
    while (!reused && !st.parked.empty()) {
      reused = st.parked.back().get();
      st.parked.pop_back();
    }
    GameObject& car = reused ? *reused : makeCar(scene, st.made++);
    const Vec3 heading = flat(b->position() - a->position());
    const Quat facing = glm::length(heading) > 1e-4f ? glm::quatLookAt(-glm::normalize(heading), kUp)
                                                     : car.transform().rotation();
    car.transform().setPosition(p);
    car.transform().setRotation(facing);
    if (auto* body = car.getComponent<RigidBody>()) {  // no move left over from its last drive
      body->movePosition(p);
      body->moveRotation(facing);
    }
    car.setActive(true);
    st.cars.push_back({Ref<GameObject>(&car), Ref<RoadLane>(lane), seg + 1, lane->speed});
  }
}

}  // namespace cr
