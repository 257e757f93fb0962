// Traffic: kinematic cars that follow the scene's road lanes around the player.
//
// Each frame (scaled time): cars whose object is gone or that are beyond `radius` are removed; every
// car moves along its lane at the lane's speed, slowed by whatever is ahead of it in its path (another
// traffic car, the player's car, any other car, the hero on foot) so that it stops short instead of
// passing through; then up to kSpawnTriesPerFrame places on the lanes are tried for new cars while
// fewer than `budget` drive.
//
// So that no two wait on each other for good: of two traffic cars each standing in the other's path,
// the one without the right of way (see goesFirst) backs away along its lane until the other's path is
// clear, and so does one standing in front of the player's car that waits for it. A car held
// kGoRoundSeconds by a car that does not move drives round it, beside its lane, and back in. A car
// whose front meets the hero knocks him aside and stands for a moment: it never pushes him along.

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
    size_t next = 0;        // index of the lane point it drives towards
    float speed = 0;        // metres per second now, along the lane
    Vec3 onLine{0, 0, 0};   // where it is along its lane's line; the car stands `offset` beside it
    float offset = 0;       // metres to the side of the line (along sideOf(heading)), going round
    float passSide = 0;     // +1 or -1 while going round something, 0 in its lane
    float passOffset = 0;   // metres beside the line that clear what it goes round
    float passLeft = 0;     // metres still to drive beside it before turning back into the lane
    float waited = 0;       // seconds stood still with something in its path
    float backed = 0;       // metres backed away to give way, since it last drove on
    float held = 0;         // seconds it still stands after knocking the hero aside
    bool yielding = false;  // giving way: it stands (or backs away) until its path is clear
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
constexpr float kPersonRadius = 0.4f;   // the hero on foot when his capsule says nothing else, metres
constexpr float kPersonMargin = 0.15f;  // metres: what the traffic keeps clear of him beyond his capsule
constexpr float kMinSpawnSpacing = 12.0f;
constexpr float kAcceleration = 4.0f;  // metres per second squared
// Giving way: a car that stands in the path of one with the right of way, both waiting on each other,
// backs away along its lane at kBackSpeed, at most kMaxBack metres, while nothing stands behind it.
constexpr float kWaitingGap = kStopGap + 0.5f;  // a bumper gap this small holds a car where it is
constexpr float kBlocksPlayerGap =
    4.0f;  // metres in front of the player's car that a traffic car keeps clear
constexpr float kPlayerStillSpeed = 2.0f;  // metres per second: slower, the player's car waits or stands
constexpr float kBackSpeed = 2.0f;         // metres per second
constexpr float kMaxBack = 6.0f;           // metres
// Going round: a car held kGoRoundSeconds by a car that does not move drives beside it, kPassClearance
// clear of it, at most kPassSpeed, turning out and back at kSideSpeed, and returns kPassReturn past it.
constexpr float kStillSpeed = 0.2f;  // metres per second: slower counts as standing
constexpr float kGoRoundSeconds = 10;
constexpr float kPassClearance = 0.7f;  // metres between the two sides
constexpr float kPassSpeed = 6.0f;      // metres per second
constexpr float kSideSpeed = 1.5f;      // metres per second across the lane
constexpr float kMaxTurnSlope = 0.47f;  // sideways per metre ahead as it pulls out: about 25 degrees
constexpr float kPassReturn = 3.0f;     // metres
constexpr float kMaxPassOffset = 6.0f;  // metres: farther aside than this is off the road
constexpr float kOppositeLaneReach =
    12.0f;  // metres: a lane the other way this near is the road's other half
// Crossing: a car driven faster than kCrossWatchSpeed across a traffic car's path is watched
// kCrossLookSeconds ahead; the traffic car stands short of where it will pass, unless it is already too
// near to stop short (it drives on out of the way then).
constexpr float kCrossWatchSpeed = 5.0f;  // metres per second
constexpr float kCrossLookSeconds = 2.5f;
constexpr float kCrossLookStep = 0.25f;  // seconds between the places it is watched at
constexpr float kCrossingCosine = 0.7f;  // paths nearer parallel than about 45 degrees do not cross
// Knocking the hero aside: a car that touches him pushes him out past its side and stands kHeldSeconds.
constexpr float kHeldSeconds = 2.0f;
constexpr float kKnockClear = 0.05f;  // metres beyond what the traffic keeps clear of him, once knocked aside
constexpr float kKnockDepth = 0.05f;  // metres of overlap that are a knock, not a touch

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
/// The side of a heading that the lane tests measure across (right-handed about up: +x heading, -z).
Vec3 sideOf(Vec3 heading) { return {heading.z, 0, -heading.x}; }

const Transform* point(const RoadLane& lane, size_t i) {
  return i < lane.points.size() ? lane.points[i].get() : nullptr;
}

/// Something a traffic car must not drive into: a car (traffic, the player's, a parked or wrecked one)
/// or the hero on foot, as a box on the ground.
struct Obstacle {
  enum class Kind { Traffic, PlayerCar, Car, Hero };
  Vec3 position;
  Vec3 forward;  // flat, length 1
  float halfLength, halfWidth;
  Kind kind = Kind::Car;
  size_t car = 0;   // the traffic car's index, for Kind::Traffic
  float speed = 0;  // metres per second, for the player's car
};

Obstacle carAt(const Transform& t, Obstacle::Kind kind) {
  Vec3 f = flat(t.forward());
  f = glm::length(f) > 1e-4f ? glm::normalize(f) : Vec3{0, 0, 1};
  return {t.position(), f, kCarLength / 2, kCarHalfWidth, kind};
}

float heroRadius(const GameObject& hero) {
  const auto* capsule = hero.getComponent<CapsuleCollider>();
  return (capsule ? capsule->radius : kPersonRadius) + kPersonMargin;
}

/// Half the obstacle's reach across a path along `heading`, and along it, from its centre.
void reach(const Obstacle& o, Vec3 heading, float& across, float& ahead) {
  const Vec3 side = sideOf(heading);
  const float lengthAcross = std::fabs(glm::dot(o.forward, side)),
              lengthAlong = std::fabs(glm::dot(o.forward, heading));
  across = lengthAcross * o.halfLength + lengthAlong * o.halfWidth;
  ahead = lengthAlong * o.halfLength + lengthAcross * o.halfWidth;
}

/// The bumper gap from a car `halfLength` long and `halfWidth` wide at `from`, heading along `heading`,
/// to obstacle `o` when any part of it is in its path ahead; a large number when none is.
float gapTo(Vec3 from, Vec3 heading, const Obstacle& o, float halfLength = kCarLength / 2,
            float halfWidth = kCarHalfWidth) {
  const Vec3 d = flat(o.position - from);
  const float along = glm::dot(d, heading);
  // A person beside the car, not ahead of its bumper, is passed: its side slides by him.
  if (along <= (o.kind == Obstacle::Kind::Hero ? halfLength : 0.01f)) return 1e9f;
  float across, ahead;
  reach(o, heading, across, ahead);
  if (std::fabs(glm::dot(d, sideOf(heading))) >= halfWidth + across) return 1e9f;
  return along - halfLength - ahead;
}

/// The nearest of `others` in the path of a traffic car at `from` heading along `heading`, passing over
/// entry `self` and entry `skip`: its gap, and its index in `blocker` (others.size() when none).
float gapAhead(Vec3 from, Vec3 heading, const std::vector<Obstacle>& others, size_t self, size_t& blocker,
               size_t skip = SIZE_MAX) {
  float best = 1e9f;
  blocker = others.size();
  for (size_t i = 0; i < others.size(); ++i) {
    if (i == self || i == skip) continue;
    if (const float g = gapTo(from, heading, others[i]); g < best) {
      best = g;
      blocker = i;
    }
  }
  return best;
}

/// A driven car (the player's, a pursuer) as it moves: where it is, its flat heading and its speed
/// along it, metres per second (negative backwards).
struct Mover {
  Vec3 position;
  Vec3 forward;
  float speed;
};

/// The bumper gap from a traffic car at `from` heading along `heading` to the nearest place in its path
/// where one of `movers` crossing it will be within kCrossLookSeconds; a large number when none will.
float crossingGap(Vec3 from, Vec3 heading, const std::vector<Mover>& movers) {
  float best = 1e9f;
  for (const Mover& m : movers) {
    if (std::fabs(glm::dot(m.forward, heading)) > kCrossingCosine) continue;
    const Vec3 velocity = m.forward * m.speed;
    // Each place stretched to meet the next, so the watched stretch has no gaps.
    const float stretch = std::fabs(m.speed) * kCrossLookStep / 2;
    for (float t = kCrossLookStep; t <= kCrossLookSeconds + 1e-4f; t += kCrossLookStep) {
      const Obstacle there{m.position + velocity * t, m.forward, kCarLength / 2 + stretch, kCarHalfWidth,
                           Obstacle::Kind::Car};
      best = std::min(best, gapTo(from, heading, there));
    }
  }
  return best;
}

/// Which of two traffic cars, each standing in the other's path, goes first: the one going round
/// something, else the one farther into the crossing of their lines, else the first spawned.
bool goesFirst(const Obstacle& a, bool aPassing, const Obstacle& b, bool bPassing) {
  if (aPassing != bPassing) return aPassing;
  const float cross = a.forward.x * b.forward.z - a.forward.z * b.forward.x;
  if (std::fabs(cross) > 0.2f) {
    // Distances along each heading from the car to where the two lines meet.
    const Vec3 d = flat(b.position - a.position);
    const float ta = (d.x * b.forward.z - d.z * b.forward.x) / cross;
    const float tb = (d.x * a.forward.z - d.z * a.forward.x) / cross;
    if (std::fabs(ta - tb) > 0.1f) return ta < tb;
  }
  return a.car < b.car;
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
  // The player's car (or the hero, when the player is on foot), every other car (parked, wrecked, the
  // story's), and the hero wherever he walks.
  std::vector<Obstacle> positions;
  positions.reserve(st.cars.size() + 4);
  for (size_t i = 0; i < st.cars.size(); ++i) {
    positions.push_back(carAt(st.cars[i].object->transform(), Obstacle::Kind::Traffic));
    positions.back().car = i;
  }
  const VehicleController* playerCar = centre->gameObject().getComponent<VehicleController>();
  size_t playerIndex = SIZE_MAX;
  if (playerCar) {
    playerIndex = positions.size();
    positions.push_back(carAt(*centre, Obstacle::Kind::PlayerCar));
    positions.back().speed = std::fabs(playerCar->currentSpeedKmh()) / 3.6f;
  }
  std::vector<Mover> movers;
  for (VehicleController* other : scene.componentsOf<VehicleController>()) {
    if (!other->gameObject().activeInHierarchy()) continue;
    const Obstacle box = carAt(other->transform(), Obstacle::Kind::Car);
    if (other != playerCar) positions.push_back(box);
    const float speed = other->currentSpeedKmh() / 3.6f;
    if (std::isfinite(speed) && std::fabs(speed) > kCrossWatchSpeed)
      movers.push_back({box.position, box.forward, speed});
  }
  std::vector<CharacterController*> heroes;
  // His body stands on the road while his object is on, his controls on or not (a cut-scene's hand-over).
  for (CharacterController* hero : scene.componentsOf<CharacterController>())
    if (hero->gameObject().activeInHierarchy()) heroes.push_back(hero);
  if (const auto* walker = centre->gameObject().getComponent<CharacterController>();
      !playerCar && !(walker && walker->gameObject().activeInHierarchy())) {
    const float r = kPersonRadius + kPersonMargin;
    positions.push_back({here, Vec3{0, 0, 1}, r, r, Obstacle::Kind::Hero});
  }
  for (CharacterController* hero : heroes) {
    const float r = heroRadius(hero->gameObject());
    positions.push_back({hero->transform().position(), Vec3{0, 0, 1}, r, r, Obstacle::Kind::Hero});
  }

  // What holds each car, before any moves.
  struct Look {
    Vec3 heading;
    float gap;
    size_t blocker;
  };
  std::vector<Look> looks(st.cars.size());
  for (size_t i = 0; i < st.cars.size(); ++i) {
    auto& c = st.cars[i];
    RoadLane& lane = *c.lane;
    if (c.next >= lane.points.size()) c.next = lane.loop ? 0 : lane.points.size();
    const Transform* target = point(lane, c.next);
    const Vec3 to = target ? flat(target->position() - c.onLine) : Vec3{0, 0, 0};
    const float left = glm::length(to);
    looks[i].heading = left > 1e-4f ? to / left : positions[i].forward;
    looks[i].gap =
        gapAhead(c.object->transform().position(), looks[i].heading, positions, i, looks[i].blocker);
  }
  const auto waitsOn = [&](size_t i, size_t j) {
    return looks[i].blocker == j && looks[i].gap < kWaitingGap;
  };
  // Whether traffic car `i` stands in the way of what holds it: of a traffic car waiting on it, or in
  // front of the player's car while that is slow or standing.
  const auto inTheirWay = [&](size_t i) {
    const size_t b = looks[i].blocker;
    if (b >= positions.size()) return false;
    const Obstacle& o = positions[b];
    if (o.kind == Obstacle::Kind::Traffic)
      return gapTo(o.position, looks[o.car].heading, positions[i]) < kSlowGap;
    return b == playerIndex && o.speed < kPlayerStillSpeed &&
           gapTo(o.position, o.forward, positions[i], o.halfLength, o.halfWidth) < kBlocksPlayerGap;
  };
  // Who gives way: of two traffic cars waiting on each other, the one without the right of way; a
  // traffic car waiting on the player's car that has it in front of it. It stands until its path is
  // clear, backing away while it is in the other's way.
  for (size_t i = 0; i < st.cars.size(); ++i) {
    auto& c = st.cars[i];
    const size_t b = looks[i].blocker;
    if (looks[i].gap >= kSlowGap) c.yielding = false;
    if (c.yielding || !waitsOn(i, b) || !inTheirWay(i)) continue;
    const Obstacle& o = positions[b];
    if (o.kind == Obstacle::Kind::Traffic)
      c.yielding =
          waitsOn(o.car, i) && !goesFirst(positions[i], c.passSide != 0, o, st.cars[o.car].passSide != 0);
    else
      c.yielding = true;
  }

  for (size_t i = 0; i < st.cars.size(); ++i) {
    auto& c = st.cars[i];
    RoadLane& lane = *c.lane;
    const Transform* target = point(lane, c.next);
    if (!target) {
      c.speed = 0;
      continue;
    }
    const Vec3 heading = looks[i].heading;
    const Vec3 side = sideOf(heading);
    const float left = glm::length(flat(target->position() - c.onLine));
    const Vec3 at = c.object->transform().position();
    const float gap = looks[i].gap;
    const size_t blocker = looks[i].blocker;
    c.held = std::max(0.0f, c.held - dt);
    const float wasSpeed = c.speed;

    // Going round a car that stands in the way, once it has waited long enough and the way beside it
    // is clear.
    const bool blockedByCar = blocker < positions.size() && positions[blocker].kind != Obstacle::Kind::Hero;
    c.waited = c.speed < kStillSpeed && gap < kSlowGap && blockedByCar ? c.waited + dt : 0;
    if (c.passSide == 0 && c.waited >= kGoRoundSeconds) {
      const Obstacle& o = positions[blocker];
      float across, ahead;
      reach(o, heading, across, ahead);
      const float beside = glm::dot(flat(o.position - c.onLine), side);
      // The road's other half, where a lane runs the other way, else the side with more room.
      float towards = beside > 0 ? -1.0f : 1.0f;
      for (const auto& other : st.lanes) {
        if (!other || other.get() == c.lane.get() || other->points.size() < 2) continue;
        const Transform* a = point(*other, 0);
        const Transform* b = point(*other, 1);
        if (!a || !b) continue;
        Vec3 dir = flat(b->position() - a->position());
        if (glm::length(dir) < 1e-3f || glm::dot(glm::normalize(dir), heading) > -0.95f) continue;
        const float apart = glm::dot(flat(a->position() - c.onLine), side);
        if (std::fabs(apart) < kOppositeLaneReach) towards = apart > 0 ? 1.0f : -1.0f;
      }
      const float offset = beside + towards * (across + kCarHalfWidth + kPassClearance);
      const float drive =
          glm::dot(flat(o.position - c.onLine), heading) + ahead + kCarLength / 2 + kPassReturn;
      size_t ignored;
      const float clear = gapAhead(c.onLine + side * offset, heading, positions, i, ignored, blocker);
      if (std::fabs(offset) <= kMaxPassOffset && clear > drive + kStopGap) {
        c.passSide = towards;
        c.passOffset = offset;
        c.passLeft = drive;
        c.waited = 0;
      }
    }

    // A fast car about to cross its path: it stands short of it, or, already too near, drives on.
    const float crossing = crossingGap(at, heading, movers);
    const float roomAhead = crossing > kStopGap ? std::min(gap, crossing) : gap;

    // Speed along the lane: forwards as the gap allows, held after a knock, backwards to give way.
    const float cruise = c.passSide != 0 ? std::min(lane.speed, kPassSpeed) : lane.speed;
    const float wanted =
        c.held > 0 || c.yielding
            ? 0
            : cruise * std::clamp((roomAhead - kStopGap) / (kSlowGap - kStopGap), 0.0f, 1.0f);
    c.speed = wanted < c.speed ? wanted : std::min(wanted, c.speed + kAcceleration * dt);
    float step = c.speed * dt;
    if (roomAhead < 1e9f) step = std::min(step, std::max(0.0f, roomAhead - kStopGap));
    if (step > 0.01f) c.backed = 0;
    if (c.yielding && inTheirWay(i) && c.backed < kMaxBack) {
      size_t behind;
      const float room = gapAhead(at, -heading, positions, i, behind);
      const Transform* from = c.next > 0 ? point(lane, c.next - 1) : nullptr;
      const float toPrevious = from ? glm::length(flat(from->position() - c.onLine)) : 0;
      step = -std::min({kBackSpeed * dt, kMaxBack - c.backed, std::max(0.0f, room - kStopGap), toPrevious});
      c.backed -= step;
    }

    if (step >= left) {
      c.onLine = Vec3(target->position().x, c.onLine.y, target->position().z);
      ++c.next;
    } else {
      c.onLine += heading * step;
    }
    if (c.passSide != 0) {
      c.passLeft -= std::max(0.0f, step);
      if (c.passLeft <= 0) c.passSide = 0;
    }
    const float wantOffset = c.passSide != 0 ? c.passOffset : 0;
    const float sideStep = std::clamp(wantOffset - c.offset, -kSideSpeed * dt, kSideSpeed * dt);
    c.offset += sideStep;
    const Vec3 next = c.onLine + side * c.offset;
    // Facing the way it moves, turned towards the side while it pulls out or back in, never more
    // than a car turns its nose out (it edges aside while it stands close behind what it goes round).
    Vec3 facing = heading;
    if (std::fabs(sideStep) > 1e-5f) {
      const float slope = step > 1e-4f ? sideStep / step : std::copysign(kMaxTurnSlope, sideStep);
      facing = glm::normalize(heading + side * std::clamp(slope, -kMaxTurnSlope, kMaxTurnSlope));
    }
    if (auto* body = c.object->getComponent<RigidBody>()) {
      body->movePosition(next);
      if (left > 1e-4f) body->moveRotation(glm::quatLookAt(-facing, kUp));
    } else {
      c.object->transform().setPosition(next);
    }

    // The hero that the car's front reaches as it moves is knocked aside, past its nearer side, and
    // the car stands: pushed along by it, he would be carried down the road.
    if (step <= 1e-4f && wasSpeed < kStillSpeed) continue;
    for (CharacterController* hero : heroes) {
      Transform& h = hero->transform();
      const float r = heroRadius(hero->gameObject()) - kPersonMargin;
      const Vec3 d = flat(h.position() - next);
      const float along = glm::dot(d, facing), across = glm::dot(d, sideOf(facing));
      const bool onTop = h.position().y > next.y + 1.6f;
      // In its front half, overlapping it or touching its front, more than a graze of his shoulder
      // against its side.
      if (onTop || along < 0 || along > kCarLength / 2 + r + kKnockDepth ||
          std::fabs(across) > kCarHalfWidth + r - kKnockDepth)
        continue;
      const float out = (across >= 0 ? 1.0f : -1.0f) * (kCarHalfWidth + r + kPersonMargin + kKnockClear);
      h.setPosition(Vec3{next.x, h.position().y, next.z} + facing * along + sideOf(facing) * out);
      c.speed = 0;
      c.held = kHeldSeconds;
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
    detail::TrafficState::Car c;
    c.object = Ref<GameObject>(&car);
    c.lane = Ref<RoadLane>(lane);
    c.next = seg + 1;
    c.speed = lane->speed;
    c.onLine = p;
    st.cars.push_back(std::move(c));
  }
}

}  // namespace cr
