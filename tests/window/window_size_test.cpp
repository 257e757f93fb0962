// The window at odd sizes (one pixel, minimised and back) and the adverts paced by the window's real
// frame time.

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/window/adverts.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

class WindowSizeTest : public WindowFixture {
 protected:
  SDL_Window* window() { return SDL_GL_GetCurrentWindow(); }
  void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(window());
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowSizeTest, OnePixelAndMinimisedWindowsKeepRunningAndDrawAgainWhenRestored) {
  GameObject& o = f.object("Pause");
  o.addComponent<UIElement>().rect = {540, 300, 200, 120};
  int clicks = 0;
  o.addComponent<Button>().addAction([&] { ++clicks; });
  f.start();
  f.engine.adSimulator().showBanner(0);
  session->frame(kFrame);
  ASSERT_NE(window(), nullptr);
  const size_t linesBefore = f.engine.log().lines().size();

  SDL_SetWindowSize(window(), 1, 1);
  f.engine.adSimulator().showInterstitial();  // the advert is laid out in one pixel too
  for (int i = 0; i < 5; ++i) session->frame(kFrame);
  EXPECT_EQ(session->width(), 1);
  EXPECT_EQ(session->height(), 1);
  EXPECT_EQ(session->pixels().size(), 4u);
  click(0, 0);
  click(5000, -20);  // outside the window: nothing to press
  session->adverts().pressClose();

  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  const uint64_t framesBefore = f.engine.frames();
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(session->frame(kFrame));
  EXPECT_TRUE(session->minimised());
  EXPECT_EQ(f.engine.frames(), framesBefore + 10) << "the game goes on while nothing is drawn";

  SDL_SetWindowSize(window(), 1280, 720);
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  for (int i = 0; i < 5 * 60 + 2; ++i) session->frame(kFrame);  // the interstitial's countdown
  EXPECT_FALSE(session->minimised());
  EXPECT_EQ(session->width(), 1280);
  ASSERT_TRUE(session->adverts().pressClose());
  click(640, 360);
  EXPECT_EQ(clicks, 1) << "the interface answers again at its full size";
  const Rgb banner = at(640, 710);
  EXPECT_GT(banner.r, 200) << "drawn again after the restore";

  const std::vector<LogLine>& lines = f.engine.log().lines();
  EXPECT_LE(lines.size() - linesBefore, 1u);
  for (size_t i = linesBefore; i < lines.size(); ++i)
    EXPECT_NE(lines[i].level, LogLevel::Error) << lines[i].text;
}

// The player's window paces its adverts: after an interstitial has shown, requests show nothing until
// the next has loaded, on real frame time, paused game or not.
class PacedAdvertWindowTest : public WindowFixture {
 protected:
  static constexpr double kLoad = 8;  // seconds

  void SetUp() override {
    WindowOptions options;
    options.sound = false;
    options.vsync = false;
    options.advertPacing = AdSimulator::Pacing{kLoad, kLoad};
    options.drawWorld = false;
    session = std::make_unique<WindowSession>(f.engine, options);
    ASSERT_TRUE(session->ok()) << session->error();
  }
  void seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) session->frame(kFrame);
  }
  AdSimulator& ads() { return f.engine.adSimulator(); }
};

TEST_F(PacedAdvertWindowTest, RequestsBetweenInterstitialsShowNothingUntilTheNextHasLoaded) {
  f.start();
  ads().showInterstitial();
  session->frame(kFrame);
  seconds(AdvertOverlay::kInterstitialSeconds + 0.1);
  ASSERT_TRUE(session->adverts().pressClose());

  f.engine.time().setTimeScale(0);  // paused: the loading still runs on real time
  ads().showInterstitial();
  session->frame(kFrame);
  EXPECT_FALSE(session->adverts().showing());
  seconds(kLoad - AdvertOverlay::kInterstitialSeconds - 0.3);
  ads().showInterstitial();
  session->frame(kFrame);
  EXPECT_FALSE(session->adverts().showing()) << "just before the load ends";
  seconds(0.3);
  ads().showInterstitial();
  session->frame(kFrame);
  EXPECT_TRUE(session->adverts().showing()) << "just after it";
  EXPECT_EQ(ads().interstitialsShown(), 2);
  EXPECT_EQ(ads().interstitialRequests(), 4);
}

}  // namespace
}  // namespace cr::testing
