#pragma once
// Car models sized to the car's box collider: "car:gang", "car:boss", "car:chase", "car:police",
// "car:traffic". A car is about thirty parts: a lower body with wheel arches, bonnet, boot, a
// glasshouse with a roof, bumpers, head and tail lights and four wheels (tyre, rim, spoke) that roll
// with the car's motion and steer with its front axle.
//
// Where the wheels touch the road: cars driven by the vehicle model ride on its raycast suspension,
// their collider held above the road by the suspension's rest (driveRideHeight()); every other car
// stands on its collider's bottom, except traffic, which stands at its lane point on the road (its
// object's origin).

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/window/look/part.h"

namespace cr {
class Renderer;
}

namespace cr::look {

enum class CarShape : uint8_t { Saloon, Luxury, Sports, Police, Hatchback, Van, Taxi, Pickup };

/// Which of the parts one append() added are which (indices into its output). Wheels in the order
/// front left, front right, rear left, rear right; left is the car's -x side.
struct CarMarks {
  CarShape shape = CarShape::Saloon;
  std::array<size_t, 4> tyres{}, rims{}, spokes{};
  std::vector<size_t> headLights, tailLights, beacons;
  /// Every part that is not a wheel.
  std::vector<size_t> body;
};

/// The cars of a scene, with what each keeps from frame to frame (wheel turn, speed, steering).
class CarLooks {
 public:
  /// Appends the parts of the car model `renderer.model` in world space; false for a name it does not
  /// know. `marks`, when given, says which appended part is which.
  bool append(const Renderer& renderer, const glm::mat4& world, const LookFrame& frame, Parts& out,
              CarMarks* marks = nullptr);
  static bool known(std::string_view model);

  /// Traffic car body by the car's number (the digits its name ends with): hatchback, saloon, van,
  /// taxi, pick-up in turn. engine/traffic.cpp paints taxis yellow by the same rule.
  static CarShape trafficShape(uint64_t number);
  /// How far a car driven by the vehicle model holds its collider's bottom above flat road when at
  /// rest on its suspension, for a collider `height` tall.
  static float driveRideHeight(float height);

 private:
  struct Motion {
    Vec3 position{0, 0, 0};
    float yaw = 0;
    bool placed = false;
    float spin = 0;       // radians the wheels have turned
    float steer = 0;      // radians, front wheels, positive toward +x
    float speed = 0;      // metres per second along the car's forward axis, smoothed
    float brakeHold = 0;  // seconds the tail lights stay bright after a slowdown
    double seen = 0;
  };
  std::unordered_map<const Renderer*, Motion> motion_;
  double lastSweep_ = 0;
};

}  // namespace cr::look
