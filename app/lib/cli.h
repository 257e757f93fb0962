#pragma once
// The `cityrun` command line: argument parsing and the modes it runs (headless, playtest script,
// scene check). Kept apart from main() so tests can run every mode in process.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cr::cli {

/// Exit code of a usage error (unknown flag, missing or bad value).
inline constexpr int kUsageError = 2;

enum class Mode {
  Headless,  // the game from build position 0, no window, fixed frame length
  Script,    // a playtest script (headless)
  Check,     // load scenes without running them and list what they leave out
  Help,
  // The window front end will add its mode here, chosen by --window.
};

struct Options {
  Mode mode = Mode::Headless;
  std::filesystem::path script;
  std::vector<std::string> checkScenes;  // --check SCENE...; empty: every scene of the build list
  std::optional<std::filesystem::path> prefs;
  std::filesystem::path scenes;
  std::optional<uint64_t> frames;  // --frames N: stop after N frames (headless only)
  uint64_t seed = 0;
  double dt = 1.0 / 60.0;  // unscaled seconds per frame
};

/// The folder scenes are read from when --scenes is not given.
std::filesystem::path defaultSceneFolder();

/// Parses the arguments after the program name. False with a reason on a usage error.
bool parseArgs(const std::vector<std::string>& args, Options& options, std::string& error);

std::string usage();

/// Runs the mode the arguments choose. Reports go to `out`, errors and usage to `err`; the engine's log
/// goes to stderr. Returns the process exit code.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

int runHeadless(const Options& options, std::ostream& err);
int runScript(const Options& options, std::ostream& out, std::ostream& err);
int runCheck(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace cr::cli
