#pragma once
// The autopilot's driver: where a car should steer and how hard to press the pedal to reach a marker,
// the route's driving decision whoever carries it out (app/lib/autopilot.h). Valid for one car at a
// time; reset() when the car or the step changes hands.

#include <vector>

#include "platform/math.h"
#include "platform/ref.h"

namespace cr {
class GameObject;
class VehicleController;
}  // namespace cr

namespace cr::autopilot {

/// A careful driver gives way to a traffic car that is about to cross its path: traffic cars are
/// kinematic, and one that runs into the side of a car turning at speed rolls it onto its roof, where no
/// pedal moves it again. A racing one (an escape) keeps to the line between two markers flat out,
/// braking only to take the turn at the marker, and gives way to nobody.
class Driver {
 public:
  struct Controls {
    float steering = 0, pedal = 0;  // -1 left .. 1 right; -1 full brake or reverse .. 1 full throttle
  };
  /// `backOff`: reverse away from whatever stopped the car, wheels turned the other way, unless it gives
  /// way (backing into the traffic it waits for is what rolls it over). `traffic`: the traffic cars on
  /// the road now. `raceFrom`: a race along the line from there to `target`; nullptr for a careful drive.
  Controls decide(const VehicleController& car, Vec3 target, float seconds, bool backOff,
                  const std::vector<GameObject*>& traffic = {}, const Vec3* raceFrom = nullptr);
  /// Whether the last decision was to give way: waiting, not stuck.
  bool gaveWay() const { return gaveWay_; }
  /// Forgets the last car's place and the traffic it saw (the next decision has no speed to go on).
  void reset();

 private:
  /// A traffic car where the driver last saw it.
  struct SeenCar {
    Ref<GameObject> object;
    Vec3 position{0, 0, 0};
  };
  /// Whether any of `traffic` makes the car give way this frame; remembers where each one is.
  bool givesWay(Vec3 position, Vec3 forward, float speed, const std::vector<GameObject*>& traffic,
                float seconds);
  void seeTraffic(const std::vector<GameObject*>& traffic);

  const VehicleController* lastCar_ = nullptr;  // the car lastPosition_ belongs to
  Vec3 lastPosition_{0, 0, 0};
  float lastAngle_ = 0;        // radians to where it steered at the last decision
  std::vector<SeenCar> seen_;  // the traffic where it was at the last decision
  float yieldingFor_ = 0;      // seconds it goes on giving way
  bool gaveWay_ = false;
};

}  // namespace cr::autopilot
