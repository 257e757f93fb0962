// Driven cars put back on their wheels: one that has lain on its side or roof for kTippedSeconds,
// stood still for kStuckSeconds while its driver asks it to move (wedged against a kerb, a wall or a
// traffic car), or whose driver asked for it (VehicleController::putRight, at most once in
// kAskAgainSeconds), is set down on the nearest road lane when one is within kLaneReach, else where it is,
// level, at rest, facing along the lane: the way it was heading when it had tipped, away from the way
// it was pushing when it was wedged. Traffic (kinematic), cars nobody
// drives (their controller off) and, for standing still, cars the story holds (a drag of kHeldDrag or
// more: the hand-overs brake a car that way) are left alone.

#include <cmath>
#include <cstdio>

#include "engine/bullet_world_internal.h"
#include "engine/vehicle_model.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace cr {

using namespace bullet;

namespace {

constexpr float kTippedUp = 0.5f;       // the chassis's up axis more than 60 degrees from the world's
constexpr float kTippedSeconds = 2;     // seconds on its side or roof before it is righted
constexpr float kStuckSeconds = 4;      // seconds held still while asked to move
constexpr float kStillKmh = 2;          // slower than this counts as standing
constexpr float kAskedThrottle = 0.1f;  // a pedal pressed at least this far asks the car to move
constexpr float kHeldDrag = 1;          // a car with this much drag or more is held by the story
constexpr float kLaneReach = 15;        // metres: a lane farther than this is not near where it was
constexpr float kAskAgainSeconds = 3;   // a driver's request within this of the last righting waits

}  // namespace

void BulletPhysics::Impl::rightCars(Scene& s, double seconds) {
  const float dt = static_cast<float>(seconds);
  for (BodyEntry* e : bodies) {
    if (!e->inWorld || e->kinematic || !e->vehicle) continue;
    VehicleController* car = e->car.get();
    GameObject* o = e->object.get();
    e->sinceRighted += dt;
    if (!o || !car || !car->isActiveAndEnabled()) {
      e->tippedSeconds = e->stuckSeconds = 0;
      continue;
    }
    const bool asked = car->putRight && e->sinceRighted >= kAskAgainSeconds;
    car->putRight = false;
    const Transform& t = o->transform();
    const bool tipped = t.up().y < kTippedUp;
    const RigidBody* rb = e->rigidBody.get();
    const bool held = rb && !(rb->drag < kHeldDrag);
    const bool stuck = !tipped && !held && std::fabs(car->throttle) >= kAskedThrottle &&
                       !(e->vehicle->speedKmh() >= kStillKmh);
    e->tippedSeconds = tipped ? e->tippedSeconds + dt : 0;
    e->stuckSeconds = stuck ? e->stuckSeconds + dt : 0;
    if (!asked && e->tippedSeconds < kTippedSeconds && e->stuckSeconds < kStuckSeconds) continue;

    const Vec3 from = t.position();
    const bool wasTipped = e->tippedSeconds >= kTippedSeconds;
    const bool wasStuck = !asked && !wasTipped;
    // A tipped car, or one its driver asked for, goes on the way it was heading; a wedged one is turned
    // from what holds it: away from the way its pedal pushed.
    const float away = !wasStuck ? 1.0f : (car->throttle >= 0 ? -1.0f : 1.0f);
    Vec3 forward = t.forward() * away;
    forward.y = 0;
    Vec3 road = from, along = glm::length(forward) > 1e-3f ? glm::normalize(forward) : Vec3{0, 0, 1};
    Vec3 point, lane;
    if (nearestRoad(from, point, lane) &&
        distance(Vec3{point.x, 0, point.z}, Vec3{from.x, 0, from.z}) <= kLaneReach) {
      road = point;
      along = glm::dot(lane, along) < 0 ? -lane : lane;
    }
    const Vec3 to = road + Vec3{0, kRoadLift, 0};
    const char* why = asked ? "asked for" : (wasTipped ? "on its side or roof" : "held still");
    placeAtRest(*e, to, along);
    e->tippedSeconds = e->stuckSeconds = 0;
    e->sinceRighted = 0;
    char line[200];
    std::snprintf(line, sizeof line,
                  " %s at (%.1f, %.1f, %.1f); put back on its wheels at (%.1f, %.1f, %.1f)", why, from.x,
                  from.y, from.z, to.x, to.y, to.z);
    s.runtime().log().info("\"" + o->name() + "\"" + line);
  }
}

}  // namespace cr
