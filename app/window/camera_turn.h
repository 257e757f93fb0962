#pragma once
// The player's own turns of the gameplay camera, gathered from the mouse, the fingers and a controller.
//
//   - Mouse: moved with the right button held anywhere, or with the left button held after a press
//     where no on-screen control is (a drag over the open view).
//   - Touch: one finger that first touched where no on-screen control is, dragged. Mouse events SDL
//     makes of a finger are left to the finger's own events.
//   - Controller: the right stick, turning at a rate while it is pushed.
// Moving right turns the view to the right; moving down (the mouse, a finger, the stick) raises the
// camera to look down more steeply.
//
// Valid for one window: feed it every event, set the stick each frame, take() once per frame.

#include <SDL.h>

#include <functional>
#include <optional>

#include "app/window/camera_rig.h"

namespace cr {

class CameraTurnInput {
 public:
  static constexpr float kRadiansPerPixel = 0.006f;      // a mouse or finger's motion, per window pixel
  static constexpr float kStickRadiansPerSecond = 2.5f;  // the right stick pushed fully to a side

  /// Whether an on-screen control is at (x, y), window coordinates (where mouse events are).
  using OnControl = std::function<bool(float x, float y)>;

  /// One event. `windowWidth` and `windowHeight` (window coordinates) turn a finger's fractions into
  /// pixels.
  void track(const SDL_Event& event, const OnControl& onControl, int windowWidth, int windowHeight);
  /// The right stick's deflection this frame, -1..1 each (x right, y down).
  void setStick(float x, float y) {
    stickX_ = x;
    stickY_ = y;
  }
  /// Adds a turn as a mouse motion of (dx, dy) window pixels would.
  void addPixels(float dx, float dy) {
    dx_ += dx;
    dy_ += dy;
  }
  /// This frame's turn for a frame of `seconds` (real time); the motion gathered so far is used up.
  CameraTurn take(double seconds);
  /// Lets go of every drag (the window lost the focus, a new scene).
  void release();

 private:
  enum class Drag { None, RightButton, LeftButton };
  Drag drag_ = Drag::None;
  std::optional<SDL_FingerID> finger_;  // the finger that turns the camera
  float lastX_ = 0, lastY_ = 0;         // the pointer at the last mouse event, window coordinates
  float dx_ = 0, dy_ = 0;               // motion gathered since the last take(), window pixels
  float stickX_ = 0, stickY_ = 0;
};

}  // namespace cr
