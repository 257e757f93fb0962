#pragma once
// The playtest runner: runs a parsed script against an Engine, frame by frame, and reports.
//
// A run begins by loading position 0 of the engine's build list and running its start. Expectations
// that hold count as passed; failed expectations and actions that cannot be carried out (a scene that
// does not load, a button that is hidden, a class with no live instance) count as failed, print
// "FILE:LINE: <line>: expected ..., found ..." and the script goes on. The last line printed is
// "N passed, M failed".

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/lib/playtest_parser.h"
#include "engine/engine.h"
#include "engine/registry.h"

namespace cr::playtest {

/// Exit codes of a playtest run.
inline constexpr int kAllPassed = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kMalformed = 2;

/// Numbers compare within this unless a tolerance is given.
inline constexpr double kTolerance = 1e-4;

/// Checks every line's names against the component declarations before the run: classes, fields,
/// operations and their arguments, and the values given for them. False with the line and reason.
bool validateScript(const Script& script, const ComponentRegistry& registry, ParseError& error);

class Session;

class Runner {
 public:
  /// `file` labels failure lines; reports go to `out`.
  Runner(Engine& engine, const ComponentRegistry& registry, std::string file, std::ostream& out);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  /// Runs one frame of the given unscaled seconds; by default Engine::frame. A window runs its own
  /// frame around the engine's, so that input, drawing and screenshots follow the script.
  using FrameDriver = std::function<void(double)>;
  void setFrameDriver(FrameDriver driver);
  /// Saves the last drawn frame as a PNG; false with a reason. Without one, `screenshot` fails its line.
  using Screenshotter = std::function<bool(const std::string& file, std::string& why)>;
  void setScreenshotter(Screenshotter s);
  /// Real input through the window's event queue, the path a person's input takes. Without them the
  /// input verbs and `expect inview` fail their lines, as `screenshot` does.
  struct Input {
    /// Presses (`down`) or releases the key SDL names `name`; false with a reason for an unknown name.
    std::function<bool(const std::string& name, bool down, std::string& why)> key;
    /// Moves the pointer to (x, y) in window pixels with its main button `down`.
    std::function<void(float x, float y, bool down)> pointer;
    /// Moves the mouse by (dx, dy) window pixels with its right button held, from the window's middle.
    std::function<void(float dx, float dy)> look;
    /// Whether the world point is inside the view the window drew last, in front of its camera; `found`
    /// describes where it is when not.
    std::function<bool(Vec3 point, std::string& found)> inView;
  };
  void setInput(Input input);

  /// Frame length in unscaled seconds (the `dt` verb changes it).
  void setFrameLength(double seconds);
  double frameLength() const;

  /// Loads build position 0, runs every command, prints the summary; returns kAllPassed or kSomeFailed.
  int run(const Script& script);

  int passed() const;
  int failed() const;

 private:
  std::unique_ptr<Session> session_;
};

/// Parses, validates and runs a script text against `engine`; prints malformed lines to `err`.
/// Returns kAllPassed, kSomeFailed or kMalformed.
/// `window`, when given, drives the frames and takes the screenshots (see Runner).
struct WindowHooks {
  Runner::FrameDriver frame;
  Runner::Screenshotter screenshot;
  Runner::Input input;
};
int runPlaytest(Engine& engine, const ComponentRegistry& registry, std::string_view text,
                const std::string& file, double frameLength, std::ostream& out, std::ostream& err,
                const WindowHooks* window = nullptr);

}  // namespace cr::playtest
