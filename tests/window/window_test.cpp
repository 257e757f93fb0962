// The window itself: quitting, keeping the screen awake, fullscreen, minimising, and the on-screen
// driving controls.

#include "app/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/window/input.h"
#include "app/window/renderer.h"
#include "platform/packages.h"
#include "platform/render.h"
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

TEST_F(WindowTest, NothingIsDrawnWhileMinimisedButTheGameRuns) {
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
  VehicleController& car = f.add<VehicleController>("Car");
  f.engine.vehicles().mobileInputMode = 0;
  f.start();
  session->frame(kFrame);  // the car is found, its controls drawn from the next frame
  ASSERT_TRUE(session->input().driving());
  // The gas pedal sits at the bottom right: unit = 12% of the height.
  const float unit = 720 * 0.12f, bottom = 720 - unit * 1.6f;
  const float gasX = 1280 - unit * 1.3f + unit / 2, gasY = bottom - unit * 0.6f + unit * 0.8f;
  pointer(gasX, gasY, false);
  pointer(gasX, gasY, true, 2);
  EXPECT_EQ(car.throttle, 1);
  pointer(gasX, gasY, false, 2);
  EXPECT_EQ(car.throttle, 0);

  // The arrows steer up to full lock in a quarter of a second, and back when let go.
  const float leftX = unit * 0.3f + unit / 2, leftY = bottom + unit / 2;
  pointer(leftX, leftY, true, 2);
  EXPECT_LT(car.steering, 0);
  EXPECT_GT(car.steering, -0.5f);
  pointer(leftX, leftY, true, 20);
  EXPECT_FLOAT_EQ(car.steering, -1);
  pointer(leftX, leftY, false, 20);
  EXPECT_FLOAT_EQ(car.steering, 0);
}

TEST_F(WindowTest, TheWheelSteersByTheTurnItIsDraggedThroughInWheelMode) {
  VehicleController& car = f.add<VehicleController>("Car");
  f.engine.vehicles().mobileInputMode = 2;
  f.start();
  session->frame(kFrame);
  const float unit = 720 * 0.12f, radius = unit * 1.1f;
  const float cx = unit * 0.4f + radius, cy = 720 - unit * 0.4f - radius;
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
