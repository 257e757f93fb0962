// The shipped gameplay scene played in the window through pushed SDL events, the way a person's keys,
// clicks and controller reach it: what moves in levels that start at the wheel and on foot, nothing
// while the story has the controls, the controlled body in view in every frame of play, and bad input
// (keys held through a scene change, a controller unplugged mid-drive, a 1 x 1 or minimised window).

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/autopilot.h"
#include "app/lib/game_scripts.h"
#include "app/window/camera_picker.h"
#include "app/window/frame_view.h"
#include "app/window/input.h"
#include "app/window/renderer.h"
#include "app/window/ui.h"
#include "app/window/window.h"
#include "app/window/window_autopilot.h"
#include "director/Gamplay.h"
#include "engine/bullet_physics.h"
#include "engine/scene_file.h"
#include "platform/packages.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/Level_Selection.h"
#include "tests/support/fixture.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

constexpr double kFrame = 1.0 / 60;

class WindowPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    f.engine.setPhysics(std::make_unique<BulletPhysics>());
    f.engine.setSceneSource(sceneFolderSource(CITYRUN_SCENE_DIR, allComponents()));
    WindowOptions options;
    options.sound = false;
    options.vsync = false;
    options.width = 640;  // software rendering: a small window keeps the run short
    options.height = 360;
    options.drawWorld = drawWorldForShots("CITYRUN_TEST_SHOTS");
    session = std::make_unique<WindowSession>(f.engine, options);
    ASSERT_TRUE(session->ok()) << session->error();
    events = std::make_unique<EventInput>(*session);
  }
  void TearDown() override {
    events.reset();
    session.reset();
    Level_Selection::LevelNO = 0;
  }

  /// Loads the gameplay scene at level `n` (1 to 10) and runs a first frame.
  void level(int n) {
    Level_Selection::LevelNO = n - 1;
    ASSERT_TRUE(f.engine.loadNow("Gamplay"));
    session->frame(kFrame);
  }
  Scene& scene() { return *f.engine.current(); }
  Gamplay& director() { return *Gamplay::instance.get(); }
  Controlled controlled() { return controlledNow(scene()); }

  // Key and pointer events as the window autopilot makes them, through the window's event queue.
  void key(SDL_Scancode code, bool down) { events->key(code, down); }
  void pointer(float x, float y, bool down) { events->pointer(x, y, down); }
  /// Clicks the middle of `button`'s rect as the interface lays it out in this window.
  void click(GameObject& button) {
    const UIRect& r = button.getComponent<UIElement>()->rect;
    const UiPlacement place = session->ui().lastLayout().placement;
    const float x = place.x(r.x + r.w / 2), y = place.y(r.y + r.h / 2);
    pointer(x, y, false);
    session->frame(kFrame);
    pointer(x, y, true);
    session->frame(kFrame);
    pointer(x, y, false);
    session->frame(kFrame);
    session->frame(kFrame);  // the click is carried out at this frame's start
  }

  /// Whether the body the player controls (if any) is inside the view the last frame showed.
  bool controlledInView() {
    const Controlled now = controlled();
    if (!now.body) return true;
    const float aspect = static_cast<float>(session->width()) / static_cast<float>(session->height());
    return inView(session->view(), now.body->transform().position(), aspect);
  }
  /// Frames of play for `seconds`; every frame's view must hold the controlled body.
  void play(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
      session->frame(kFrame);
      ASSERT_TRUE(controlledInView()) << "frame " << i << " of " << seconds << " s of play";
    }
  }
  void hold(SDL_Scancode code, double seconds) {
    key(code, true);
    play(seconds);
    key(code, false);
    session->frame(kFrame);
  }
  /// Screenshots for looking at by hand: saved under $CITYRUN_TEST_SHOTS when it is set.
  void shot(const std::string& name) {
    if (const char* dir = std::getenv("CITYRUN_TEST_SHOTS")) {
      EXPECT_TRUE(session->saveScreenshot(std::string(dir) + "/" + name + ".png")) << session->error();
    }
  }
  float yawDegrees(const GameObject& o) {
    const Vec3 fwd = o.transform().forward();
    return glm::degrees(std::atan2(fwd.x, fwd.z));
  }

  ScriptFixture f;
  std::unique_ptr<WindowSession> session;
  std::unique_ptr<EventInput> events;  // made with the session, reset before it
};

TEST_F(WindowPlay, InTheLevelsThatStartAtTheWheelTheKeysDriveTheLevelsCarAndNotTheHiddenHero) {
  struct Case {
    int level;
    const char* car;
    SDL_Scancode gas, right;
  };
  const Case cases[] = {{3, "Car", SDL_SCANCODE_W, SDL_SCANCODE_D},
                        {7, "quenzarcar", SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    level(c.level);
    play(0.5);  // the car settles on its wheels
    const Controlled now = controlled();
    ASSERT_EQ(now.kind, Controlled::Kind::Car);
    ASSERT_EQ(now.body->name(), c.car);
    GameObject& car = *now.body;
    GameObject& hero = *director().Gangster1.get();
    const Vec3 start = car.transform().position(), heroAt = hero.transform().position();
    const Vec3 ahead = car.transform().forward();
    shot("level" + std::to_string(c.level) + "_start");

    hold(c.gas, 2);
    const Vec3 moved = car.transform().position() - start;
    EXPECT_GT(glm::dot(moved, ahead), 5) << "the car drives forward";
    EXPECT_GT(car.getComponent<VehicleController>()->currentSpeedKmh(), 15);
    EXPECT_LT(distance(hero.transform().position(), heroAt), 0.01f) << "the hidden hero stays";
    shot("level" + std::to_string(c.level) + "_driving");

    const float yaw = yawDegrees(car);
    key(c.gas, true);
    hold(c.right, 1);
    key(c.gas, false);
    EXPECT_GT(std::remainder(yawDegrees(car) - yaw, 360.0f), 10) << "the car turns right";
    shot("level" + std::to_string(c.level) + "_turning");
    play(1);
  }
}

TEST_F(WindowPlay, InEveryLevelOnceItsOpeningIsOverTheKeysMoveWhatTheStoryHandsThePlayer) {
  using Kind = Controlled::Kind;
  struct Case {
    int level;
    Kind kind;
    const char* body;
  };
  // Levels 3, 7 and 8 have no opening; 10 leaves the player at the wheel of the chase car.
  const Case cases[] = {{1, Kind::Hero, "Gangster1"}, {2, Kind::Hero, "Gangster1"},
                        {3, Kind::Car, "Car"},        {4, Kind::Hero, "Gangster1"},
                        {5, Kind::Hero, "Gangster1"}, {6, Kind::Hero, "Gangster1"},
                        {7, Kind::Car, "quenzarcar"}, {8, Kind::Hero, "Gangster1"},
                        {9, Kind::Hero, "Gangster1"}, {10, Kind::Car, "quenzarcar"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    level(c.level);
    // The opening runs without drawing; the story gives the controls back at its end.
    for (int i = 0; i < 60 * 60 && controlled().kind == Kind::None; ++i) f.engine.frame(kFrame);
    const Controlled now = controlled();
    ASSERT_EQ(now.kind, c.kind);
    ASSERT_EQ(now.body->name(), c.body);
    play(0.5);
    Vec3 start = now.body->transform().position();
    if (GameObject* panel = director().Instructionpanel.get(); panel && panel->activeSelf()) {
      // Level 10's instruction panel holds the car until its button sets the police car off.
      hold(SDL_SCANCODE_UP, 1);
      EXPECT_LT(distance(now.body->transform().position(), start), 0.2f) << "the car moved under the panel";
      EXPECT_FALSE(director().policecar->activeSelf());
      click(*director().startbtn);
      EXPECT_TRUE(director().policecar->activeInHierarchy());
      start = now.body->transform().position();
    }
    hold(SDL_SCANCODE_UP, 1);
    Vec3 moved = now.body->transform().position() - start;
    moved.y = 0;
    EXPECT_GT(glm::length(moved), 1);
    shot("level" + std::to_string(c.level) + "_in_play");
  }
}

TEST_F(WindowPlay, LevelOneIsWalkedToTheCarEnteredAndDrivenWithKeysAndAClick) {
  level(1);
  GameObject& hero = *director().Gangster1.get();
  GameObject& car = *director().Car.get();
  ASSERT_TRUE(director().StartcutsceneLevel1->activeInHierarchy());
  // The opening: the driving layers are left on under the cut-scene's camera, and nothing moves.
  for (int i = 0; i < 30; ++i) session->frame(kFrame);  // the car settles on its wheels
  const Vec3 carAt = car.transform().position(), heroAt = hero.transform().position();
  key(SDL_SCANCODE_W, true);
  key(SDL_SCANCODE_LSHIFT, true);
  for (int i = 0; i < 60; ++i) session->frame(kFrame);
  EXPECT_EQ(controlled().kind, Controlled::Kind::None);
  EXPECT_EQ(car.getComponent<VehicleController>()->throttle, 0);
  EXPECT_LT(distance(car.transform().position(), carAt), 0.05f);
  EXPECT_LT(distance(hero.transform().position(), heroAt), 0.01f);
  shot("level1_opening");
  key(SDL_SCANCODE_W, false);
  key(SDL_SCANCODE_LSHIFT, false);
  session->frame(kFrame);
  // The rest of the 40 s opening runs without drawing.
  for (int i = 0; i < 40 * 60 && !director().walkothings->activeInHierarchy(); ++i) f.engine.frame(kFrame);
  ASSERT_EQ(controlled().kind, Controlled::Kind::Hero);
  ASSERT_EQ(controlled().body, &hero);
  session->frame(kFrame);
  shot("level1_on_foot");

  // Walk the route to the car with the keys, as a person would: toward the next marker as seen from
  // the camera, one key for each way it lies.
  std::vector<autopilot::Step> route;
  std::string why;
  ASSERT_TRUE(autopilot::readRoute(scene(), autopilot::routePath(1, false), route, why)) << why;
  SDL_Scancode held[4] = {SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_A, SDL_SCANCODE_D};
  bool down[4] = {false, false, false, false};
  auto press = [&](int which, bool on) {
    if (down[which] != on) key(held[which], on);
    down[which] = on;
  };
  for (const autopilot::Step& step : route) {
    if (step.kind != autopilot::Step::Kind::Walk) break;
    int frame = 0;
    for (; frame < 15 * 60; ++frame) {
      Vec3 to = step.position - hero.transform().position();
      to.y = 0;
      if (glm::length(to) < 0.6f) break;
      Vec3 look = session->view().rotation * kForward;
      look.y = 0;
      look = glm::normalize(look);
      const Vec3 right{look.z, 0, -look.x};
      const float along = glm::dot(to, look) / glm::length(to),
                  across = glm::dot(to, right) / glm::length(to);
      press(0, along > 0.35f);
      press(1, along < -0.35f);
      press(2, across < -0.35f);
      press(3, across > 0.35f);
      session->frame(kFrame);
      ASSERT_TRUE(controlledInView()) << step.label << ", frame " << frame;
    }
    ASSERT_LT(frame, 15 * 60) << "did not reach " << step.label;
  }
  for (int k = 0; k < 4; ++k) press(k, false);
  session->frame(kFrame);
  shot("level1_at_the_car");

  GameObject& enter = *director().CarEnterButton.get();
  ASSERT_TRUE(enter.activeInHierarchy()) << "the enter button shows beside the car";
  click(enter);
  // Getting in is a hand-over: the story has the controls until the driving layers come back.
  EXPECT_EQ(controlled().kind, Controlled::Kind::None);
  for (int i = 0; i < 6 * 60 && controlled().kind != Controlled::Kind::Car; ++i) {
    session->frame(kFrame);
    ASSERT_TRUE(inView(session->view(), car.transform().position(),
                       static_cast<float>(session->width()) / static_cast<float>(session->height())))
        << "the view turns to the car while the hero gets in, frame " << i;
  }
  ASSERT_EQ(controlled().kind, Controlled::Kind::Car);
  ASSERT_EQ(controlled().body, &car);
  const Vec3 parked = car.transform().position();
  hold(SDL_SCANCODE_UP, 2);
  EXPECT_GT(distance(car.transform().position(), parked), 5) << "the car drives";
  shot("level1_driving");
}

TEST_F(WindowPlay, InTiltModeThePointerAcrossTheWindowSteersTheCar) {
  f.engine.vehicles().mobileInputMode = 1;  // as the menu's control mode leaves it
  level(7);
  play(0.5);
  GameObject& car = *controlled().body;
  const float yaw = yawDegrees(car);
  // Tilted left: the pointer near the left edge, half-way down.
  pointer(static_cast<float>(session->width()) * 0.05f, static_cast<float>(session->height()) / 2, false);
  hold(SDL_SCANCODE_W, 1.5);
  EXPECT_LT(controlled().car->steering, -0.5f);
  EXPECT_LT(std::remainder(yawDegrees(car) - yaw, 360.0f), -10) << "the car turns left";
  // Level in the middle: no steering.
  pointer(static_cast<float>(session->width()) / 2, static_cast<float>(session->height()) / 2, false);
  play(0.5);
  EXPECT_NEAR(controlled().car->steering, 0, 1e-3);
}

TEST_F(WindowPlay, AKeyHeldThroughASceneChangeIsLetGoAndDrivesAgainOnlyWhenPressedAgain) {
  level(3);
  key(SDL_SCANCODE_W, true);
  play(1);
  ASSERT_EQ(controlled().car->throttle, 1);
  ASSERT_TRUE(session->input().keyDown(SDL_SCANCODE_W));

  f.engine.scenes().load("Gamplay");  // the pause panel's Restart; the key is never let go
  session->frame(kFrame);
  session->frame(kFrame);
  const Controlled now = controlled();
  ASSERT_EQ(now.kind, Controlled::Kind::Car);
  const Vec3 start = now.body->transform().position();
  play(1);
  EXPECT_EQ(now.car->throttle, 0);
  EXPECT_FALSE(session->input().keyDown(SDL_SCANCODE_W));
  Vec3 moved = now.body->transform().position() - start;
  moved.y = 0;  // it settles onto its wheels, and goes nowhere
  EXPECT_LT(glm::length(moved), 0.3f);

  key(SDL_SCANCODE_W, false);  // the late let-go of the old press changes nothing
  play(0.1);
  EXPECT_EQ(now.car->throttle, 0);
  key(SDL_SCANCODE_W, true);
  play(0.5);
  EXPECT_EQ(now.car->throttle, 1);
  key(SDL_SCANCODE_W, false);
  play(0.1);
}

TEST_F(WindowPlay, AControllerUnpluggedMidDriveStopsItsInput) {
  // The headless video driver's window never has the focus, and SDL holds back a controller's input
  // from a program without it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
  level(3);  // the plug-in notice is taken with the first frame
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(id);
  ASSERT_NE(stick, nullptr) << "the game opened the controller";
  VehicleController& car = *controlled().car;
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MAX);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX);
  play(0.5);
  ASSERT_EQ(car.throttle, 1);
  ASSERT_GT(car.steering, 0.5f);

  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  play(0.5);
  EXPECT_EQ(car.throttle, 0);
  EXPECT_EQ(car.steering, 0);

  // Plugged in again, it drives again.
  const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(again, 0) << SDL_GetError();
  session->frame(kFrame);
  stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(again));
  ASSERT_NE(stick, nullptr) << "the game opened the controller again";
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MAX);
  play(0.2);
  EXPECT_EQ(car.throttle, 1);
  SDL_JoystickDetachVirtual(again);
  play(0.1);
  EXPECT_EQ(car.throttle, 0);
  EXPECT_TRUE(f.errors().empty());
}

TEST_F(WindowPlay, AWindowResizedToOnePixelOrMinimisedKeepsPlayingAndComesBackWhole) {
  level(3);
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  const size_t lines = f.engine.log().lines().size();
  key(SDL_SCANCODE_W, true);
  SDL_SetWindowSize(window, 1, 1);
  play(0.5);
  EXPECT_EQ(session->width(), 1);
  EXPECT_EQ(session->height(), 1);
  ASSERT_TRUE(session->saveScreenshot(::testing::TempDir() + "one_pixel.png")) << session->error();

  SDL_MinimizeWindow(window);
  SDL_Event minimised{};
  minimised.type = SDL_WINDOWEVENT;  // a headless video driver never says so itself
  minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
  minimised.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&minimised);
  play(0.5);
  EXPECT_TRUE(session->minimised());
  key(SDL_SCANCODE_W, false);

  SDL_RestoreWindow(window);
  SDL_SetWindowSize(window, 1280, 720);
  SDL_Event restored = minimised;
  restored.window.event = SDL_WINDOWEVENT_RESTORED;
  SDL_PushEvent(&restored);
  play(0.5);
  EXPECT_FALSE(session->minimised());
  EXPECT_EQ(session->width(), 1280);
  EXPECT_EQ(session->height(), 720);
  EXPECT_GT(controlled().car->currentSpeedKmh(), 10) << "the car drove on through it all";
  EXPECT_LE(f.engine.log().lines().size() - lines, 1u);
  shot("level3_after_resize");
}

}  // namespace
}  // namespace cr::testing
