#pragma once
// The driver's controls, as the window front end (touch buttons, tilt, on-screen steering wheel,
// joystick) or the autopilot give them, turned into a car's throttle, brake, steering and handbrake
// through the global mobile input mode (Runtime::vehicles().mobileInputMode). Feed `controls` each
// frame, then call apply() before the physics steps.
//
// Modes: 0 touch buttons (steering builds up while a side is held and returns when let go), 1 tilt,
// 2 steering wheel, 3 joystick. A mode outside 0..3 reads as touch buttons. In modes 0-2 the pedals
// are buttons; the joystick's forward axis is the pedal in mode 3. The brake pedal brakes while the car
// rolls forward and reverses it from a standstill.

#include "platform/math.h"

namespace cr {

class VehicleController;

struct DrivingControls {
  bool accelerate = false;
  bool brake = false;
  bool handbrake = false;
  bool steerLeft = false, steerRight = false;  // mode 0
  float tiltDegrees = 0;                       // mode 1: the device's roll, positive to the right
  float wheelDegrees = 0;                      // mode 2: the on-screen wheel's turn, positive to the right
  float joystickX = 0, joystickY = 0;          // mode 3: -1..1, right and forward
};

struct DrivingInputTuning {
  float buttonSteerPerSecond = 4;  // steering change per second on the buttons (full lock in 0.25 s)
  float fullTiltDegrees = 30;      // degrees of roll for full lock
  float tiltDeadZoneDegrees = 2;   // degrees of roll that steer nothing
  float fullWheelDegrees = 180;    // degrees of the on-screen wheel's turn for full lock
  float joystickDeadZone = 0.1f;   // 0..1 of the stick's travel that does nothing, on each axis
  float reverseBelowKmh = 1;       // forward speed, km/h, under which the brake pedal reverses
};

class DrivingInput {
 public:
  enum Mode { kButtons = 0, kTilt = 1, kSteeringWheel = 2, kJoystick = 3 };

  DrivingControls controls;
  DrivingInputTuning tuning;

  /// Writes `car`'s input for a frame of `seconds` (unscaled) in its runtime's mobile input mode.
  void apply(VehicleController& car, float seconds);
  void apply(VehicleController& car, int mode, float seconds);
  /// Lets go of everything, the button steering included.
  void release();

  /// The controls a driver would hold in `mode` to ask for `steering` (-1..1) and `pedal` (-1 full
  /// brake or reverse .. 1 full throttle): analog where the mode is (tilt, wheel, joystick), pressed or
  /// not where it has buttons (a button is held for a request beyond a tenth). For the autopilot.
  static DrivingControls controlsFor(int mode, float steering, float pedal, bool handbrake,
                                     const DrivingInputTuning& tuning = {});

 private:
  float buttonSteer_ = 0;
};

}  // namespace cr
