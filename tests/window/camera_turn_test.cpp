// The player's camera turns from mouse and finger events: which drags turn the view and which are the
// interface's.

#include "app/window/camera_turn.h"

#include <gtest/gtest.h>

#include <vector>

namespace cr {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

SDL_Event button(Uint32 type, Uint8 which, float x, float y, Uint32 mouse = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.which = mouse;
  e.button.x = static_cast<Sint32>(x);
  e.button.y = static_cast<Sint32>(y);
  return e;
}
SDL_Event motion(float x, float y, Uint32 mouse = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = mouse;
  e.motion.x = static_cast<Sint32>(x);
  e.motion.y = static_cast<Sint32>(y);
  return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, float dx = 0, float dy = 0) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x / kWidth;
  e.tfinger.y = y / kHeight;
  e.tfinger.dx = dx / kWidth;
  e.tfinger.dy = dy / kHeight;
  return e;
}

// A control (a pedal, the joystick) fills the left quarter of the window.
bool onControl(float x, float) { return x < kWidth / 4.0f; }

float turnedBy(CameraTurnInput& input, const std::vector<SDL_Event>& events) {
  for (const SDL_Event& e : events) input.track(e, onControl, kWidth, kHeight);
  return input.take(1.0 / 60).yawRadians;
}

TEST(CameraTurnInput, DragsOverTheOpenViewAndWithTheRightButtonTurnAndDragsOnAControlDoNot) {
  constexpr float k = CameraTurnInput::kRadiansPerPixel;
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    float yaw;  // radians turned
  };
  const Case cases[] = {
      {"the left button dragged over the open view",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 600, 300), motion(700, 300)},
       100 * k},
      {"the left button dragged from a control",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 300), motion(200, 300)},
       0},
      {"the right button dragged from a control",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 300), motion(50, 300)},
       -50 * k},
      {"the mouse moved with no button held", {motion(600, 300), motion(700, 300)}, 0},
      {"a finger dragged over the open view",
       {finger(SDL_FINGERDOWN, 1, 600, 300), finger(SDL_FINGERMOTION, 1, 640, 300, 40)},
       40 * k},
      {"a finger dragged from the joystick",
       {finger(SDL_FINGERDOWN, 1, 100, 300), finger(SDL_FINGERMOTION, 1, 140, 300, 40)},
       0},
      // SDL makes mouse events of the first finger too: the finger's own events count, once.
      {"a finger, with the mouse events SDL makes of it",
       {finger(SDL_FINGERDOWN, 1, 600, 300),
        button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 600, 300, SDL_TOUCH_MOUSEID),
        finger(SDL_FINGERMOTION, 1, 640, 300, 40), motion(640, 300, SDL_TOUCH_MOUSEID)},
       40 * k},
      {"a second finger, while the first holds the joystick",
       {finger(SDL_FINGERDOWN, 1, 100, 300), finger(SDL_FINGERDOWN, 2, 900, 300),
        finger(SDL_FINGERMOTION, 1, 120, 300, 20), finger(SDL_FINGERMOTION, 2, 960, 300, 60)},
       60 * k},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraTurnInput input;
    EXPECT_NEAR(turnedBy(input, c.events), c.yaw, 1e-5f);
  }
}

TEST(CameraTurnInput, ADragEndsWithItsButtonOrTheFocusAndEachFrameTakesOnlyItsOwnMotion) {
  CameraTurnInput input;
  EXPECT_GT(turnedBy(input, {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 600, 300), motion(610, 300)}), 0);
  CameraTurn still = input.take(1.0 / 60);
  EXPECT_EQ(still.yawRadians, 0);  // used up by the last frame
  EXPECT_TRUE(still.held);         // the button is still down
  EXPECT_EQ(turnedBy(input, {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 610, 300), motion(700, 300)}), 0);
  EXPECT_FALSE(input.take(1.0 / 60).held);

  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_EQ(turnedBy(input, {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 600, 300), lost, motion(700, 300)}),
            0);

  // The right stick turns at a rate: twice the frame, twice the turn; down raises the camera.
  input.setStick(0.5f, 1);
  const CameraTurn turn = input.take(0.1);
  EXPECT_NEAR(turn.yawRadians, 0.5f * CameraTurnInput::kStickRadiansPerSecond * 0.1f, 1e-5f);
  EXPECT_GT(turn.pitchRadians, 0);
  EXPECT_TRUE(turn.held);
  EXPECT_NEAR(input.take(0.2).yawRadians, 2 * turn.yawRadians, 1e-5f);
}

}  // namespace
}  // namespace cr
