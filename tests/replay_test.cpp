// Replays headless: the same run twice reaches the same state at every scene change, a recording plays
// back to the hashes it holds and a changed one is caught, a recording killed mid-run is there and
// plays, and a replay file is outside input (bad lines, huge, not regular, another build or scenes).

#include "app/lib/replay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "app/lib/autopilot.h"
#include "app/lib/cli.h"
#include "app/lib/game_scripts.h"
#include "director/Gamplay.h"
#include "engine/bullet_physics.h"
#include "engine/engine.h"
#include "engine/scene_file.h"
#include "platform/packages.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/Level_Selection.h"
#include "tests/support/child_process.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_scenes.h"

namespace cr::testing {
namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60;

/// The shipped game as the command line sets it up: real physics, the scene folder's build list.
std::unique_ptr<Engine> shippedEngine() {
  EngineOptions o;
  o.echoLog = false;
  auto engine = std::make_unique<Engine>(o);
  useShippedScenes(*engine);
  return engine;
}

replay::Header shippedHeader(Engine& engine) {
  std::string error;
  replay::Header h = replay::headerFor(engine, CITYRUN_SCENE_DIR, 0, error);
  EXPECT_FALSE(h.scenes.empty()) << error;
  return h;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeAll(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

size_t frameCount(const std::string& text) {
  size_t n = 0;
  for (size_t at = text.find("\nF "); at != std::string::npos; at = text.find("\nF ", at + 1)) ++n;
  return n;
}

Button* buttonAt(Engine& engine, const std::string& path) {
  Scene* scene = engine.current();
  GameObject* o = scene ? scene->find(path) : nullptr;
  return o && o->activeInHierarchy() ? o->getComponent<Button>() : nullptr;
}

/// Plays the menu as a window would, recording it: frames of `kFrame`, the interstitials closed once
/// shown, Play, story mode and the level 3 button clicked, then the car driven and steered.
class RecordedRun {
 public:
  explicit RecordedRun(const fs::path& folder) : engine(shippedEngine()) {
    Level_Selection::LevelNO = 0;
    recorder = std::make_unique<replay::Recorder>(folder, shippedHeader(*engine));
    engine->adSimulator().setAutoClose(false);  // the player closes interstitials, as in the window
    recorder->watch(*engine);
    engine->setBeforePhysics([this] { drive(); });
    EXPECT_TRUE(engine->loadNow(engine->buildList().front()));
  }
  ~RecordedRun() { engine->setBeforePhysics({}); }

  /// One frame: `click` (a button path) clicked at its start, where the window carries out what the
  /// interface drew the frame before, and the advert closed after it.
  void frame(const std::string& click = {}) {
    recorder->beginFrame(kFrame);
    if (!click.empty())
      if (Button* b = buttonAt(*engine, click)) {
        recorder->add({.kind = replay::Event::Kind::Click, .place = replay::placeOf(b->gameObject())});
        b->click();
      }
    engine->adSimulator().advance(kFrame);
    engine->frame(kFrame);
    if (engine->adSimulator().showing() != AdSimulator::Showing::None) {
      recorder->add({.kind = replay::Event::Kind::Close});
      engine->adSimulator().close();
    }
    recorder->endFrame();
  }
  /// Frames until `path` can be clicked, then the click; false when it never can.
  bool press(const std::string& path) {
    for (int i = 0; i < 1200; ++i) {
      if (buttonAt(*engine, path) && engine->adSimulator().showing() == AdSimulator::Showing::None) {
        frame(path);
        return true;
      }
      frame();
    }
    return false;
  }
  VehicleController* car() {
    Gamplay* director = Gamplay::instance.get();
    GameObject* o = director ? director->Car.get() : nullptr;
    return o && o->activeInHierarchy() ? o->getComponent<VehicleController>() : nullptr;
  }

  float throttle = 0, steering = 0;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<replay::Recorder> recorder;

 private:
  void drive() {
    VehicleController* c = car();
    if (!c || (throttle == 0 && steering == 0)) return;
    c->throttle = throttle;
    c->steering = steering;
    recorder->add({.kind = replay::Event::Kind::Car,
                   .place = replay::placeOf(c->gameObject()),
                   .value = {c->throttle, c->steering, c->brake, 0},
                   .flag = c->handbrake});
  }
};

/// Records a short run into `folder`: menu to level 3, two seconds of driving. Returns the file.
fs::path recordShortRun(const fs::path& folder, Vec3* carAtEnd = nullptr) {
  RecordedRun run(folder);
  EXPECT_TRUE(run.press("Canvas/MainPanel/Play"));
  EXPECT_TRUE(run.press("Canvas/ModeSelectionPanel/StoryMode"));
  EXPECT_TRUE(run.press("Canvas/LevelSelectionPanel/Levels/Level3"));
  for (int i = 0; i < 600 && !run.car(); ++i) run.frame();
  EXPECT_NE(run.car(), nullptr) << "level 3 starts at the wheel";
  run.throttle = 1;
  for (int i = 0; i < 90; ++i) run.frame();
  run.steering = 0.5f;
  for (int i = 0; i < 30; ++i) run.frame();
  if (carAtEnd && run.car()) *carAtEnd = run.car()->transform().position();
  const fs::path file = run.recorder->file();
  run.engine->setBeforePhysics({});
  run.recorder.reset();  // writes the end hash
  return file;
}

struct Playback {
  bool ok = false;
  size_t frames = 0, hashes = 0;
  std::string error;
  std::optional<Vec3> car;
};

Playback play(const replay::Recording& recording) {
  auto engine = shippedEngine();
  replay::Player::prepare(*engine, recording.header);
  EXPECT_TRUE(engine->loadNow(engine->buildList().front()));
  replay::Player player(*engine, recording);
  while (player.step()) {
  }
  Playback p;
  p.ok = player.finished() && player.checkFinal();
  p.frames = player.framesPlayed();
  p.hashes = player.hashesChecked();
  p.error = player.error();
  if (Gamplay* director = Gamplay::instance.get())
    if (GameObject* car = director->Car.get()) p.car = car->transform().position();
  Level_Selection::LevelNO = 0;
  return p;
}

TEST(Determinism, TheSameHeadlessRunTwiceReachesTheSameStateAtEveryLevelEnd) {
  // All ten levels by the autopilot, through each win panel's Next: the state's hash at the first
  // frame of every new scene (each level end loads the next level) and at the end.
  auto run = [] {
    TempFolder prefs;
    EngineOptions o;
    o.echoLog = false;
    o.prefsFolder = prefs.path();
    Engine engine(o);
    useShippedScenes(engine);
    Level_Selection::LevelNO = 0;
    std::vector<std::string> hashes;
    replay::SceneWatch watch;
    engine.setBeforePhysics([&] {
      if (watch.changed(engine.current())) hashes.push_back(replay::stateHash(engine));
    });
    autopilot::Options a;
    a.level = autopilot::kAllLevels;
    std::ostringstream out;
    EXPECT_EQ(autopilot::play(engine, a, out), autopilot::kLevelEnded) << out.str();
    hashes.push_back(replay::stateHash(engine));
    engine.setBeforePhysics({});
    Level_Selection::LevelNO = 0;
    return hashes;
  };
  const std::vector<std::string> first = run(), second = run();
  // Start-up, splash, menu, ten gameplay scenes and the end.
  ASSERT_GE(first.size(), 14u);
  EXPECT_EQ(first, second);
  // The hash tells the states apart: the levels' scenes differ from each other.
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), first.size());
}

TEST(Replay, ARecordedRunPlaysBackToEveryStateItRecorded) {
  TempFolder folder;
  Vec3 carAtEnd;
  const fs::path file = recordShortRun(folder.path(), &carAtEnd);
  ASSERT_EQ(file.parent_path(), folder.path() / "replays");
  replay::Recording recording;
  std::string error;
  ASSERT_TRUE(replay::readRecording(file, recording, error)) << error;
  EXPECT_TRUE(recording.finalHash);
  const Playback p = play(recording);
  EXPECT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.frames, recording.frames.size());
  EXPECT_GE(p.hashes, 4u);  // splash (the start-up scene hands over in the first frame), menu, gameplay, end
  ASSERT_TRUE(p.car);
  EXPECT_EQ(*p.car, carAtEnd) << "the car ends exactly where it did";

  // The command line plays it too.
  std::ostringstream out, err;
  EXPECT_EQ(cli::run({"--headless", "--replay", file.string()}, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("recorded states reached"), std::string::npos) << out.str();
}

TEST(Replay, ARecordingThatNoLongerMatchesItsInputStopsAtTheFirstStateThatDiffers) {
  TempFolder folder;
  const fs::path file = recordShortRun(folder.path());
  std::string text = readAll(file);
  // Less throttle on the first driving frame: the car ends elsewhere, so the end hash differs.
  const size_t at = text.find("\ncar ");
  ASSERT_NE(at, std::string::npos);
  const size_t value = text.find(" 0x1p+0 ", at + 5);
  ASSERT_NE(value, std::string::npos);
  text.replace(value, 8, " 0x1p-1 ");
  replay::Recording recording;
  std::string error;
  ASSERT_TRUE(replay::parseRecording(text, recording, error)) << error;
  const Playback p = play(recording);
  EXPECT_FALSE(p.ok);
  EXPECT_NE(p.error.find("hash"), std::string::npos) << p.error;

  // The level button's click dropped: the menu never leaves, the scene change recorded next is not met.
  std::string noClick = readAll(file);
  const size_t click = noClick.rfind("\nclick ");
  ASSERT_NE(click, std::string::npos);
  noClick.erase(click, noClick.find('\n', click + 1) - click);
  ASSERT_TRUE(replay::parseRecording(noClick, recording, error)) << error;
  const Playback q = play(recording);
  EXPECT_FALSE(q.ok);
  EXPECT_NE(q.error.find("frame at line"), std::string::npos) << q.error;
}

TEST(Replay, ARecordingKilledMidRunIsThereAndPlaysUpToTheKill) {
  TempFolder folder;
  ChildProcess child([&] {
    RecordedRun run(folder.path());
    run.press("Canvas/MainPanel/Play");
    for (;;) {  // the menu until killed
      run.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
  });
  ASSERT_TRUE(child.started());
  // Wait for a few hundred frames on disk, then SIGKILL.
  fs::path file;
  for (int i = 0; i < 3000 && file.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::error_code ec;
    for (fs::directory_iterator it(folder.path() / "replays", ec), end; !ec && it != end; it.increment(ec))
      if (const std::string text = readAll(it->path()); frameCount(text) > 300) file = it->path();
  }
  ASSERT_FALSE(file.empty()) << "the recording reached the disk while the run went on";
  child.kill();
  EXPECT_TRUE(WIFSIGNALED(child.wait()));
  replay::Recording recording;
  std::string error;
  ASSERT_TRUE(replay::readRecording(file, recording, error)) << error;
  EXPECT_FALSE(recording.finalHash) << "killed: no end line";
  EXPECT_GE(recording.frames.size(), 300u);
  const Playback p = play(recording);
  EXPECT_TRUE(p.ok) << p.error;
  EXPECT_GE(p.hashes, 2u);  // splash and menu
}

TEST(Replay, AReplayFileIsCheckedLineByLine) {
  const std::string head = std::string(replay::kMagic) + "\nbuild b\nscenes 0123456789abcdef\nstart\n";
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // part of the message; empty: accepted
  };
  const Case cases[] = {
      {"an empty file", "", "empty"},
      {"another file", "{\"Coins\": 5}\n", "not a replay"},
      {"a header cut short", std::string(replay::kMagic) + "\nbuild b\nsce", "header is cut short"},
      {"no build", std::string(replay::kMagic) + "\nscenes 0123456789abcdef\nstart\n", "no build"},
      {"an unknown header line", std::string(replay::kMagic) + "\nrun /bin/sh\nstart\n", "line 2"},
      {"a level out of range", std::string(replay::kMagic) + "\nlevelno 2147483647\nstart\n", "line 2"},
      {"input before a frame", head + "click 0\n", "before the first frame"},
      {"a negative frame", head + "F -0x1p-6\n", "frame length"},
      {"a frame that is not a number", head + "F nan\n", "frame length"},
      {"a frame of an hour", head + "F 3600\n", "frame length"},
      {"a place that climbs out", head + "F 0x1p-6\nclick ../0\n", "line 6"},
      {"an empty step", head + "F 0x1p-6\nclick 0//1\n", "line 6"},
      {"a repeat with nothing before", head + "F 0x1p-6\ncar\n", "nothing before"},
      {"an infinite throttle", head + "F 0x1p-6\ncar 0/1 inf 0 0 0\n", "line 6"},
      {"a float that is not one", head + "F 0x1p-6\nhero 0 0x1.0000000001p+0 0 0 0\n", "line 6"},
      {"a bad escape", head + "F 0x1p-6\ntext 0 %zz\n", "line 6"},
      {"two hashes", head + "F 0x1p-6\nH 0123456789abcdef\nH 0123456789abcdef\n", "two hashes"},
      {"lines after the end", head + "F 0x1p-6\nend 0123456789abcdef\nF 0x1p-6\n", "after the end"},
      {"a last line cut by a kill", head + "F 0x1p-6\nclick 0\nF 0x1p-6\ncar 0/1 0x1p", ""},
      {"a put-right with no car", head + "F 0x1p-6\nput-right\n", "line 6"},
      {"every kind",
       head + "F 0x1p-6\npress 1/2\ncall 0 Gamplay Flipbtn\nearn\nrelease-car 3\nrelease-hero 4\n"
              "car 3 0x1p+0 0x0p+0 0x0p+0 1\ncar\nhero 4 0x0p+0 0x0p+0 0x1p+0 0\nclick 1/2/3\n"
              "slide 5 0x1.8p-1\ntext 6 Sam%20O%25\nend-edit 6\nclose\nput-right 3\nH 0123456789abcdef\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    replay::Recording r;
    std::string error;
    const bool ok = replay::parseRecording(c.text, r, error);
    if (*c.error == 0) {
      EXPECT_TRUE(ok) << error;
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  replay::Recording r;
  std::string error;
  ASSERT_TRUE(replay::parseRecording(cases[std::size(cases) - 1].text, r, error)) << error;
  ASSERT_EQ(r.frames.size(), 1u);
  const auto& e = r.frames[0].events;
  ASSERT_EQ(e.size(), 14u);
  EXPECT_EQ(e[13].kind, replay::Event::Kind::PutRight);
  EXPECT_EQ(e[13].place, "3");
  EXPECT_EQ(e[6].kind, replay::Event::Kind::Car);  // the repeat copies the line before
  EXPECT_EQ(e[6].place, "3");
  EXPECT_FLOAT_EQ(e[6].value[0], 1);
  EXPECT_TRUE(e[6].flag);
  EXPECT_EQ(e[9].value[0], 0.75f);
  EXPECT_EQ(e[10].text, "Sam O%");
}

TEST(Replay, OnlyARegularFileUnderTheLimitIsRead) {
  TempFolder folder;
  const fs::path huge = folder.path() / "huge.replay";
  { std::ofstream out(huge); }
  fs::resize_file(huge, replay::kMaxFileBytes + 1);  // sparse: nothing is written
  const fs::path fifo = folder.path() / "fifo.replay";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    fs::path file;
    const char* error;
  } cases[] = {{huge, "larger than"},
               {fifo, "not a regular file"},
               {folder.path(), "not a regular file"},
               {folder.path() / "none", "cannot be read"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    replay::Recording r;
    std::string error;
    EXPECT_FALSE(replay::readRecording(c.file, r, error));  // returns at once: a FIFO is not opened
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(Replay, TheCommandLineRefusesAReplayOfAnotherBuildOrOtherScenes) {
  TempFolder folder;
  const fs::path file = recordShortRun(folder.path());
  const std::string text = readAll(file);
  const fs::path other = folder.path() / "other.replay";
  std::string otherBuild = text;
  const size_t b = otherBuild.find("\nbuild ") + 7;
  otherBuild.insert(b, "x");
  writeAll(other, otherBuild);
  std::ostringstream out, err;
  EXPECT_EQ(cli::run({"--headless", "--replay", other.string()}, out, err), 1);
  EXPECT_NE(err.str().find("another build"), std::string::npos) << err.str();

  // Scenes: a copy of the scene folder with one byte more in one file.
  const fs::path scenes = folder.path() / "scenes";
  fs::copy(CITYRUN_SCENE_DIR, scenes, fs::copy_options::recursive);
  {
    std::ofstream add(scenes / "Splash.json", std::ios::app);
    add << "\n";
  }
  std::ostringstream out2, err2;
  EXPECT_EQ(cli::run({"--headless", "--replay", file.string(), "--scenes", scenes.string()}, out2, err2), 1);
  EXPECT_NE(err2.str().find("other scene files"), std::string::npos) << err2.str();

  std::ostringstream out3, err3;
  EXPECT_EQ(cli::run({"--replay", file.string(), "--prefs", folder.path().string()}, out3, err3),
            cli::kUsageError);
}

TEST(Replay, RecordingsAreNewFilesInTheirOwnFolderAndTheOldestGo) {
  TempFolder folder;
  auto engine = shippedEngine();
  const replay::Header h = shippedHeader(*engine);
  const fs::path dir = folder.path() / "replays";
  fs::create_directories(dir);
  for (int i = 0; i < replay::kKeptRecordings + 5; ++i)
    writeAll(dir / ("2000010" + std::to_string(i) + ".replay"), "x");
  const fs::path victim = folder.path() / "victim";
  writeAll(victim, "keep");
  {
    replay::Recorder r(folder.path(), h);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.file().parent_path(), dir);
  }
  size_t count = 0;
  for (const auto& e : fs::directory_iterator(dir)) count += e.path().extension() == ".replay";
  EXPECT_EQ(count, static_cast<size_t>(replay::kKeptRecordings));
  EXPECT_FALSE(fs::exists(dir / "20000100.replay")) << "the oldest went";

  // A link planted as the replays folder is not followed.
  TempFolder second;
  fs::create_directory_symlink(folder.path(), second.path() / "replays");
  replay::Recorder r(second.path(), h);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(readAll(victim), "keep");
}

}  // namespace
}  // namespace cr::testing

namespace cr::testing {
namespace {

TEST(Replay, ThePlayersWindowRecordsFromTheStoredValuesItStartedWith) {
  // The player's window as the command line opens it, with 700 coins stored: the recording starts
  // from them, and playback (on its own fresh folder) reaches the same states only with them restored.
  TempFolder prefs;
  {
    Preferences stored(prefs.path() / Preferences::kFileName, nullptr);
    stored.setInt("Coins", 700);
    stored.setString("MyName", "Sam O");
    ASSERT_TRUE(stored.flush());
  }
  cli::FrontEnd f;
  bool recorded = false;
  f.play = [&](Engine& engine, replay::Recorder* recorder) {
    recorded = recorder != nullptr;
    if (!recorder) return 1;
    recorder->watch(engine);
    for (int i = 0; i < 400; ++i) {
      recorder->beginFrame(kFrame);
      engine.frame(kFrame);
      recorder->endFrame();
    }
    return 0;
  };
  // A display as far as the command line can tell, for this call only.
  const bool hadDriver = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!hadDriver) ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::ostringstream out, err;
  const int code = cli::run({"--window", "--prefs", prefs.path().string()}, out, err, &f);
  if (!hadDriver) ::unsetenv("SDL_VIDEODRIVER");
  ASSERT_EQ(code, 0) << err.str();
  ASSERT_TRUE(recorded);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(prefs.path() / "replays")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  replay::Recording recording;
  std::string error;
  ASSERT_TRUE(replay::readRecording(files[0], recording, error)) << error;
  EXPECT_EQ(recording.header.prefs.at("Coins"), Preferences::Stored(700));
  EXPECT_EQ(recording.header.prefs.at("MyName"), Preferences::Stored(std::string("Sam O")));
  std::ostringstream out2, err2;
  EXPECT_EQ(cli::run({"--headless", "--replay", files[0].string()}, out2, err2), 0) << err2.str();
  EXPECT_EQ(Preferences(prefs.path() / Preferences::kFileName, nullptr).getInt("Coins"), 700)
      << "the player's own values are left alone";

  // The same file with other stored values no longer reaches the menu's state (the coins are shown).
  std::string text = readAll(files[0]);
  const size_t at = text.find("pref i Coins 700");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 16, "pref i Coins 701");
  writeAll(files[0], text);
  std::ostringstream out3, err3;
  EXPECT_EQ(cli::run({"--headless", "--replay", files[0].string()}, out3, err3), 1);
  EXPECT_NE(err3.str().find("drifted"), std::string::npos) << err3.str();
}

}  // namespace
}  // namespace cr::testing
