#pragma once
// Input as a person makes it, and the autopilot playing through it.
//
// EventInput puts key and pointer events on the window's event queue (WindowSession::pushEvent), the
// path a person's keyboard and mouse take: keys by the names SDL gives them ("W", "Up", "Left Shift"),
// the pointer in window pixels. Scripted window runs and the window autopilot both use it.
//
// WindowActuator carries out the autopilot's decisions (app/lib/autopilot.h) with nothing but those
// events: walking by W, A, S, D relative to the camera's heading (Left Shift to run), driving by the
// arrow keys, and presses as clicks inside the rectangle where the button was drawn in the last frame
// (a point of it that no other control covers and no shown banner hides). An interstitial advert is closed by
// a click on its close button once it can be; a rewarded one is watched to its end. It never moves a body or
// calls a script. After every frame it checks the view: the body the player controls (the frame view's) out
// of the camera's view for more than ViewWatch::kOutOfViewSeconds of play in a row stops the run.

#include <SDL.h>

#include <iosfwd>
#include <optional>
#include <set>
#include <string>

#include "app/lib/autopilot.h"
#include "app/window/view_watch.h"
#include "platform/ref.h"

namespace cr {

class Engine;
class WindowSession;
class Button;
class GameObject;
struct WindowOptions;

class EventInput {
 public:
  explicit EventInput(WindowSession& window) : window_(window) {}

  /// Presses (`down`) or releases the key SDL calls `name`; false with a reason for an unknown name.
  bool key(const std::string& name, bool down, std::string& why);
  void key(SDL_Scancode code, bool down);
  /// Moves the pointer to (x, y), window pixels, with its main button `down` (pressed or released there
  /// when that changes).
  void pointer(float x, float y, bool down);
  /// The right button pressed at the window's middle, the mouse moved by (dx, dy) window pixels and the
  /// button let go there: a turn of the gameplay camera.
  void look(float dx, float dy);

 private:
  WindowSession& window_;
  bool buttonDown_ = false;  // as the events pushed so far leave it
};

class WindowActuator : public autopilot::Actuator {
 public:
  WindowActuator(Engine& engine, WindowSession& window);

  void walk(CharacterController& hero, Vec3 direction, bool run) override;
  void drive(Engine& engine, VehicleController& car, float steering, float pedal, float seconds) override;
  bool press(Button& button) override;
  void letGo() override;
  /// What the keys move: the body the last frame's view names.
  bool controls(GameObject& body) override;
  bool advert(double seconds, std::ostream& out) override;
  bool frame(double seconds, std::string& why) override;

  /// What the player controls against the camera, after every frame.
  const ViewWatch& watch() const { return watch_; }
  /// Frames run while the player controlled something, and the wall-clock seconds they took (each
  /// frame's input, game frame, drawing and showing).
  long playFrames() const { return playFrames_; }
  double playWallSeconds() const { return playWallSeconds_; }

 private:
  /// Holds exactly `keys` down from now on.
  void holdOnly(const std::set<SDL_Scancode>& keys);
  /// A point inside `object`'s drawn rectangle that no other control covers and no shown banner hides;
  /// nullopt when none.
  std::optional<std::pair<float, float>> clickPoint(const GameObject& object) const;

  Engine& engine_;
  WindowSession& window_;
  EventInput input_;
  std::set<SDL_Scancode> held_;
  // A click under way: pressed at `clickAt` on `clicking`, released at the next press() call.
  Ref<Button> clicking_;
  std::pair<float, float> clickAt_{0, 0};
  bool closing_ = false;  // the advert's close button is pressed, to be released next frame
  bool rewardedShown_ = false;
  // Frames an advert has been on screen, and frames since the last one went; a click waits for a few.
  static constexpr int kSettleFrames = 3;
  int advertFrames_ = 0, framesWithoutAdvert_ = kSettleFrames;
  float steerCarry_ = 0;  // steering requests not yet given as key presses (analog modes)
  ViewWatch watch_;
  bool inPlay_ = false;  // the player controlled something after the last frame
  long playFrames_ = 0;
  double playWallSeconds_ = 0;
};

/// Opens a window and plays as autopilot::play() does, through a WindowActuator. Returns its exit code
/// (kLevelFailed, with the reason, when no window opens).
int playInWindow(Engine& engine, const autopilot::Options& options, const WindowOptions& window,
                 std::ostream& out);

}  // namespace cr
