// The `cityrun` command line and its modes.

#include "app/lib/cli.h"

#include <charconv>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>

#include "app/lib/game_scripts.h"
#include "app/lib/playtest_runner.h"
#include "engine/engine.h"
#include "engine/scene_check.h"
#include "engine/scene_file.h"

namespace cr::cli {

namespace fs = std::filesystem;

namespace {

bool parseCount(const std::string& text, uint64_t& out) {
  if (text.empty() || text[0] == '-') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

/// A fresh empty folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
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
  ~TemporaryFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

/// Gives `engine` the build list and scene files of `folder`; false with a message on error.
bool useSceneFolder(Engine& engine, const fs::path& folder, std::string& error) {
  std::vector<std::string> names;
  if (!readBuildList(folder, names, error)) return false;
  engine.setBuildList(std::move(names));
  engine.setSceneSource(sceneFolderSource(folder, allComponents()));
  return true;
}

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

fs::path defaultSceneFolder() { return CITYRUN_SCENE_DIR; }

std::string usage() {
  return "usage: cityrun [--headless] [--frames N] [--dt SECONDS] [--prefs DIR] [--scenes DIR] [--seed N]\n"
         "       cityrun --script FILE [--dt SECONDS] [--prefs DIR] [--scenes DIR] [--seed N]\n"
         "       cityrun --check [SCENE...] [--scenes DIR]\n"
         "\n"
         "  --headless      run the game from the start-up scene with no window (the default for now)\n"
         "  --script FILE   run a playtest script (implies --headless); exit 1 when a check fails,\n"
         "                  2 for a malformed line\n"
         "  --check         load the named scenes (all of the build list when none) without running\n"
         "                  them and list what they leave out; exit 1 when anything is listed\n"
         "  --frames N      stop a headless run after N frames\n"
         "  --dt SECONDS    frame length (default 1/60)\n"
         "  --prefs DIR     preferences folder (default: the user's data folder; a fresh temporary\n"
         "                  folder for --script)\n"
         "  --scenes DIR    scene folder (default: the game's scenes/)\n"
         "  --seed N        seed of the random numbers\n"
         "  --help          this text\n";
}

bool parseArgs(const std::vector<std::string>& args, Options& o, std::string& error) {
  o = Options{};
  o.scenes = defaultSceneFolder();
  bool check = false, script = false, help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
      // Headless is the only front end so far; the flag states it explicitly.
    } else if (a == "--script") {
      if (!value(v)) return false;
      o.script = v;
      script = true;
    } else if (a == "--check") {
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
      if (!playtest::parseNumber(v, d) || !(d > 0)) {
        error = "--dt needs a number of seconds above 0, not \"" + v + "\"";
        return false;
      }
      o.dt = d;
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
  if (help) {
    o.mode = Mode::Help;
    return true;
  }
  if (check && script) {
    error = "--check and --script do not go together";
    return false;
  }
  if (o.frames && (check || script)) {
    error = "--frames applies to a headless run without --script or --check";
    return false;
  }
  o.mode = check ? Mode::Check : script ? Mode::Script : Mode::Headless;
  return true;
}

int runHeadless(const Options& o, std::ostream& err) {
  const fs::path prefs = o.prefs.value_or(Preferences::defaultFolder());
  if (!prepareFolder(prefs, err)) return 1;
  EngineOptions eo;
  eo.prefsFolder = prefs;
  eo.seed = o.seed;
  Engine engine(eo);
  std::string error;
  if (!useSceneFolder(engine, o.scenes, error)) {
    err << "cityrun: " << error << "\n";
    return 1;
  }
  if (!engine.loadNow(engine.buildList().front())) return 1;  // the engine logged why
  // As fast as the machine allows: frames of a fixed length until the game quits or the count runs out.
  for (uint64_t n = 0; !engine.deviceServices().quitRequested() && (!o.frames || n < *o.frames); ++n)
    engine.frame(o.dt);
  return 0;
}

int runScript(const Options& o, std::ostream& out, std::ostream& err) {
  std::ifstream in(o.script, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    err << "cityrun: cannot read the script " << o.script << "\n";
    return playtest::kMalformed;
  }
  // Each run starts with empty preferences unless a folder is given.
  std::optional<TemporaryFolder> temporary;
  if (!o.prefs) temporary.emplace();
  const fs::path prefs = o.prefs ? *o.prefs : temporary->path();
  if (!prepareFolder(prefs, err)) return 1;
  EngineOptions eo;
  eo.prefsFolder = prefs;
  eo.seed = o.seed;
  Engine engine(eo);
  std::string error;
  if (!useSceneFolder(engine, o.scenes, error)) {
    err << "cityrun: " << error << "\n";
    return 1;
  }
  return playtest::runPlaytest(engine, allComponents(), text.str(), o.script.generic_string(), o.dt, out,
                               err);
}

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
  for (const std::string& name : names) {
    EngineOptions eo;
    eo.echoLog = false;
    Engine engine(eo);
    Scene& scene = engine.beginScene(name);
    std::string error;
    if (!loadSceneFile(scene, o.scenes, name, allComponents(), error)) {
      out << name << ": " << error << "\n";
      anything = true;
      continue;
    }
    for (const std::string& line : checkScene(scene)) {
      out << name << ": " << line << "\n";
      anything = true;
    }
  }
  out.flush();
  return anything ? 1 : 0;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  std::string error;
  if (!parseArgs(args, o, error)) {
    err << "cityrun: " << error << "\n" << usage();
    return kUsageError;
  }
  switch (o.mode) {
    case Mode::Help:
      out << usage();
      return 0;
    case Mode::Check:
      return runCheck(o, out, err);
    case Mode::Script:
      return runScript(o, out, err);
    case Mode::Headless:
      return runHeadless(o, err);
  }
  return kUsageError;
}

}  // namespace cr::cli
