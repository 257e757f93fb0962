// The `cityrun` command line and its modes.

#include "app/lib/cli.h"

#include <charconv>
#include <cstdlib>
#include <ostream>
#include <random>

#include "app/lib/autopilot.h"
#include "app/lib/declared.h"
#include "app/lib/game_scripts.h"
#include "app/lib/playtest_runner.h"
#include "engine/bounded_read.h"
#include "engine/bullet_physics.h"
#include "engine/engine.h"
#include "engine/folder_lock.h"
#include "engine/scene_check.h"
#include "engine/scene_file.h"
#include "platform/log.h"

namespace cr::cli {

namespace fs = std::filesystem;

namespace {

// Takes the whole text as an unsigned decimal number or fails: "12" passes, while "", "-1", "+5",
// "12x" and a number too big for 64 bits are refused. `out` may already hold the leading digits
// when it fails ("12x" leaves 12 there), so callers use it only after true.
bool parseCount(const std::string& text, uint64_t& out) {
  if (text.empty() || text[0] == '-') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

/// A fresh empty folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  // create_directory returns false for a folder that is already there, so the loop ends only on
  // one this call made itself; a name already taken costs one of the 100 attempts. When all of
  // them fail it throws, and as the object was never completed its destructor does not run and
  // removes nothing.
  TemporaryFolder() {
    std::random_device rd;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = base / ("cityrun-playtest-" + std::to_string(rd()) + std::to_string(rd()));
      std::error_code ec;
      if (fs::create_directory(path_, ec)) return;
    }
    throw std::runtime_error("cannot create a temporary folder under " + base.string());
  }
  // The error_code form of remove_all reports failure instead of throwing, which a destructor must
  // not do. Whoever declares one of these next to an engine declares the folder first: locals are
  // destroyed in reverse order, so the engine is gone before its preferences folder is deleted.
  ~TemporaryFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // One object owns the folder. A copy would delete it when it went out of scope, while the other
  // still pointed at it.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

/// Gives `engine` the build list and scene files of `folder`; false with a message on error.
bool useSceneFolder(Engine& engine, const fs::path& folder, std::string& error) {
  std::vector<std::string> names;
  // The build list is read before the engine is touched, so a folder that cannot be read leaves
  // the engine as it was.
  if (!readBuildList(folder, names, error)) return false;
  engine.setBuildList(std::move(names));
  engine.setSceneSource(sceneFolderSource(folder, allComponents()));
  return true;
}

// create_directories also returns false when the folder already exists, so success is judged by
// the error code and not by the result.
bool prepareFolder(const fs::path& folder, std::ostream& err) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    err << "cityrun: cannot create the preferences folder " << folder << ": " << ec.message() << "\n";
    return false;
  }
  return true;
}

}  // namespace

// Shared by the two ways run() gets to a window: --window by name, and the default with neither
// flag.
constexpr const char* kNoDisplay =
    "cityrun: no display to open a window on; --headless runs the game without one\n";

fs::path defaultSceneFolder() { return CITYRUN_SCENE_DIR; }

// run() prints this to `out` for --help and to `err` after a bad command line. The ranges in it
// (levels 1 to 10, sides 200 to 16384, quality 0 to 6) are plain text, so a limit changed in
// parseArgs or in its constant has to be changed here too.
std::string usage() {
  return "usage: cityrun [--window | --headless] [--frames N] [--dt SECONDS] [--prefs DIR] [--scenes DIR]\n"
         "                [--seed N] [--size WxH] [--fullscreen] [--settings DIR] [--advert-wait SECONDS]\n"
         "                [--time-of-day TIME] [--no-3d] [--quality N]\n"
         "       cityrun --script FILE [--headless] [--dt SECONDS] [--prefs DIR] [--scenes DIR] [--seed N]\n"
         "       cityrun --check [SCENE...] [--scenes DIR]\n"
         "       cityrun --bench-frames N [--level L]\n"
         "       cityrun [--headless | --window] --autoplay N|all [--lose] [--dt SECONDS] [--prefs DIR]\n"
         "                [--scenes DIR]\n"
         "       cityrun [--headless | --window] --replay FILE [--scenes DIR]\n"
         "\n"
         "  --window        play the game in a window (the default where a display is there; with\n"
         "                  neither flag and no display, cityrun says so and exits 1)\n"
         "  --headless      run the game from the start-up scene with no window\n"
         "  --script FILE   run a playtest script, in a window unless --headless or no display;\n"
         "                  exit 1 when a check fails, 2 for a malformed line\n"
         "  --bench-frames N  draw N frames of a level in a window and print frames per second\n"
         "  --level L       the level (1 to 10) --bench-frames draws (default 1)\n"
         "  --autoplay N    play level N (1 to 10) from the main menu to its win panel, headless, or\n"
         "                  all ten in a row through Next; exit 0 only when it ended as expected (a\n"
         "                  fresh temporary preferences folder unless --prefs). With --window it plays\n"
         "                  in a window by key presses and clicks, and fails when what the player\n"
         "                  controls is out of view for more than half a second\n"
         "  --lose          with --autoplay: expect the level's fail panel instead\n"
         "  --replay FILE   play back a run the window recorded (in the preferences folder's replays/),\n"
         "                  headless unless --window, on a fresh temporary preferences folder; exit 0\n"
         "                  only when it reached every recorded state\n"
         "  --check         load the named scenes (all of the build list when none) without running\n"
         "                  them and list what they leave out; exit 1 when anything is listed\n"
         "  --frames N      stop a headless run after N frames\n"
         "  --dt SECONDS    frame length (default 1/60)\n"
         "  --prefs DIR     preferences folder (default: the user's data folder; a fresh temporary\n"
         "                  folder for --script)\n"
         "  --scenes DIR    scene folder (default: the game's scenes/)\n"
         "  --seed N        seed of the random numbers\n"
         "  --size WxH      window size in pixels (each side 200 to 16384); the player's window opens\n"
         "                  at the size last used, else 1280x720, shrunk to fit the display\n"
         "  --fullscreen    the window covers the display (F11 switches while playing)\n"
         "  --settings DIR  the window's settings folder (default: $XDG_CONFIG_HOME/cityrun, else\n"
         "                  ~/.config/cityrun), where window.json keeps the size and full-screen choice\n"
         "  --advert-wait SECONDS  in the player's window, how long the next interstitial takes to\n"
         "                  load after one has shown (default 60, or window.json's setting)\n"
         "  --time-of-day TIME  draw every scene in a window at dawn, morning, midday, afternoon, dusk\n"
         "                  or night instead of each level's own time\n"
         "  --no-3d         a window without the city: everything else of the game runs and the\n"
         "                  interface is drawn over a plain background (tests of layout and input)\n"
         "  --quality N     hold the window's 3-D view at quality step N, 0 (best) to 6 (cheapest),\n"
         "                  instead of following the frame rate\n"
         "  --help          this text\n";
}

// Works in two stages: the loop reads the options one by one and checks each value by itself, then
// the tests below it refuse combinations and pick the mode. The combinations have to wait for the
// loop to end because options come in any order. `o` is fit for use only after true; each false
// leaves its reason in `error`.
bool parseArgs(const std::vector<std::string>& args, Options& o, std::string& error) {
  // Starts from the defaults, so nothing from an earlier use of `o` survives.
  o = Options{};
  o.scenes = defaultSceneFolder();
  bool check = false, script = false, help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option as its value and moves `i` past it, so the loop does not
    // read it again as an option. The value is taken whatever it looks like: in "--dt -1" the "-1"
    // gets as far as the range check of --dt, which gives the better message.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--script") {
      if (!value(v)) return false;
      o.script = v;
      script = true;
    } else if (a == "--check") {
      // The names that follow belong to --check up to the next argument that starts with "--":
      // "--check A B --scenes D" checks A and B in the folder D. With no names the list stays
      // empty, which runCheck takes as the whole build list.
      check = true;
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.checkScenes.push_back(args[++i]);
    } else if (a == "--frames") {
      uint64_t n = 0;
      if (!value(v)) return false;
      if (!parseCount(v, n)) {
        error = "--frames needs a whole number, not \"" + v + "\"";
        return false;
      }
      o.frames = n;
    } else if (a == "--dt") {
      if (!value(v)) return false;
      double d = 0;
      // Written as !(d > 0) and not d <= 0 so that a NaN, for which each comparison is false, is
      // refused as well.
      if (!playtest::parseNumber(v, d) || !(d > 0)) {
        error = "--dt needs a number of seconds above 0, not \"" + v + "\"";
        return false;
      }
      o.dt = d;
    } else if (a == "--bench-frames" || a == "--level") {
      // Two options share this branch and differ in range and target. The range is checked on the
      // 64-bit number before it is narrowed to int, so the cast below cannot lose anything.
      uint64_t n = 0;
      if (!value(v)) return false;
      const bool level = a == "--level";
      if (!parseCount(v, n) || (level ? (n < 1 || n > 10) : (n < 1 || n > 1000000))) {
        error = a + (level ? " needs a level from 1 to 10" : " needs a number of frames from 1 to 1000000") +
                ", not \"" + v + "\"";
        return false;
      }
      (level ? o.level : o.benchFrames.emplace()) = static_cast<int>(n);
    } else if (a == "--autoplay") {
      uint64_t n = 0;
      if (!value(v)) return false;
      // "all" is stored as the marker kAllLevels in the same field as a level number, so code that
      // needs one particular level must rule the marker out first, as the --lose check below does.
      if (v == "all") {
        o.autoplay = autopilot::kAllLevels;
      } else if (!parseCount(v, n) || n < 1 || n > 10) {
        error = "--autoplay needs a level from 1 to 10 or all, not \"" + v + "\"";
        return false;
      } else {
        o.autoplay = static_cast<int>(n);
      }
    } else if (a == "--size") {
      if (!value(v)) return false;
      WindowSize size;
      if (!parseWindowSize(v, size)) {
        error = "--size needs WIDTHxHEIGHT in pixels, each from " + std::to_string(kMinWindowSide) + " to " +
                std::to_string(kMaxWindowSide) + ", not \"" + v + "\"";
        return false;
      }
      o.windowRequest.size = size;
    } else if (a == "--fullscreen") {
      o.windowRequest.fullscreen = true;
    } else if (a == "--settings") {
      if (!value(v)) return false;
      o.windowRequest.settings = fs::path(v);
    } else if (a == "--advert-wait") {
      if (!value(v)) return false;
      double d = 0;
      // Unlike --dt, 0 is allowed here. The !(d >= 0) form refuses a NaN too.
      if (!playtest::parseNumber(v, d) || !(d >= 0) || d > kMaxAdvertLoadSeconds) {
        error = "--advert-wait needs a number of seconds from 0 to 86400, not \"" + v + "\"";
        return false;
      }
      o.windowRequest.advertWait = d;
    } else if (a == "--time-of-day") {
      if (!value(v)) return false;
      // The match is exact: "Dawn" or "noon" is refused. The usage text and the message below
      // repeat these names.
      constexpr const char* kTimes[] = {"dawn", "morning", "midday", "afternoon", "dusk", "night"};
      if (std::find(std::begin(kTimes), std::end(kTimes), v) == std::end(kTimes)) {
        error = "--time-of-day needs dawn, morning, midday, afternoon, dusk or night, not \"" + v + "\"";
        return false;
      }
      o.windowRequest.timeOfDay = v;
    } else if (a == "--no-3d") {
      o.windowRequest.drawWorld = false;
    } else if (a == "--quality") {
      if (!value(v)) return false;
      uint64_t step = 0;
      // Compared while still 64 bits wide, so a huge number cannot wrap into a valid step when it
      // becomes an int.
      if (!parseCount(v, step) || step > kCheapestQuality) {
        error =
            "--quality needs a step from 0 to " + std::to_string(kCheapestQuality) + ", not \"" + v + "\"";
        return false;
      }
      o.windowRequest.quality = static_cast<int>(step);
    } else if (a == "--replay") {
      if (!value(v)) return false;
      o.replay = v;
    } else if (a == "--lose") {
      o.lose = true;
    } else if (a == "--prefs") {
      if (!value(v)) return false;
      o.prefs = fs::path(v);
    } else if (a == "--scenes") {
      if (!value(v)) return false;
      o.scenes = v;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!parseCount(v, o.seed)) {
        error = "--seed needs a whole number, not \"" + v + "\"";
        return false;
      }
    } else if (a.rfind("-", 0) == 0) {
      error = "unknown option " + a;
      return false;
    } else {
      error = "unexpected argument \"" + a + "\"";
      return false;
    }
  }
  // Help is answered before the combinations are checked, so "--help --window --headless" still
  // prints the text. A malformed or unknown option is reported even beside --help, since the loop
  // has returned by then.
  if (help) {
    o.mode = Mode::Help;
    return true;
  }
  if (o.headless && o.window) {
    error = "--window and --headless do not go together";
    return false;
  }
  // `o.frames` is tested for being given, not for its value: --frames 0 counts as a request for a
  // headless run here and in the tests below.
  if (o.window && (check || script || o.frames)) {
    error = "--window plays the game; a script runs in a window without --headless";
    return false;
  }
  if (check && script) {
    error = "--check and --script do not go together";
    return false;
  }
  if (o.frames && (check || script)) {
    error = "--frames applies to a headless run without --script or --check";
    return false;
  }
  if (o.benchFrames && (check || script || o.headless || o.frames)) {
    error = "--bench-frames draws in a window: no --check, --script, --headless or --frames with it";
    return false;
  }
  const WindowRequest& wr = o.windowRequest;
  // --autoplay runs headless unless --window is there too, so "--autoplay 3 --size 800x600" is
  // refused and the same with --window is accepted. Replays are left out of this test because
  // their own check further down refuses a size or full screen in either case.
  if ((wr.size || wr.fullscreen) && (o.headless || check || o.frames || (o.autoplay && !o.window))) {
    error =
        "--size and --fullscreen apply to a window: no --headless, --check, --frames or headless --autoplay";
    return false;
  }
  // No window to draw in: what only a window's drawing takes is refused.
  const bool windowless =
      o.headless || check || o.frames || (o.autoplay && !o.window) || (!o.replay.empty() && !o.window);
  // --no-3d and --quality are the window requests a replay accepts, as they change how it is drawn
  // and not what is played. That is why `windowless` also counts a replay without --window, which
  // the test above has no need to do.
  if (!wr.drawWorld && windowless) {
    error =
        "--no-3d applies to a window: no --headless, --check, --frames, headless --autoplay or headless "
        "--replay";
    return false;
  }
  if (wr.quality && windowless) {
    error =
        "--quality applies to a window: no --headless, --check, --frames, headless --autoplay or headless "
        "--replay";
    return false;
  }
  if (wr.timeOfDay && (o.headless || check || o.frames || (o.autoplay && !o.window))) {
    error = "--time-of-day applies to a window: no --headless, --check, --frames or headless --autoplay";
    return false;
  }
  if ((wr.settings || wr.advertWait) &&
      (o.headless || check || o.frames || script || o.benchFrames || o.autoplay)) {
    error =
        "--settings and --advert-wait apply to the player's window: no --headless, --check, --frames, "
        "--script, --bench-frames or --autoplay";
    return false;
  }
  // --lose expects the fail panel of one level, so it is refused both without --autoplay and with
  // "all". The order of the two tests matters: the level is read only once it is known to be
  // there.
  if (o.lose && (!o.autoplay || *o.autoplay == autopilot::kAllLevels)) {
    error = "--lose goes with --autoplay N";
    return false;
  }
  if (o.autoplay && (check || script || o.frames || o.benchFrames)) {
    error = "--autoplay plays a level: no --check, --script, --frames or --bench-frames with it";
    return false;
  }
  if (o.autoplay) {
    o.mode = Mode::Autoplay;
    return true;
  }
  // The test on `dt` compares with the default frame length, as there is no record of whether --dt
  // was given: 1.0 / 60.0 has to stay equal to the default in Options, or a plain --replay would
  // be refused. In the same way a seed of 0 counts as no seed.
  if (!o.replay.empty()) {
    // The seed, the frame lengths, the preferences and the adverts come from the replay.
    if (check || script || o.frames || o.benchFrames || o.prefs || o.seed || o.dt != 1.0 / 60.0 || wr.size ||
        wr.fullscreen || wr.settings || wr.advertWait || wr.timeOfDay) {
      error = "--replay takes only --headless or --window and --scenes";
      return false;
    }
    o.mode = Mode::Replay;
    return true;
  }
  // The order decides when several are set; pairs that make no sense were refused above. Headless
  // is also what is left when no mode was asked for: run() then looks at `o.headless` and
  // `o.frames` to tell a headless run asked for by the user from a plain "cityrun", which opens a
  // window.
  o.mode = check           ? Mode::Check
           : script        ? Mode::Script
           : o.benchFrames ? Mode::Bench
           : o.window      ? Mode::Window
                           : Mode::Headless;
  return true;
}

bool displayAvailable() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  // Only looks for a setting that is not empty and opens nothing, so true means a window is worth
  // trying, not that it will open. SDL_VIDEODRIVER counts because it names the video driver SDL
  // should use, which can work with neither of the other two set.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

namespace {
/// A run's engine with its preferences folder and the scene folder's build list; null on error.
std::unique_ptr<Engine> makeEngine(const Options& o, const fs::path& prefs, std::ostream& err,
                                   bool openWebForReal = false) {
  // The folder has to exist before it can be locked, and the lock is asked for before the engine
  // is made, so a second game on the same folder stops before it has an engine.
  if (!prepareFolder(prefs, err)) return nullptr;
  EngineOptions eo;
  eo.prefsFolder = prefs;
  // One game at a time on a preferences folder: two would overwrite each other's saves.
  bool busy = false;
  std::string why;
  eo.prefsLock = FolderLock::tryAcquire(prefs, busy, why);
  if (busy) {
    err << "cityrun: another cityrun is running on the preferences folder " << prefs
        << "; give this one another folder with --prefs DIR\n";
    return nullptr;
  }
  // Not getting the lock for a reason other than another game is no obstacle: the run goes on with
  // a message. Only `busy` ends it.
  if (!eo.prefsLock)
    err << "cityrun: the preferences folder " << prefs << " cannot be locked (" << why
        << "); running without the lock\n";
  eo.seed = o.seed;
  eo.openWebForReal = openWebForReal;
  auto engine = std::make_unique<Engine>(eo);
  // Every run of the game, windowed or not, moves cars and the hero with the real physics.
  engine->setPhysics(std::make_unique<BulletPhysics>());
  std::string error;
  if (!useSceneFolder(*engine, o.scenes, error)) {
    err << "cityrun: " << error << "\n";
    return nullptr;
  }
  return engine;
}
}  // namespace

// Makes the engine, then the recorder, then loads the first scene, and hands both to the front
// end, whose result becomes the exit status. The recording header is taken from the engine before
// loadNow, so a replay can start from the same point; loading first would put the scene's own
// changes into the starting state.
int runWindow(const Options& o, const FrontEnd& frontEnd, std::ostream& err) {
  // A player's links open in the desktop's browser.
  const fs::path folder = o.prefs.value_or(Preferences::defaultFolder());
  auto engine = makeEngine(o, folder, err, true);
  if (!engine) return 1;
  std::unique_ptr<replay::Recorder> recorder;
#ifndef __EMSCRIPTEN__
  // The player's input is recorded beside the preferences, from the state before the first scene. (Not
  // in the browser: its storage keeps the preferences, and a recording grows every frame.)
  std::string why;
  const replay::Header header = replay::headerFor(*engine, o.scenes, o.seed, why);
  // A header without a scenes digest means it could not be made, with the cause in `why`. The game
  // is played all the same, just without a recording.
  if (header.scenes.empty()) {
    engine->log().warning("no replay recorded: " + why);
  } else {
    recorder = std::make_unique<replay::Recorder>(folder, header);
    if (!recorder->ok()) {
      engine->log().warning("no replay recorded: " + recorder->error());
      // Dropping the recorder makes recorder.get() null below, which is how the front end is told
      // to play without recording.
      recorder.reset();
    }
  }
#endif
  if (!engine->loadNow(engine->buildList().front())) return 1;
  return frontEnd.play(*engine, recorder.get());
}

// Checks all it can before it makes anything: a window to show the replay in, a readable file, the
// same build and the same scene files. Input played back gives the recorded states only when code
// and scenes are those it was recorded with, so a difference is refused here and not left to show
// up later as drift.
int runReplay(const Options& o, std::ostream& out, std::ostream& err, const FrontEnd* frontEnd) {
  if (o.window && (!frontEnd || !frontEnd->replay || !displayAvailable())) {
    err << "cityrun: no window here to show the replay in\n";
    return 1;
  }
  replay::Recording recording;
  std::string error;
  if (!replay::readRecording(o.replay, recording, error)) {
    // The message and the names below can carry text from the replay file or its path, so control
    // characters are escaped before they reach the terminal.
    err << "cityrun: " << escapeControls(error) << "\n";
    return 1;
  }
  const std::string file = escapeControls(o.replay.string());
  if (recording.header.build != replay::buildId()) {
    err << "cityrun: the replay " << file << " was recorded by another build ("
        << escapeControls(recording.header.build) << ", this is " << replay::buildId() << ")\n";
    return 1;
  }
  std::string digest;
  if (!replay::scenesDigest(o.scenes, digest, error)) {
    err << "cityrun: " << error << "\n";
    return 1;
  }
  if (digest != recording.header.scenes) {
    err << "cityrun: the replay " << file << " was recorded with other scene files than those in " << o.scenes
        << "\n";
    return 1;
  }
  TemporaryFolder temporary;  // the player's own preferences are never touched
  // makeEngine takes the seed from the options, so a copy carries the recording's seed; parseArgs
  // has refused --seed with a replay, so no choice of the user's is lost.
  Options withSeed = o;
  withSeed.seed = recording.header.seed;
  auto engine = makeEngine(withSeed, temporary.path(), err);
  if (!engine) return 1;
  // Has to come before loadNow: the recorded starting state must be in place when the first scene
  // loads, as it was in the recorded run.
  replay::Player::prepare(*engine, recording.header);
  if (!engine->loadNow(engine->buildList().front())) return 1;
  replay::Player player(*engine, recording);
  // In a window the front end drives the player and gives the exit status; the loop and the checks
  // below serve the headless replay.
  if (o.window) return frontEnd->replay(*engine, player, out);
  while (player.step()) {
  }
  // The last state is compared only when the recording was played to its end. checkFinal returns
  // nothing used here, so error() is read after it and covers both a drift on the way and one at
  // the end.
  if (player.finished()) player.checkFinal();
  if (!player.error().empty()) {
    err << "cityrun: the replay " << file << " drifted: " << player.error() << "\n";
    return 1;
  }
  out << "replay: " << player.framesPlayed() << " frames, " << player.hashesChecked()
      << " recorded states reached\n";
  return 0;
}

int runBench(const Options& o, const FrontEnd& frontEnd, std::ostream& out, std::ostream& err) {
  auto engine = makeEngine(o, o.prefs.value_or(Preferences::defaultFolder()), err);
  if (!engine) return 1;
  // The level the gameplay scene sets up: the shell's declared static, as its level buttons set it.
  std::string why;
  // LevelNO counts from 0 while --level counts from 1, so "--level 1" stores 0 and "--level 10"
  // stores 9. It is set before the scene loads because the scene sets itself up from it.
  if (!declared::setStatic(*engine, "Level_Selection", "LevelNO", Value(o.level - 1), why)) {
    err << "cityrun: " << why << "\n";
    return 1;
  }
  // Goes straight to the gameplay scene instead of the first one in the build list, so no menu is
  // passed through. The string is the scene's name as the engine looks it up; changing its
  // spelling here alone would ask for a different scene.
  if (!engine->loadNow("Gamplay")) return 1;
  return frontEnd.bench(*engine, *o.benchFrames, out);
}

// The quit request and the count are tested before each frame, so --frames 0 loads the first scene
// and runs no frame. Game time follows from the count and not from the clock: 120 frames at --dt
// 0.05 are 6 seconds of play, however long they take to compute.
int runHeadless(const Options& o, std::ostream& err) {
  auto owned = makeEngine(o, o.prefs.value_or(Preferences::defaultFolder()), err);
  if (!owned) return 1;
  Engine& engine = *owned;
  if (!engine.loadNow(engine.buildList().front())) return 1;  // the engine logged why
  // As fast as the machine allows: frames of a fixed length until the game quits or the count runs out.
  for (uint64_t n = 0; !engine.deviceServices().quitRequested() && (!o.frames || n < *o.frames); ++n)
    engine.frame(o.dt);
  return 0;
}

int runScript(const Options& o, std::ostream& out, std::ostream& err, const FrontEnd* frontEnd) {
  std::string text, problem;
  // The read stops at a size limit and accepts regular files only. `problem` is worded to finish
  // the sentence "it ...", and the exit status is the one for a malformed script, which keeps it
  // apart from a failed check.
  if (readRegularFile(o.script, kMaxScriptBytes, text, problem) != ReadResult::Read) {
    err << "cityrun: cannot read the script " << o.script << ": it " << problem << "\n";
    return playtest::kMalformed;
  }
  // Each run starts with empty preferences unless a folder is given.
  std::optional<TemporaryFolder> temporary;
  // The optional creates a folder only when --prefs is missing, and a folder the user named is not
  // deleted afterwards. It is declared before the engine so that it is removed after the engine is
  // gone.
  if (!o.prefs) temporary.emplace();
  const fs::path prefs = o.prefs ? *o.prefs : temporary->path();
  auto engine = makeEngine(o, prefs, err);
  if (!engine) return 1;
  std::optional<playtest::WindowHooks> window;
  // No display, or no front end, means the script quietly runs without a window. Once there is a
  // display, failing to open a window on it is an error.
  if (frontEnd && !o.headless && displayAvailable()) {
    std::string why;
    window = frontEnd->openForScript(*engine, why);
    if (!window) {
      err << "cityrun: cannot open a window (" << why << ")\n";
      return 1;
    }
  }
  // A byte order mark at the start would otherwise be read as part of the first line.
  // generic_string gives the path with forward slashes on each platform, so the output names the
  // script the same way.
  return playtest::runPlaytest(*engine, allComponents(), withoutByteOrderMark(text),
                               o.script.generic_string(), o.dt, out, err, window ? &*window : nullptr);
}

// Loads each scene and lists its problems without running a frame. The exit status is 1 as soon as
// one line was reported, so a build script can rely on it.
int runCheck(const Options& o, std::ostream& out, std::ostream& err) {
  std::vector<std::string> names = o.checkScenes;
  if (names.empty()) {
    std::string error;
    if (!readBuildList(o.scenes, names, error)) {
      err << "cityrun: " << error << "\n";
      return 1;
    }
  }
  bool anything = false;
  // One line per problem, escaped like log lines: names in a scene file cannot start lines of their own.
  auto report = [&](const std::string& name, const std::string& problem) {
    out << escapeControls(name + ": " + problem) << "\n";
    anything = true;
  };
  for (const std::string& name : names) {
    // Each scene gets an engine of its own, so nothing left by one can hide or cause a problem in
    // the next. The log's echo is off to keep the output to the report lines.
    EngineOptions eo;
    eo.echoLog = false;
    Engine engine(eo);
    Scene& scene = engine.beginScene(name);
    std::string error;
    if (!loadSceneFile(scene, o.scenes, name, allComponents(), error)) {
      // A scene that does not load is reported as a problem itself, and the loop goes on, so one
      // bad file does not hide the results of the others.
      report(name, error);
      continue;
    }
    for (const std::string& line : checkScene(scene)) report(name, line);
  }
  out.flush();
  return anything ? 1 : 0;
}

int runAutoplay(const Options& o, std::ostream& out, std::ostream& err, const FrontEnd* frontEnd) {
  if (o.window) {
    // A front end may come without the autoplay function, so both are tested before it is called;
    // the display is asked about separately to give its own message.
    if (!frontEnd || !frontEnd->autoplay) {
      err << "cityrun: this build has no window front end\n";
      return 1;
    }
    if (!displayAvailable()) {
      err << "cityrun: no display here for --window\n";
      return 1;
    }
  }
  // Each run starts with empty preferences unless a folder is given, so the coins it adds are its own.
  std::optional<TemporaryFolder> temporary;
  if (!o.prefs) temporary.emplace();
  auto engine = makeEngine(o, o.prefs ? *o.prefs : temporary->path(), err);
  if (!engine) return 1;
  autopilot::Options a;
  a.level = *o.autoplay;
  a.lose = o.lose;
  a.frameSeconds = o.dt;
  if (o.window) return frontEnd->autoplay(*engine, a, out);
  // Without a window the front end may still supply its own headless run; otherwise the autopilot
  // plays directly on the engine. All three ways take the same options and return the exit status.
  if (frontEnd && frontEnd->headlessAutoplay) return frontEnd->headlessAutoplay(*engine, a, out);
  return autopilot::play(*engine, a, out);
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const FrontEnd* frontEnd) {
  Options o;
  std::string error;
  if (!parseArgs(args, o, error)) {
    err << "cityrun: " << error << "\n" << usage();
    return kUsageError;
  }
  // Runs after the command line was checked and before a mode starts, so what the front end sets
  // from the window request is in force for whichever mode opens a window.
  if (frontEnd && frontEnd->configure) frontEnd->configure(o.windowRequest);
  switch (o.mode) {
    case Mode::Help:
      out << usage();
      return 0;
    case Mode::Check:
      return runCheck(o, out, err);
    case Mode::Autoplay:
      return runAutoplay(o, out, err, frontEnd);
    case Mode::Script:
      return runScript(o, out, err, frontEnd);
    case Mode::Replay:
      return runReplay(o, out, err, frontEnd);
    case Mode::Bench:
      if (!frontEnd) {
        err << "cityrun: this build has no window front end\n";
        return 1;
      }
      return runBench(o, *frontEnd, out, err);
    case Mode::Window:
      if (!frontEnd) {
        err << "cityrun: this build has no window front end\n";
        return 1;
      }
      if (!displayAvailable()) {
        err << kNoDisplay;
        return 1;
      }
      return runWindow(o, *frontEnd, err);
    case Mode::Headless:
      // With neither flag the game opens a window; with no display to open it on, it says so and ends
      // (a headless run is asked for by name).
      if (frontEnd && !o.headless && !o.frames) {
        // Reached with neither --headless nor --frames: a front end and a display lead to the same
        // runWindow as --window. With no front end the plain command runs headless below instead
        // of failing.
        if (displayAvailable()) return runWindow(o, *frontEnd, err);
        err << kNoDisplay;
        return 1;
      }
      return runHeadless(o, err);
  }
  // Each case above returns, so this is reached only if a mode is added without a case of its own.
  return kUsageError;
}

}  // namespace cr::cli
