// The autopilot's driver: steering and pedal for a careful drive or a race to the next marker.

#include "app/lib/autopilot_driver.h"

#include <algorithm>
#include <cmath>

#include "app/lib/autopilot.h"
#include "platform/packages.h"

namespace cr::autopilot {

namespace {

// How long a driver giving way waits after the other car last looked like coming its way, seconds.
constexpr float kYieldHoldSeconds = 0.75f;
// A traffic car that moved further than this in a frame was taken off the road and put back, metres.
constexpr float kRespawnMetres = 5.0f;
// A race: as fast as kRaceKmh, braking at kRaceBrakeMps2 to reach the marker at kRaceTurnKmh; it steers
// for the point of its line this far ahead (metres, and seconds at its speed), and turns the wheel ahead
// of the heading's swing by kRaceSteerLeadSeconds, or at speed the car weaves.
constexpr float kRaceKmh = 150, kRaceTurnKmh = 40, kRaceBrakeMps2 = 5;
constexpr float kRaceLookMetres = 12, kRaceLookSeconds = 0.8f, kRaceSteerLeadSeconds = 0.3f;

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// The point of the line from `from` to `to` `ahead` metres beyond the one nearest `at` (at most `to`).
Vec3 onLine(Vec3 from, Vec3 to, Vec3 at, float ahead) {
  Vec3 d{to.x - from.x, 0, to.z - from.z};
  const float length = glm::length(d);
  if (length < 1e-3f) return to;
  d /= length;
  const float along = std::clamp(glm::dot(Vec3{at.x - from.x, 0, at.z - from.z}, d), 0.0f, length);
  return from + d * std::min(length, along + ahead);
}

}  // namespace

Driver::Controls Driver::decide(const VehicleController& car, Vec3 target, float seconds, bool backOff,
                                const std::vector<GameObject*>& traffic, const Vec3* raceFrom) {
  const bool race = raceFrom != nullptr;
  const Transform& t = car.transform();
  Vec3 forward = t.forward();
  forward.y = 0;
  if (glm::length(forward) > 1e-4f) forward = glm::normalize(forward);
  const float distanceLeft = flatDistance(target, t.position());
  // Signed speed along the car's heading, km/h, from its motion since the last frame (the
  // controller's speed has no sign, and a car rolling backwards must not read as too fast).
  float speed = 0;
  const bool sameCar = lastCar_ == &car && seconds > 0;
  if (sameCar) speed = glm::dot(t.position() - lastPosition_, forward) / seconds * 3.6f;
  if (std::isnan(speed)) speed = 0;
  const Vec3 steerFor = race ? onLine(*raceFrom, target, t.position(),
                                      kRaceLookMetres + std::max(speed, 0.0f) / 3.6f * kRaceLookSeconds)
                             : target;
  Vec3 to = steerFor - t.position();
  to.y = 0;
  float steering = 0;
  if (glm::length(to) > 1e-3f) {
    to = glm::normalize(to);
    // Signed angle to the target, positive to the right (x right, z forward).
    const float side = forward.z * to.x - forward.x * to.z;
    const float angle = std::atan2(side, glm::dot(forward, to));
    const float swing = race && sameCar ? (angle - lastAngle_) / seconds : 0;
    steering = std::clamp((angle + kRaceSteerLeadSeconds * swing) / 0.6f, -1.0f, 1.0f);
    lastAngle_ = angle;
  }
  // Slow down for the marker and for sharp turns; speeds in km/h.
  float wanted = std::min(45.0f, 10.0f + distanceLeft * 1.2f);
  if (race)
    wanted = std::min(
        kRaceKmh, 3.6f * std::sqrt(kRaceTurnKmh * kRaceTurnKmh / 12.96f + 2 * kRaceBrakeMps2 * distanceLeft));
  if (std::abs(steering) > (race ? 0.9f : 0.5f)) wanted = std::min(wanted, race ? kRaceTurnKmh : 10.0f);
  lastCar_ = &car;
  lastPosition_ = t.position();
  // Once it gives way it waits a moment after the last sign of the other car coming: the pedal does
  // not flick between brake and throttle while the two are at the edge of the clearance.
  if (!sameCar)
    seeTraffic(traffic);
  else if (givesWay(t.position(), forward, speed / 3.6f, traffic, seconds) && !race)
    yieldingFor_ = kYieldHoldSeconds;
  gaveWay_ = yieldingFor_ > 0;
  if (gaveWay_) {
    wanted = 0;
    yieldingFor_ -= seconds;
  } else if (backOff) {
    wanted = -8;
    steering = -steering;
  }
  return {steering, std::clamp((wanted - speed) / 8.0f, -1.0f, 1.0f)};
}

void Driver::reset() {
  lastCar_ = nullptr;
  seen_.clear();
  yieldingFor_ = 0;
  gaveWay_ = false;
}

bool Driver::givesWay(Vec3 position, Vec3 forward, float speed, const std::vector<GameObject*>& traffic,
                      float seconds) {
  bool yield = false;
  for (GameObject* o : traffic) {
    const Vec3 at = o->transform().position();
    const auto it =
        std::find_if(seen_.begin(), seen_.end(), [o](const SeenCar& c) { return c.object.get() == o; });
    if (it == seen_.end() || seconds <= 0 || !o->activeInHierarchy()) continue;
    // A car taken off the road comes back somewhere else: that is no motion.
    if (flatDistance(at, it->position) > kRespawnMetres) continue;
    yield = yield || mustGiveWay(position, forward, speed, at, (at - it->position) / seconds);
  }
  seeTraffic(traffic);
  return yield;
}

void Driver::seeTraffic(const std::vector<GameObject*>& traffic) {
  seen_.clear();
  for (GameObject* o : traffic) seen_.push_back({Ref<GameObject>(o), o->transform().position()});
}

}  // namespace cr::autopilot
