/*
 * Turns the driver's raw controls into a car's steering, throttle, brake and handbrake, and can
 * also work backwards from a wanted steering and pedal to controls. Analog inputs pass through a
 * dead zone and scaling, while button steering builds up in buttonSteer_ between frames. The pedal
 * is then read against the car's forward speed to choose between braking and reversing.
 */
#include "engine/driving_input.h"

#include <algorithm>
#include <cmath>

#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/runtime.h"

namespace cr {

namespace {

float finite(float v) { return std::isfinite(v) ? v : 0; }

/// `v` past a dead zone, rescaled so that the edge of the zone reads 0 and `full` reads 1.
float shaped(float v, float deadZone, float full) {
  v = finite(v);
  const float a = std::abs(v);
  // A full value at or below the dead zone would make the divisor below zero or negative. With a
  // dead zone of 2 and full at 30, a tilt of 16 reads (16 - 2) / 28 = 0.5.
  if (a <= deadZone || full <= deadZone) return 0;
  return std::copysign(std::min((a - deadZone) / (full - deadZone), 1.0f), v);
}

/// The car's speed along its own forward axis, km/h; negative when it rolls backward.
float forwardKmh(const VehicleController& car) {
  const RigidBody* rb = car.gameObject().getComponent<RigidBody>();
  if (!rb) return 0;
  // Projects the velocity, so sideways sliding does not count; 3.6 turns m/s into km/h.
  return 3.6f * finite(glm::dot(rb->velocity, car.transform().forward()));
}

}  // namespace

void DrivingInput::apply(VehicleController& car, float seconds) {
  apply(car, car.runtime().vehicles().mobileInputMode, seconds);
}

void DrivingInput::apply(VehicleController& car, int mode, float seconds) {
  const DrivingControls& c = controls;
  // A negative step would swap the bounds given to clamp below, and a NaN would stick in
  // buttonSteer_.
  seconds = std::max(finite(seconds), 0.0f);
  if (mode < kButtons || mode > kJoystick) mode = kButtons;

  float steering = 0;
  switch (mode) {
    case kButtons: {
      const float target = (c.steerRight ? 1.0f : 0.0f) - (c.steerLeft ? 1.0f : 0.0f);
      const float stepBy = tuning.buttonSteerPerSecond * seconds;
      // Moves towards the target without overshooting: at 4 per second and 0.05 s frames, by 0.2 a
      // frame. Holding both sides gives target 0, which centres the steering.
      buttonSteer_ += std::clamp(target - buttonSteer_, -stepBy, stepBy);
      steering = buttonSteer_;
      break;
    }
    case kTilt:
      steering = shaped(c.tiltDegrees, tuning.tiltDeadZoneDegrees, tuning.fullTiltDegrees);
      break;
    case kSteeringWheel:
      steering = shaped(c.wheelDegrees, 0, tuning.fullWheelDegrees);
      break;
    case kJoystick:
      steering = shaped(c.joystickX, tuning.joystickDeadZone, 1);
      break;
  }
  // Coming back to the buttons later then starts from straight ahead.
  if (mode != kButtons) buttonSteer_ = 0;

  // Pedal: +1 full throttle, -1 full brake (or reverse).
  float pedal = 0;
  // With both pedal buttons held, the brake wins.
  if (mode == kJoystick)
    pedal = shaped(c.joystickY, tuning.joystickDeadZone, 1);
  else
    pedal = c.brake ? -1.0f : (c.accelerate ? 1.0f : 0.0f);

  car.steering = steering;
  car.handbrake = c.handbrake;
  if (pedal >= 0) {
    car.throttle = pedal;
    car.brake = 0;
  } else if (forwardKmh(car) > tuning.reverseBelowKmh) {
    car.throttle = 0;
    car.brake = -pedal;
  } else {
    car.throttle = pedal;  // backs away
    car.brake = 0;
  }
}

DrivingControls DrivingInput::controlsFor(int mode, float steering, float pedal, bool handbrake,
                                          const DrivingInputTuning& tuning) {
  constexpr float kPressed = 0.1f;  // share of a request for which a button is held
  steering = std::clamp(finite(steering), -1.0f, 1.0f);
  pedal = std::clamp(finite(pedal), -1.0f, 1.0f);
  // Inverse of shaped(): the raw value that reads back as `v`.
  const auto raw = [](float v, float deadZone, float full) {
    // A steering of 0.5 in tilt mode gives 2 + 0.5 * 28 = 16 degrees, which shaped() reads as 0.5
    // again. Zero stays 0 instead of landing on the dead zone's edge.
    return v == 0 ? 0.0f : std::copysign(deadZone + std::abs(v) * (full - deadZone), v);
  };
  DrivingControls c;
  c.handbrake = handbrake;
  if (mode < kButtons || mode > kJoystick) mode = kButtons;
  switch (mode) {
    case kButtons:
      c.steerRight = steering > kPressed;
      c.steerLeft = steering < -kPressed;
      break;
    case kTilt:
      c.tiltDegrees = raw(steering, tuning.tiltDeadZoneDegrees, tuning.fullTiltDegrees);
      break;
    case kSteeringWheel:
      c.wheelDegrees = raw(steering, 0, tuning.fullWheelDegrees);
      break;
    case kJoystick:
      c.joystickX = raw(steering, tuning.joystickDeadZone, 1);
      c.joystickY = raw(pedal, tuning.joystickDeadZone, 1);
      // The stick already carries the pedal, so the buttons below stay released.
      return c;
  }
  c.accelerate = pedal > kPressed;
  c.brake = pedal < -kPressed;
  return c;
}

void DrivingInput::release() {
  controls = {};
  // Without this, button steering would ease back over the next frames instead of centring at
  // once.
  buttonSteer_ = 0;
}

}  // namespace cr
