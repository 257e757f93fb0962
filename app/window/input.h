#pragma once
// Keyboard, mouse and game controller into the game.
//
// Keys are read from SDL's key events (not from SDL's keyboard state), so events a test or the window
// autopilot pushes take the same path as a person's key presses; losing the window's focus releases
// every key.
//
// What is driven or walked is what the frame view says the player controls (app/window/frame_view.h). Driving
// goes through the engine's DrivingInput in the global mobile input mode:
//   0 touch buttons: arrow keys or WASD, and on-screen pedals and steering arrows;
//   1 tilt: the mouse's horizontal place in the window is the device's roll (the middle is level, the
//     outer fifths full tilt), or the controller's left stick; the left and right keys tilt fully;
//   2 steering wheel: an on-screen wheel dragged round with the mouse, turned as far as it is dragged
//     (the left and right keys turn it fully);
//   3 joystick: the controller's left stick, or the arrow keys as a stick.
// In every mode Up/W, the gas pedal or the right trigger accelerate; Down/S, the brake pedal or the left
// trigger brake (and reverse from a standstill); Space or controller A is the handbrake.
// Walking: the keys, the on-screen joystick or the left stick move the hero relative to the camera's
// heading as it was when the walking keys last changed (a key went down or up, the stick left its
// middle) or the player last turned the camera: the view easing round the hero does not bend a walk
// under way. Shift (or the left shoulder) runs.
// The camera: the right mouse button, a drag over the open view, a finger dragged there or the right
// stick turn it (app/window/camera_turn.h).
// Keys 1-4 play the four combat moves through the level director's operations; Escape clicks the pause
// button (an active button whose object name contains "pause", any case), or, while paused, the resume
// button (name containing "resume").

#include <SDL.h>

#include <bitset>
#include <string>

#include "app/window/camera_turn.h"
#include "app/window/touch.h"
#include "engine/driving_input.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace cr {

namespace replay {
class Recorder;
}
class Scene;
class Runtime;
class GameObject;
class VehicleController;
class CharacterController;
struct CameraView;
struct FrameView;

/// What the player holds this frame, gathered from keyboard, mouse, controller and on-screen controls.
struct HeldInput {
  bool up = false, down = false, left = false, right = false, handbrake = false, run = false;
  float stickX = 0, stickY = 0;  // controller left stick, -1..1, y up
  float triggerRight = 0, triggerLeft = 0;
  float mouseX = 0.5f;  // pointer across the window, 0 (left) to 1 (right)
  /// On-screen controls: pedals, steering arrows, and the wheel's turn in degrees (positive right).
  bool gasPedal = false, brakePedal = false, steerLeft = false, steerRight = false;
  float wheelDegrees = 0;
};

/// The driver's controls for `mode` (see the file comment).
DrivingControls drivingControls(int mode, const HeldInput& held);

/// The on-foot move in world axes (x, z; length at most 1) for a camera looking along `cameraForward`.
Vec3 walkingMove(const HeldInput& held, Vec3 cameraForward);

/// Turns held input (keys, controller, the interface's on-screen holds) into the driven car's and the
/// hero's controls each frame, and handles the one-press keys.
class InputRouter {
 public:
  /// One-press keys (Escape, 1-4) and controller hot-plugging. Returns true when it used the event.
  bool handleEvent(const SDL_Event& event, const FrameView& game, Runtime& runtime);
  /// Key presses and releases, and focus loss (releases every key). Call for every event, before
  /// handleEvent, whether or not the game takes keys now.
  void trackKeys(const SDL_Event& event);
  /// Whether the key is down, by the key events seen so far.
  bool keyDown(SDL_Scancode key) const { return key >= 0 && key < SDL_NUM_SCANCODES && keys_[key]; }
  /// Reads held keys (unless `keyboard` is false: the player is typing), mouse and controller into the
  /// held input; the on-screen controls' holds are kept.
  /// `pointerX` is the pointer across the window, 0 (left) to 1 (right).
  void poll(float pointerX, bool keyboard);
  /// The on-screen controls' holds of this frame.
  void setTouchHolds(const TouchHolds& holds) { touch_ = holds; }
  /// Writes this frame's input into the driven car or the hero. `blocked` (an advert or the level-10
  /// instruction panel on screen) releases every control. In the first frame of a new scene every held key,
  /// hold and stick is let go first: a key held through the change acts again only once pressed again.
  void apply(const FrameView& game, Runtime& runtime, const CameraView& camera, bool blocked);

  HeldInput& held() { return held_; }
  /// The player's turns of the camera: feed it the window's events.
  CameraTurnInput& turns() { return turns_; }
  /// This frame's turn of the camera (call once per frame, after poll()).
  CameraTurn takeTurn(double seconds) {
    const CameraTurn turn = turns_.take(seconds);
    turnedNow_ = turn.any();
    return turn;
  }
  bool driving() const { return driving_; }
  /// Records what the keys click and call and what apply() writes (null: nothing is recorded).
  void setRecorder(replay::Recorder* recorder) { recorder_ = recorder; }

 private:
  /// Whether `scene` is not the one apply() saw last (false for the first scene ever seen).
  bool enteredNewScene(Scene& scene);
  void releaseAll();

  HeldInput held_;
  TouchHolds touch_;
  const Scene* scene_ = nullptr;  // the scene apply() saw last, told apart by its first root
  Ref<GameObject> sceneMark_;
  std::bitset<SDL_NUM_SCANCODES> keys_;
  bool driving_ = false;
  CameraTurnInput turns_;
  bool turnedNow_ = false;     // the player turned the camera in this frame
  Vec3 walkForward_{0, 0, 1};  // the heading the walking keys move along (see the file comment)
  unsigned walkKeys_ = 0;      // the walking keys held when it was taken, one bit each
  DrivingInput drivingInput_;
  Ref<VehicleController> car_;
  Ref<CharacterController> hero_;
  SDL_GameController* controller_ = nullptr;
  replay::Recorder* recorder_ = nullptr;
};

/// Clicks the first interactable button active in the hierarchy whose object name contains `word` (any
/// case). Returns whether one was clicked.
bool clickButtonNamed(Scene& scene, const std::string& word);

/// Calls operation `op` (no argument) of the first active component named `typeName`; false when none.
/// An exception from it is logged as an error line.
bool callOperation(Scene& scene, Runtime& runtime, const std::string& typeName, const std::string& op);

}  // namespace cr
