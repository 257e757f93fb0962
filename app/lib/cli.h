#pragma once
// The `cityrun` command line: argument parsing and the modes it runs (headless, playtest script,
// scene check). Kept apart from main() so tests can run every mode in process.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/autopilot.h"
#include "app/lib/playtest_runner.h"
#include "app/lib/replay.h"
#include "app/lib/window_settings.h"

namespace cr::cli {

/// Exit code of a usage error (unknown flag, missing or bad value).
inline constexpr int kUsageError = 2;
/// The largest playtest script read (the longest shipped one is under 5 KB). A larger file, or one that
/// is not a regular file (a directory, a FIFO, /dev/zero), is refused before anything runs.
inline constexpr uint64_t kMaxScriptBytes = 1024 * 1024;

enum class Mode {
  Headless,  // the game from build position 0, no window, fixed frame length
  Script,    // a playtest script (headless)
  Check,     // load scenes without running them and list what they leave out
  Help,
  Window,    // the game in a desktop window (when built with one and a display is there)
  Bench,     // frames per second of a level drawn in a window
  Autoplay,  // a level played headless by the autopilot, from the start-up scene to its ending
  Replay,    // a recorded run played back (headless, or shown in a window with --window)
};

/// What the command line asks of a window. The player's window also remembers its size and full-screen
/// choice in the settings folder (app/lib/window_settings.h); scripts and benchmarks never read it.
struct WindowRequest {
  std::optional<WindowSize> size;                 // --size WxH, pixels
  bool fullscreen = false;                        // --fullscreen
  std::optional<std::filesystem::path> settings;  // --settings DIR; none: defaultSettingsFolder()
  std::optional<double> advertWait;               // --advert-wait SECONDS: next interstitial's load time
  std::optional<std::string> timeOfDay;           // --time-of-day dawn|morning|midday|afternoon|dusk|night
  bool drawWorld = true;                          // false: --no-3d
  std::optional<int> quality;                     // --quality N: the 3-D view held at step N
};

/// The cheapest step of the window's 3-D quality (0 is the best); --quality takes 0 to this.
inline constexpr int kCheapestQuality = 6;

struct Options {
  Mode mode = Mode::Headless;
  std::filesystem::path script;
  std::vector<std::string> checkScenes;  // --check SCENE...; empty: every scene of the build list
  std::optional<std::filesystem::path> prefs;
  std::filesystem::path scenes;
  std::optional<uint64_t> frames;  // --frames N: stop after N frames (headless only)
  uint64_t seed = 0;
  double dt = 1.0 / 60.0;          // unscaled seconds per frame
  bool headless = false;           // --headless given: never open a window
  bool window = false;             // --window given
  std::optional<int> benchFrames;  // --bench-frames N: draw N frames of a level, print frames per second
  int level = 1;                   // --level L (1 to 10): the level --bench-frames draws
  std::optional<int> autoplay;     // --autoplay N: the level (1 to 10) the autopilot plays, 0 for all
                                   // (in a window with --window)
  bool lose = false;               // --lose: the autopilot expects the level's fail panel
  std::filesystem::path replay;    // --replay FILE
  WindowRequest windowRequest;
};

/// A window front end, when the game is built with one: main() hands it to run().
struct FrontEnd {
  /// Takes what the command line asks of the window, before any of the calls below.
  std::function<void(const WindowRequest& request)> configure;
  /// Plays the game in a window from the engine's current scene until the player quits, recording
  /// the player's input into `recorder` when there is one.
  std::function<int(Engine& engine, replay::Recorder* recorder)> play;
  /// Shows a replay in a window: `player` runs each frame, the window draws it. Returns the exit code.
  std::function<int(Engine& engine, replay::Player& player, std::ostream& out)> replay;
  /// Opens a window around `engine` for a scripted run; nullopt (with `why`) when none can open.
  std::function<std::optional<playtest::WindowHooks>(Engine& engine, std::string& why)> openForScript;
  /// Draws `frames` frames of the engine's current scene as fast as it can; prints frames per second.
  std::function<int(Engine& engine, int frames, std::ostream& out)> bench;
  /// Plays as the autopilot in a window, with key presses and clicks only; returns its exit code.
  std::function<int(Engine& engine, const autopilot::Options& options, std::ostream& out)> autoplay;
  /// Plays as the autopilot headless, failing when what the player controls leaves the view the window
  /// would show (its camera choice and view test need no GL). None: autopilot::play() without the check.
  std::function<int(Engine& engine, const autopilot::Options& options, std::ostream& out)> headlessAutoplay;
};

/// Whether a window can be shown here: an X or Wayland display, or an SDL video driver chosen.
bool displayAvailable();

/// The folder scenes are read from when --scenes is not given.
std::filesystem::path defaultSceneFolder();

/// Parses the arguments after the program name. False with a reason on a usage error.
bool parseArgs(const std::vector<std::string>& args, Options& options, std::string& error);

std::string usage();

/// Runs the mode the arguments choose. Reports go to `out`, errors and usage to `err`; the engine's log
/// goes to stderr. Returns the process exit code.
/// `frontEnd` is the window front end, or null for a build without one.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const FrontEnd* frontEnd = nullptr);

int runHeadless(const Options& options, std::ostream& err);
int runWindow(const Options& options, const FrontEnd& frontEnd, std::ostream& err);
int runBench(const Options& options, const FrontEnd& frontEnd, std::ostream& out, std::ostream& err);
int runScript(const Options& options, std::ostream& out, std::ostream& err,
              const FrontEnd* frontEnd = nullptr);
int runCheck(const Options& options, std::ostream& out, std::ostream& err);
int runAutoplay(const Options& options, std::ostream& out, std::ostream& err,
                const FrontEnd* frontEnd = nullptr);
/// Plays the replay back on a fresh temporary preferences folder; 0 when every recorded state hash
/// matched, 1 when the file cannot be used or playback drifted.
int runReplay(const Options& options, std::ostream& out, std::ostream& err,
              const FrontEnd* frontEnd = nullptr);

}  // namespace cr::cli
