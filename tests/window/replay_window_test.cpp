// A run played in the window through pushed key and mouse events, recorded as the player's window
// records it, then played back headless: the same states at every scene change and at the end, the car
// where the window left it.

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/lib/game_scripts.h"
#include "app/lib/replay.h"
#include "app/window/adverts.h"
#include "app/window/frame_view.h"
#include "app/window/ui.h"
#include "app/window/window.h"
#include "app/window/window_autopilot.h"
#include "director/Gamplay.h"
#include "engine/bullet_physics.h"
#include "engine/scene_file.h"
#include "platform/scene.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/support/shipped_scenes.h"

namespace cr::testing {
namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 30;  // long frames keep software rendering short; the replay holds them

std::unique_ptr<Engine> shippedEngine() {
  EngineOptions o;
  o.echoLog = false;
  auto engine = std::make_unique<Engine>(o);
  useShippedScenes(*engine);
  return engine;
}

class WindowRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    Level_Selection::LevelNO = 0;
    engine = shippedEngine();
    std::string error;
    recorder = std::make_unique<replay::Recorder>(folder.path(),
                                                  replay::headerFor(*engine, CITYRUN_SCENE_DIR, 0, error));
    ASSERT_TRUE(recorder->ok()) << recorder->error();
    ASSERT_TRUE(engine->loadNow(engine->buildList().front()));
    WindowOptions options;
    options.sound = false;
    options.vsync = false;
    options.width = 640;
    options.height = 360;
    options.recorder = recorder.get();
    options.advertPacing = AdSimulator::Pacing{};  // as the player's window paces them
    options.drawWorld = false;
    session = std::make_unique<WindowSession>(*engine, options);
    ASSERT_TRUE(session->ok()) << session->error();
    events = std::make_unique<EventInput>(*session);
  }
  void TearDown() override {
    events.reset();
    session.reset();
    recorder.reset();
    engine.reset();
    Level_Selection::LevelNO = 0;
  }

  // Key and pointer events as the window autopilot makes them, through the window's event queue.
  void key(SDL_Scancode code, bool down) { events->key(code, down); }
  void pointer(float x, float y, bool down) { events->pointer(x, y, down); }
  void clickAt(float x, float y) {
    pointer(x, y, false);
    session->frame(kFrame);
    pointer(x, y, true);
    session->frame(kFrame);
    pointer(x, y, false);
    session->frame(kFrame);
    session->frame(kFrame);  // the click is carried out at this frame's start
  }
  /// Closes the advert on screen by its close button once its countdown allows.
  void closeAdvert() {
    const AdvertOverlay::Rect r = AdvertOverlay::closeButton(static_cast<float>(session->width()),
                                                             static_cast<float>(session->height()));
    clickAt(r.x + r.w / 2, r.y + r.h / 2);
  }
  /// Frames (closing adverts as a player would) until the control at `path` is on screen; then its click.
  bool press(const std::string& path) {
    for (int i = 0; i < 900; ++i) {
      if (session->adverts().showing()) {
        if (session->adverts().closable())
          closeAdvert();
        else
          session->frame(kFrame);
        continue;
      }
      for (const UiLayout::Control& c : session->ui().lastLayout().controls)
        if (c.path == path) {
          clickAt(c.rect.x + c.rect.w / 2, c.rect.y + c.rect.h / 2);
          return true;
        }
      session->frame(kFrame);
    }
    return false;
  }
  void hold(SDL_Scancode code, int frames) {
    key(code, true);
    for (int i = 0; i < frames; ++i) session->frame(kFrame);
    key(code, false);
    session->frame(kFrame);
  }

  TempFolder folder;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<replay::Recorder> recorder;
  std::unique_ptr<WindowSession> session;
  std::unique_ptr<EventInput> events;  // made with the session, reset before it
};

TEST_F(WindowRecording, AWindowRunReplayedHeadlessReachesTheSameStatesAndLeavesTheCarWhereItWas) {
  ASSERT_TRUE(press("Canvas/MainPanel/Play"));
  ASSERT_TRUE(press("Canvas/ModeSelectionPanel/StoryMode"));
  ASSERT_TRUE(press("Canvas/LevelSelectionPanel/Levels/Level3"));
  for (int i = 0; i < 600 && controlledNow(*engine->current()).kind != Controlled::Kind::Car; ++i) {
    if (session->adverts().closable()) closeAdvert();
    session->frame(kFrame);
  }
  ASSERT_EQ(controlledNow(*engine->current()).kind, Controlled::Kind::Car) << "level 3 starts at the wheel";
  GameObject& car = *controlledNow(*engine->current()).body;
  for (int i = 0; i < 15; ++i) session->frame(kFrame);  // the car settles on its wheels
  const Vec3 start = car.transform().position();
  hold(SDL_SCANCODE_W, 60);
  key(SDL_SCANCODE_W, true);
  hold(SDL_SCANCODE_D, 15);
  key(SDL_SCANCODE_W, false);
  hold(SDL_SCANCODE_ESCAPE, 1);  // pause
  const float pausedScale = engine->time().timeScale();
  hold(SDL_SCANCODE_ESCAPE, 1);  // resume
  hold(SDL_SCANCODE_S, 5);
  hold(SDL_SCANCODE_R, 30);  // put back on its wheels on the nearest lane, and settled there
  EXPECT_EQ(engine->log().count(LogLevel::Info, "\"Car\" asked for at"), 1u) << "R puts the car right";
  const Vec3 end = car.transform().position();
  EXPECT_GT(distance(start, end), 3) << "the keys drove the car";
  EXPECT_EQ(pausedScale, 0) << "Escape paused";
  if (const char* dir = std::getenv("CITYRUN_TEST_SHOTS"))
    session->saveScreenshot(std::string(dir) + "/replay_recorded.png");
  const std::string endHash = replay::stateHash(*engine);
  const fs::path file = recorder->file();
  session.reset();
  recorder.reset();  // writes the end hash

  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* line : {"\ncar ", "\npress ", "\nclick ", "\nclose\n", "\nput-right ", "\nend "})
    EXPECT_NE(text.str().find(line), std::string::npos) << "the recording holds " << line;

  replay::Recording recording;
  std::string error;
  ASSERT_TRUE(replay::readRecording(file, recording, error)) << error;
  ASSERT_EQ(recording.finalHash, endHash);

  // Headless, on a fresh engine, as `cityrun --replay` plays it.
  Level_Selection::LevelNO = 7;  // left over from elsewhere: the replay sets it from the header
  auto replayed = shippedEngine();
  replay::Player::prepare(*replayed, recording.header);
  ASSERT_TRUE(replayed->loadNow(replayed->buildList().front()));
  replay::Player player(*replayed, recording);
  while (player.step()) {
  }
  EXPECT_TRUE(player.finished()) << player.error();
  EXPECT_TRUE(player.checkFinal()) << player.error();
  EXPECT_GE(player.hashesChecked(), 4u);  // splash, menu, gameplay, end
  ASSERT_NE(Gamplay::instance.get(), nullptr);
  EXPECT_EQ(Gamplay::instance.get()->Car.get()->transform().position(), end);
}

}  // namespace
}  // namespace cr::testing
