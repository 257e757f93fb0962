#pragma once
// The autopilot: plays one level of the game headless as a player would. It presses the main menu's
// buttons (Play, story mode, the level button), then follows the level's route, kept in the gameplay
// scene under "Autopilot/LevelN" ("Autopilot/LevelNLose" to lose it): it walks the hero and drives the
// car through the real physics, presses the buttons a player would press, watches the rewarded adverts
// it asked for and waits through the cut-scenes until the win (or fail) panel shows.
//
// Route markers are the children of "Autopilot/LevelN" in order; each one's name is a step:
//   "walk NAME"   walk the character controller on NAME to the marker's position
//   "drive NAME"  drive the vehicle controller on NAME to the marker's position
//   "race NAME"   the same flat out, braking only to take the turn at the marker (an escape)
//   "press NAME"  wait until the button on NAME can be pressed, then press it
//   "wait NAME"   wait until NAME is shown
// NAME is a field of the level director (`Gangster1`, `Car`, `CarEnterButton`), or a scene path when it
// holds a '/' (the menu's buttons).
// A leading number ("03 walk ...") is allowed so that names stay distinct; it is ignored.

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace cr {
class Engine;
class Scene;
class Button;
class GameObject;
class CharacterController;
class VehicleController;
}  // namespace cr

namespace cr::autopilot {

struct Step {
  enum class Kind { Walk, Drive, Race, Press, Wait };
  Kind kind = Kind::Wait;
  std::string target;      // a director field or a scene path
  Vec3 position{0, 0, 0};  // world position of the marker (walk and drive)
  std::string label;       // the marker's name, for reports
};

/// Reads one marker name into a step; false with a reason when it is not one of the forms above.
bool parseStep(std::string_view name, Vec3 position, Step& step, std::string& why);

/// The root of a level's route: "Autopilot/LevelN", or "Autopilot/LevelNLose" for the way to lose it.
std::string routePath(int level, bool lose);

/// Reads the route under `path` from `scene`; false with a reason when it is missing or bad.
bool readRoute(const Scene& scene, const std::string& path, std::vector<Step>& route, std::string& why);

/// Giving way to traffic: whether a car at `position` heading along `forward` at `speed` (metres per
/// second, negative backwards) must wait for a traffic car at `other` moving at `otherVelocity`. It
/// must when the traffic car moves, is not behind it, and the two, going on as now, close in to within
/// kClearMetres (centre to centre) in the next kLookAheadSeconds (from a standstill: pulling away at
/// kPullAwayMetresPerSecond), and the car standing where it is would keep more room. Traffic cars are
/// kinematic: one that runs into the side of a car rolls it onto its roof. Waiting in the path of one
/// does no good; a traffic car that stands still is waiting for the car (traffic stops for a car ahead
/// in its lane), and one behind slows for it.
inline constexpr float kClearMetres = 4.5f;
inline constexpr float kLookAheadSeconds = 2.0f;
inline constexpr float kMovingMetresPerSecond = 1.0f;
inline constexpr float kBehindMetres = 2.0f;
inline constexpr float kPullAwayMetresPerSecond = 3.0f;
bool mustGiveWay(Vec3 position, Vec3 forward, float speed, Vec3 other, Vec3 otherVelocity);

/// Options::level for a run of the ten levels in a row, from level 1 through each win panel's Next.
inline constexpr int kAllLevels = 0;

struct Options {
  int level = 1;                     // 1 to 10, or kAllLevels
  bool lose = false;                 // expect the fail panel instead of the win panel
  double frameSeconds = 1.0 / 60.0;  // unscaled seconds per frame
  double capSeconds = 900;           // unscaled game seconds before the run gives up
};

/// Exit codes of a run.
inline constexpr int kLevelEnded = 0;
inline constexpr int kLevelFailed = 1;

/// The hands and the clock of a run: the route's decisions (where to go, which button) are carried out
/// by an actuator, straight into the bodies and buttons headless, or as key presses and clicks through
/// a window (app/window/window_autopilot.h).
class Actuator {
 public:
  virtual ~Actuator() = default;
  /// Walks `hero` along `direction` (world axes, flat, length 1, or 0 to stand), running when `run`.
  virtual void walk(CharacterController& hero, Vec3 direction, bool run) = 0;
  /// Drives `car` with `steering` (-1 left .. 1 right) and `pedal` (-1 full brake or reverse .. 1 full
  /// throttle) for a frame of `seconds`.
  virtual void drive(Engine& engine, VehicleController& car, float steering, float pedal, float seconds) = 0;
  /// Presses `button`, which the player can press now. True once the press is made; false while it is
  /// under way (a click takes frames) or cannot be made yet (the button is not on screen).
  virtual bool press(Button& button) = 0;
  /// Lets go of whatever it holds.
  virtual void letGo() = 0;
  /// Whether `body`, which the story has put in the player's hands by the route's rule (its on-foot
  /// or driving controls are on screen), is what its input moves now.
  virtual bool controls(GameObject& body) = 0;
  /// An advert on screen: deals with it as a player would (a rewarded one the run asked for is watched
  /// to its end). True while it keeps the route waiting this frame.
  virtual bool advert(double seconds, std::ostream& out) = 0;
  /// Runs one frame of `seconds`; false with `why` when the run must stop.
  virtual bool frame(double seconds, std::string& why) = 0;
};

/// Carries decisions out directly on the bodies and buttons, and runs Engine::frame.
class DirectActuator : public Actuator {
 public:
  explicit DirectActuator(Engine& engine);
  ~DirectActuator() override;
  void walk(CharacterController& hero, Vec3 direction, bool run) override;
  void drive(Engine& engine, VehicleController& car, float steering, float pedal, float seconds) override;
  bool press(Button& button) override;
  void letGo() override;
  bool controls(GameObject&) override { return true; }
  bool advert(double seconds, std::ostream& out) override;
  bool frame(double seconds, std::string& why) override;

 private:
  struct Hands;
  Engine& engine_;
  std::unique_ptr<Hands> hands_;
};

/// Plays from the engine's build position 0. Prints one line per story event and the final coin total
/// to `out`; returns kLevelEnded only when the level ended as expected (a won level adds 5000 coins, a
/// lost one none), else prints why and returns kLevelFailed. The time cap counts for each level.
/// Without an actuator the decisions are carried out by a DirectActuator.
int play(Engine& engine, const Options& options, std::ostream& out, Actuator* actuator = nullptr);

}  // namespace cr::autopilot
