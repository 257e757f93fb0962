// The window itself: quitting, keeping the screen awake, fullscreen, minimising, and driving through the
// scene's on-screen controls.

#include "app/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/lib/game_scripts.h"
#include "app/window/frame_view.h"
#include "app/window/input.h"
#include "app/window/renderer.h"
#include "app/window/ui.h"
#include "engine/scene_file.h"
#include "platform/packages.h"
#include "platform/render.h"
#include "shell/Level_Selection.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

struct ImVec2Like {
  float x, y;
};

class WindowTest : public WindowFixture {
 protected:
  void press(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
  }
  /// The shipped gameplay scene at `level` (1 to 10) in driving mode `mode`, a few frames in; the car
  /// the player drives there.
  VehicleController& startShippedLevel(int level, int mode) {
    f.engine.setSceneSource(sceneFolderSource(CITYRUN_SCENE_DIR, allComponents()));
    f.engine.vehicles().mobileInputMode = mode;
    Level_Selection::LevelNO = level - 1;
    EXPECT_TRUE(f.engine.loadNow("Gamplay"));
    for (int i = 0; i < 3; ++i) session->frame(kFrame);
    const Controlled now = controlledNow(f.scene());
    EXPECT_EQ(now.kind, Controlled::Kind::Car);
    return *now.car;
  }
  /// Where the hold control of `kind` was drawn in the last frame (a failure when it was not).
  ScreenRect rectOf(const std::string& kind) {
    const UiLayout::Control* c = held(kind);
    EXPECT_NE(c, nullptr) << kind;
    return c ? c->rect : ScreenRect{};
  }
  /// The hold control of `kind` drawn in the last frame, or nullptr.
  const UiLayout::Control* held(const std::string& kind) {
    for (const UiLayout::Control& c : session->ui().lastLayout().controls)
      if (c.hold == kind) return &c;
    return nullptr;
  }
  // The window manager's notice (pushed, since a headless video driver never minimises).
  void windowEvent(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(what);
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowTest, AFrameReturnsFalseOnceTheGameQuitsOrTheWindowCloses) {
  f.start();
  EXPECT_TRUE(session->frame(kFrame));
  f.engine.deviceServices().quit();
  EXPECT_FALSE(session->frame(kFrame));
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRun) {
  f.start();
  EXPECT_TRUE(session->frame(kFrame));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(session->frame(kFrame));
}

TEST_F(WindowTest, TheScreenStaysAwakeWhileTheGameAsksForIt) {
  f.start();
  session->frame(kFrame);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  f.engine.deviceServices().setKeepScreenAwake(true);
  session->frame(kFrame);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  f.engine.deviceServices().setKeepScreenAwake(false);
  session->frame(kFrame);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(WindowTest, FramesRunTheEngineWithTheGivenLength) {
  f.start();
  const double before = f.engine.time().unscaledTime();
  session->frame(0.05);
  EXPECT_NEAR(f.engine.time().unscaledTime() - before, 0.05, 1e-9);
}

// The renderer's own counts show what was drawn: this one draws the 3-D view.
class DrawnWindowTest : public WindowTest {
 protected:
  DrawnWindowTest() { drawWorld = true; }
};

TEST_F(DrawnWindowTest, NothingIsDrawnWhileMinimisedButTheGameRuns) {
  Renderer& r = f.add<Renderer>("Box");
  r.material->setMainColor({1, 0, 0, 1});
  f.start();
  session->frame(kFrame);
  ASSERT_EQ(session->renderer().stats().objectsDrawn, 1u);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  session->frame(kFrame);
  ASSERT_TRUE(session->minimised());
  r.gameObject().setActive(false);
  const uint64_t frames = f.engine.frames();
  session->frame(kFrame);
  EXPECT_EQ(f.engine.frames(), frames + 1);
  EXPECT_EQ(session->renderer().stats().objectsDrawn, 1u);  // the last draw, from before
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  session->frame(kFrame);
  EXPECT_FALSE(session->minimised());
  EXPECT_EQ(session->renderer().stats().objectsDrawn, 0u);
}

TEST_F(WindowTest, F11TogglesFullscreen) {
  f.start();
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  press(SDLK_F11);
  session->frame(kFrame);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  press(SDLK_F11);
  session->frame(kFrame);
  EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(WindowTest, OnScreenPedalsDriveTheCarInTouchMode) {
  // Level 3 starts at the wheel of `Car`; its pedals and arrows are the scene's hold buttons.
  VehicleController& car = startShippedLevel(3, 0);
  const ScreenRect gasAt = rectOf("gas"), leftAt = rectOf("left");
  const float gasX = gasAt.x + gasAt.w / 2, gasY = gasAt.y + gasAt.h / 2;
  pointer(gasX, gasY, false);
  pointer(gasX, gasY, true, 2);
  EXPECT_EQ(car.throttle, 1);
  pointer(gasX, gasY, false, 2);
  EXPECT_EQ(car.throttle, 0);

  // The arrows steer up to full lock in a quarter of a second, and back when let go.
  const float leftX = leftAt.x + leftAt.w / 2, leftY = leftAt.y + leftAt.h / 2;
  pointer(leftX, leftY, true, 2);
  EXPECT_LT(car.steering, 0);
  EXPECT_GT(car.steering, -0.5f);
  pointer(leftX, leftY, true, 20);
  EXPECT_FLOAT_EQ(car.steering, -1);
  pointer(leftX, leftY, false, 20);
  EXPECT_FLOAT_EQ(car.steering, 0);
}

TEST_F(WindowTest, TwoFingersHoldGasAndSteeringAtOnce) {
  // A touch screen: one finger on the gas, one on the left arrow; lifting one leaves the other held.
  VehicleController& car = startShippedLevel(3, 0);
  const ScreenRect gasAt = rectOf("gas"), leftAt = rectOf("left");
  const auto finger = [&](Uint32 type, SDL_FingerID id, const ScreenRect& r) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = (r.x + r.w / 2) / static_cast<float>(session->width());
    e.tfinger.y = (r.y + r.h / 2) / static_cast<float>(session->height());
    session->pushEvent(e);
  };
  finger(SDL_FINGERDOWN, 1, gasAt);
  finger(SDL_FINGERDOWN, 2, leftAt);
  for (int i = 0; i < 20; ++i) session->frame(kFrame);
  EXPECT_EQ(car.throttle, 1);
  EXPECT_FLOAT_EQ(car.steering, -1);
  finger(SDL_FINGERUP, 1, gasAt);
  session->frame(kFrame);
  session->frame(kFrame);
  EXPECT_EQ(car.throttle, 0);
  EXPECT_FLOAT_EQ(car.steering, -1);  // the other finger still holds the arrow
  finger(SDL_FINGERUP, 2, leftAt);
  for (int i = 0; i < 20; ++i) session->frame(kFrame);
  EXPECT_FLOAT_EQ(car.steering, 0);
}

TEST_F(WindowTest, TheWheelSteersByTheTurnItIsDraggedThroughInWheelMode) {
  VehicleController& car = startShippedLevel(3, 2);
  const UiLayout::Control* wheel = held("wheel");
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(held("left"), nullptr);  // the arrows belong to the buttons mode
  const float radius = wheel->rect.w / 2;
  const float cx = wheel->rect.x + radius, cy = wheel->rect.y + radius;
  pointer(cx, cy - radius * 0.8f, false);  // the top of the rim
  pointer(cx, cy - radius * 0.8f, true);
  EXPECT_NEAR(car.steering, 0, 1e-3);
  // Dragged round clockwise a quarter turn at a time: half a turn is full lock.
  auto at = [&](float degrees) {
    const float a = degrees * 3.14159265f / 180;
    return ImVec2Like{cx + radius * 0.8f * std::sin(a), cy - radius * 0.8f * std::cos(a)};
  };
  pointer(at(45).x, at(45).y, true, 2);
  EXPECT_NEAR(car.steering, 0.25f, 0.02f);
  pointer(at(90).x, at(90).y, true, 2);
  pointer(at(135).x, at(135).y, true, 2);
  EXPECT_NEAR(car.steering, 0.75f, 0.02f);
  pointer(at(-170).x, at(-170).y, true, 2);  // past the bottom: still turning the same way
  EXPECT_FLOAT_EQ(car.steering, 1);
  pointer(at(-170).x, at(-170).y, false, 2);
  EXPECT_EQ(car.steering, 0);  // let go: the wheel springs back
}

}  // namespace
}  // namespace cr::testing
