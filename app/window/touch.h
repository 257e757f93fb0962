#pragma once
// What the scene's on-screen controls hold this frame: the interface layer fills it from the buttons
// that carry a hold binding (pedals, steering arrows, the steering wheel, the on-foot joystick), and the
// input router reads it with the keys and the controller.

namespace cr {

struct TouchHolds {
  bool gas = false, brake = false, left = false, right = false;
  /// The on-screen steering wheel: held, and turned this far, degrees (positive right).
  bool wheelHeld = false;
  float wheelDegrees = 0;
  /// The on-foot joystick's deflection, -1..1 each (x right, y up); 0 when not held.
  float joystickX = 0, joystickY = 0;
};

}  // namespace cr
