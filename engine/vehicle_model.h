#pragma once
// The driving model of a car: a Bullet raycast vehicle on the car's chassis body. Each physics step it
// turns its VehicleController's throttle, brake, steering and handbrake into wheel forces, then writes
// the speed (km/h) back to the controller and sets the engine sound between the controller's idle and
// maximum volumes by the throttle. Created and owned by the physics world while the car is in it.
//
// Axes are the chassis body's own: x right, y up, z forward. Forces scale with the chassis mass, so a
// car handles the same whatever mass the scene gives it. Steps are fixed lengths of scaled time.

#include <memory>

#include "platform/math.h"

class btDynamicsWorld;
class btRigidBody;

namespace cr {

class AudioSource;
class GameObject;
class VehicleController;

struct VehicleTuning {
  // Accelerations in metres per second squared, each a force of the car's mass times it.
  float accelerationMps2 = 6;           // engine push at full throttle, shared by the four wheels
  float brakeDecelerationMps2 = 9;      // full brake
  float handbrakeDecelerationMps2 = 6;  // rear wheels locked
  float coastDecelerationMps2 = 0.5f;   // rolling resistance with no pedal pressed
  float reverseMaxKmh = 25;             // km/h: no engine push beyond it in reverse
  float maxSteerDegrees = 32;           // at standstill
  float highSpeedSteerDegrees = 10;     // at the controller's maximum speed
  float wheelRadius = 0.36f;            // metres
  float suspensionRestLength = 0.3f;    // metres; the wheel travels at most 1.5 times this
  // Suspension per kilogram of chassis (the raycast vehicle multiplies by the chassis mass): stiffness
  // in newtons per metre per kilogram (1/s²), damping in newton-seconds per metre per kilogram (1/s).
  float suspensionStiffness = 30;
  float suspensionDampingRelaxation = 4.4f;   // while the spring extends
  float suspensionDampingCompression = 2.3f;  // while it compresses
  // Tyre grip, a friction coefficient (no unit): a wheel slides once its grip force passes this times
  // its suspension force.
  float frictionSlip = 2.5f;
  float handbrakeFrictionSlip = 1.2f;  // rear grip with the handbrake on
  float rollInfluence = 0.1f;          // 0..1: share of the sideways force's lever that rolls the body
};

class VehicleModel {
 public:
  /// `chassisMin` and `chassisMax` bound the chassis shape in the body's own axes (metres); the wheels
  /// sit at its four lower corners. The model joins `world` at once and leaves it when destroyed.
  VehicleModel(btDynamicsWorld& world, btRigidBody& chassis, Vec3 chassisMin, Vec3 chassisMax,
               VehicleTuning tuning = {});
  ~VehicleModel();
  VehicleModel(const VehicleModel&) = delete;
  VehicleModel& operator=(const VehicleModel&) = delete;

  /// Sets wheel forces and steering from the controller's input for a step of `seconds` (scaled).
  void beforeStep(const VehicleController& input, float seconds);
  /// Reports speed to the controller and sets the engine-sound volume (when there is a source).
  void afterStep(VehicleController& controller, AudioSource* engineSound) const;

  /// Speed over the road in km/h (the chassis's own vertical motion left out), never negative.
  float speedKmh() const;
  /// Speed along the car's forward axis in km/h; negative when reversing.
  float forwardSpeedKmh() const;
  int wheelsOnGround() const;
  /// Steering angle of the front wheels now, degrees; positive turns right.
  float steeringDegrees() const;

  /// The car's engine sound: the first audio source on `car` whose clip name contains "engine" (any
  /// case), else its first audio source; nullptr when it has none.
  static AudioSource* engineSoundOf(const GameObject& car);
  /// Volume the engine sound follows: idle at no throttle, maximum at full throttle (either way).
  static float engineSoundVolume(const VehicleController& c);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cr
