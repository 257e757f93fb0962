// Input as a person makes it, through the window's event queue: keys by SDL's names, clicks where the
// interface drew a button, and the window autopilot's presses, which must land on the button meant
// even where another control covers part of it; and its watch on the view, which stops a run whose
// hero or car is out of sight for more than half a second of play.

#include "app/window/window_autopilot.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/window/input.h"
#include "app/window/ui.h"
#include "app/window/view_watch.h"
#include "platform/packages.h"
#include "platform/ui.h"
#include "tests/director_fixture.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

class WindowAutopilotTest : public WindowFixture {
 protected:
  Button& button(const std::string& name, UIRect rect, int& clicks) {
    GameObject& o = f.object(name);
    o.addComponent<UIElement>().rect = rect;
    Button& b = o.addComponent<Button>();
    b.label = name;
    b.addAction([&clicks] { ++clicks; });
    return b;
  }
};

TEST_F(WindowAutopilotTest, KeysGoByTheirSdlNamesAndUnknownNamesAreRefused) {
  f.start();
  EventInput input(*session);
  std::string why;
  struct Case {
    const char* name;
    SDL_Scancode code;
  };
  const Case cases[] = {{"W", SDL_SCANCODE_W},           {"w", SDL_SCANCODE_W},
                        {"Up", SDL_SCANCODE_UP},         {"Left Shift", SDL_SCANCODE_LSHIFT},
                        {"Escape", SDL_SCANCODE_ESCAPE}, {"Space", SDL_SCANCODE_SPACE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(input.key(c.name, true, why)) << why;
    session->frame(kFrame);
    EXPECT_TRUE(session->input().keyDown(c.code));
    ASSERT_TRUE(input.key(c.name, false, why)) << why;
    session->frame(kFrame);
    EXPECT_FALSE(session->input().keyDown(c.code));
  }
  for (const char* bad : {"Shift Left", "Nokey", ""}) {
    why.clear();
    EXPECT_FALSE(input.key(bad, true, why)) << bad;
    EXPECT_NE(why.find("is no key SDL knows"), std::string::npos) << why;
  }
}

TEST_F(WindowAutopilotTest, APushedClickLandsOnTheButtonWhereItWasDrawnAndNowhereElse) {
  int clicks = 0;
  Button& go = button("Go", {100, 100, 200, 80}, clicks);
  f.start();
  session->frame(kFrame);
  const auto rect = session->ui().drawnRect(go.gameObject());
  ASSERT_TRUE(rect);
  EXPECT_FLOAT_EQ(rect->x0, 100);
  EXPECT_FLOAT_EQ(rect->y1, 180);
  EXPECT_TRUE(rect->control);
  EventInput input(*session);
  // Outside every control, then just outside the rectangle: nothing.
  for (auto [x, y] : {std::pair{5.0f, 5.0f}, std::pair{-20.0f, 300.0f}, std::pair{rect->x1 + 2, 140.0f}}) {
    input.pointer(x, y, true);
    session->frame(kFrame);
    input.pointer(x, y, false);
    session->frame(kFrame);
  }
  EXPECT_EQ(clicks, 0);
  // Pressed in one frame, released in the next, inside it: one click.
  input.pointer(rect->x0 + 3, rect->y0 + 3, true);
  session->frame(kFrame);
  EXPECT_EQ(clicks, 0);
  input.pointer(rect->x0 + 3, rect->y0 + 3, false);
  session->frame(kFrame);
  EXPECT_EQ(clicks, 0);  // drawn as an intent, carried out at the next frame's start
  session->frame(kFrame);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(session->ui().drawnRect(f.object("Nothing drawn")));
}

TEST_F(WindowAutopilotTest, APressAvoidsThePartOfTheButtonAnEarlierControlCovers) {
  // "Under" is drawn first and covers the middle and left of "Over": the interface gives a click
  // there to "Under". The actuator must click the part of "Over" that is its own.
  int under = 0, over = 0;
  button("Under", {0, 0, 700, 400}, under);
  Button& b = button("Over", {500, 100, 400, 200}, over);
  f.start();
  session->frame(kFrame);
  WindowActuator hands(f.engine, *session);
  std::string why;
  int frames = 0;
  while (!hands.press(b) && frames < 10) {
    ASSERT_TRUE(hands.frame(kFrame, why)) << why;
    ++frames;
  }
  ASSERT_LT(frames, 10) << "the press never completed";
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(hands.frame(kFrame, why)) << why;
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  const WindowSession::Pointer p = session->pointer();
  EXPECT_GE(p.x, 700);
  EXPECT_FALSE(p.down);

  // Wholly covered: the press waits instead of clicking the wrong control.
  int hidden = 0;
  Button& inside = button("Inside", {100, 100, 50, 50}, hidden);
  session->frame(kFrame);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(hands.press(inside));
    ASSERT_TRUE(hands.frame(kFrame, why)) << why;
  }
  EXPECT_EQ(hidden, 0);
  EXPECT_EQ(under, 0);
}

TEST_F(WindowAutopilotTest, APressClicksWhereTheLayoutDrewTheButtonClearOfAShownBanner) {
  // With the bottom banner shown, the interface fits above its strip (the lowest 54 pixels of a
  // 720-pixel window), so a button at the foot of the reference screen is drawn above it; the press
  // follows it there, and back down once the banner goes.
  int lowClicks = 0;
  Button& low = button("Low", {100, 680, 200, 30}, lowClicks);
  f.engine.adSimulator().showBanner(0);
  f.start();
  session->frame(kFrame);
  WindowActuator hands(f.engine, *session);
  std::string why;
  int frames = 0;
  while (!hands.press(low) && frames < 10) {
    ASSERT_TRUE(hands.frame(kFrame, why)) << why;
    ++frames;
  }
  // Released: the click is drawn in this frame and carried out at the start of the next.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(hands.frame(kFrame, why)) << why;
  EXPECT_EQ(lowClicks, 1);
  const float above = session->pointer().y;
  EXPECT_LT(above, 720 - 54);

  f.engine.adSimulator().hideBanner(0);
  session->frame(kFrame);
  frames = 0;
  while (!hands.press(low) && frames < 10) {
    ASSERT_TRUE(hands.frame(kFrame, why)) << why;
    ++frames;
  }
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(hands.frame(kFrame, why)) << why;
  EXPECT_EQ(lowClicks, 2);
  EXPECT_GT(session->pointer().y, above) << "without the banner the button sits lower";
}

TEST(WindowAutopilotView, TheHeroOutOfViewStopsTheRunPastHalfASecondOfPlayAndNotBefore) {
  // On foot, the view follows the hero from the on-foot camera's distances; with them all 0 the camera
  // stands inside the hero, who is then in front of no view. follow 0: the rig takes each place at once.
  // The same check in a window (its frame view and camera) and headless (a gather and a camera pick of
  // its own).
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "in a window" : "headless");
    DirectorScene level{2};
    GameObject& hero = level.obj("Gangster1");
    hero.addComponent<CharacterController>();
    FollowCamera& eye = level.obj("thirdpersoncamera").addComponent<FollowCamera>();
    eye.follow = 0;
    auto seen = [&](bool yes) {
      eye.distance = yes ? 3.0f : 0.0f;
      eye.height = yes ? 1.5f : 0.0f;
      eye.lookHeight = yes ? 1.0f : 0.0f;
    };
    level.f.start();
    level.obj("walkothings").setActive(true);
    hero.setActive(true);
    std::unique_ptr<WindowSession> session;
    std::unique_ptr<autopilot::Actuator> hands;
    const ViewWatch* watch = nullptr;
    if (windowed) {
      WindowOptions options;
      options.sound = false;
      options.vsync = false;
      options.drawWorld = false;
      session = std::make_unique<WindowSession>(level.f.engine, options);
      ASSERT_TRUE(session->ok()) << session->error();
      auto window = std::make_unique<WindowActuator>(level.f.engine, *session);
      watch = &window->watch();
      hands = std::move(window);
    } else {
      auto headless = std::make_unique<ViewedActuator>(level.f.engine);
      watch = &headless->watch();
      hands = std::move(headless);
    }
    constexpr double kFrame = 1.0 / 60;
    std::string why;

    seen(true);
    ASSERT_TRUE(hands->frame(kFrame, why)) << why;
    EXPECT_EQ(watch->longestOut(), 0);
    // Out of view for 0.4 s, twice, with a frame in view between: each stretch counts on its own.
    for (int stretch = 0; stretch < 2; ++stretch) {
      seen(false);
      for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(hands->frame(kFrame, why)) << "stretch " << stretch << ": " << why;
      EXPECT_NEAR(watch->longestOut(), 0.4, 1e-9);
      seen(true);
      ASSERT_TRUE(hands->frame(kFrame, why)) << why;
    }
    // Out of view for good: the first frame past half a second stops the run and says why.
    seen(false);
    int frames = 0;
    while (frames < 60 && hands->frame(kFrame, why)) ++frames;
    const double out = (frames + 1) * kFrame;
    EXPECT_GT(out, ViewWatch::kOutOfViewSeconds) << "stopped at " << out << " s";
    EXPECT_LE(out, ViewWatch::kOutOfViewSeconds + kFrame + 1e-9) << "stopped at " << out << " s";
    EXPECT_NE(why.find("the hero \"" + hero.path() + "\""), std::string::npos) << why;
    EXPECT_NE(why.find("out of the view of camera \"thirdpersoncamera\""), std::string::npos) << why;
    hands.reset();
  }
}

}  // namespace
}  // namespace cr::testing
