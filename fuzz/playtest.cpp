// Fuzz target: a playtest script parsed and checked against the component declarations, and, when it
// runs for no more than a few seconds of game time, run headless against the shipped scenes with the
// real physics, as `cityrun --headless --script` does.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "app/lib/game_scripts.h"
#include "app/lib/playtest_parser.h"
#include "app/lib/playtest_runner.h"
#include "engine/bounded_read.h"
#include "engine/bullet_physics.h"
#include "engine/engine.h"
#include "engine/scene_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/log.h"
#include "shell/Level_Selection.h"

namespace {
// Longer scripts are parsed and checked only: running them would slow the search to a crawl.
constexpr double kMaxFrames = 600;
constexpr double kDefaultFrameSeconds = 1.0 / 60.0;

/// The frames a parsed script would run, counting `advance` at the frame length `dt` sets.
double framesOf(const cr::playtest::Script& script) {
  double frames = 0;
  double dt = kDefaultFrameSeconds;
  for (const cr::playtest::Command& c : script.commands) {
    using cr::playtest::Verb;
    if (c.numbers.empty()) continue;
    if (c.verb == Verb::Frames) frames += c.numbers[0];
    if (c.verb == Verb::Dt && c.numbers[0] > 0) dt = c.numbers[0];
    if (c.verb == Verb::Advance || c.verb == Verb::Hold) frames += c.numbers.back() / dt + 2;
    if (c.verb == Verb::Drag) frames += c.numbers.back() / dt + 2;
    if (frames > kMaxFrames) break;
  }
  return frames;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text =
      cr::withoutByteOrderMark(std::string_view(reinterpret_cast<const char*>(data), size));
  cr::playtest::Script script;
  cr::playtest::ParseError error;
  const bool verbose = std::getenv("CITYRUN_FUZZ_VERBOSE") != nullptr;
  if (!cr::playtest::parseScript(text, script, error)) {
    if (verbose) std::fprintf(stderr, "line %d: %s\n", error.line, error.message.c_str());
    cr::fuzz::require(error.line > 0 && !error.message.empty(), "a refused script must say where and why");
    return 0;
  }
  if (!cr::playtest::validateScript(script, cr::allComponents(), error)) {
    if (verbose) std::fprintf(stderr, "line %d: %s\n", error.line, error.message.c_str());
    cr::fuzz::require(error.line > 0 && !error.message.empty(), "a refused script must say where and why");
    return 0;
  }
  if (framesOf(script) > kMaxFrames) {
    if (verbose) std::fprintf(stderr, "checked only: more than %g frames\n", kMaxFrames);
    return 0;
  }

  cr::Level_Selection::LevelNO = 0;  // game state a previous input may have left
  cr::EngineOptions options;
  options.echoLog = verbose;  // preferences stay in memory: no folder given
  cr::Engine engine(options);
  engine.setPhysics(std::make_unique<cr::BulletPhysics>());
  std::vector<std::string> build;
  std::string why;
  cr::fuzz::require(cr::readBuildList(CITYRUN_SCENE_DIR, build, why), "the shipped build list must read");
  engine.setBuildList(build);
  engine.setSceneSource(cr::sceneFolderSource(CITYRUN_SCENE_DIR, cr::allComponents()));
  std::ostringstream out, err;
  const int code = cr::playtest::runPlaytest(engine, cr::allComponents(), text, "fuzz.play",
                                             kDefaultFrameSeconds, out, err);
  if (verbose) std::fprintf(stderr, "%s%s", out.str().c_str(), err.str().c_str());
  for (const cr::LogLine& line : engine.log().lines())
    cr::fuzz::require(cr::fuzz::printableLine(line.text), "a log line holds a control character");
  cr::fuzz::require(code == cr::playtest::kAllPassed || code == cr::playtest::kSomeFailed,
                    "a script that parsed and checked must run");
  return 0;
}
