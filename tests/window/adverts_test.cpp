// Adverts as the player meets them: countdowns, the close button, rewards only for adverts watched to
// their end, banner strips.

#include "app/window/adverts.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "tests/support/fixture.h"
#include "tests/window/window_fixture.h"

namespace cr::testing {
namespace {

class AdvertTest : public ::testing::Test {
 protected:
  AdSimulator& ads() { return f.engine.adSimulator(); }
  void rewarded() {
    ads().showRewardedInterstitial(owner, [this] { ++paid; });
  }
  ScriptFixture f;
  Button& owner = f.add<Button>("Director");
  AdvertOverlay overlay{f.engine.adSimulator()};
  int paid = 0;
};

TEST_F(AdvertTest, AnInterstitialStaysUpUntilClosedAfterItsCountdown) {
  f.start();
  ads().showInterstitial();
  overlay.tick(0.1);  // the frame it appears in does not count
  f.frames(1);        // the simulator no longer closes it by itself
  ASSERT_TRUE(overlay.showing());
  EXPECT_DOUBLE_EQ(overlay.remaining(), AdvertOverlay::kInterstitialSeconds);

  overlay.tick(AdvertOverlay::kInterstitialSeconds - 0.01);
  EXPECT_FALSE(overlay.closable());
  EXPECT_FALSE(overlay.pressClose());
  EXPECT_TRUE(overlay.showing());

  overlay.tick(0.02);
  EXPECT_TRUE(overlay.closable());
  EXPECT_TRUE(overlay.pressClose());
  EXPECT_FALSE(overlay.showing());
  EXPECT_EQ(overlay.remaining(), 0);
}

TEST_F(AdvertTest, ARewardedAdvertPaysOnlyWhenWatchedToItsEnd) {
  f.start();
  rewarded();
  overlay.tick(0);
  overlay.tick(AdvertOverlay::kRewardedSeconds - 0.01);
  f.frames(1);
  EXPECT_EQ(paid, 0);
  EXPECT_TRUE(overlay.showing());

  overlay.tick(0.02);  // the end of the countdown earns it; the reward comes with the next frame
  EXPECT_FALSE(overlay.showing());
  EXPECT_EQ(paid, 0);
  f.frames(1);
  EXPECT_EQ(paid, 1);
  f.frames(5);
  EXPECT_EQ(paid, 1);
}

TEST_F(AdvertTest, ClosingARewardedAdvertEarlyPaysNothing) {
  f.start();
  rewarded();
  overlay.tick(0);
  overlay.tick(AdvertOverlay::kRewardedSeconds / 2);
  EXPECT_TRUE(overlay.closable());  // a rewarded advert may be left at any time
  EXPECT_TRUE(overlay.pressClose());
  overlay.tick(AdvertOverlay::kRewardedSeconds);
  f.frames(3);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(ads().rewardsPaid(), 0);
}

TEST_F(AdvertTest, ANewAdvertStartsItsOwnCountdown) {
  f.start();
  ads().showInterstitial();
  overlay.tick(0);
  overlay.tick(3);
  rewarded();  // replaces the interstitial
  overlay.tick(0.5);
  EXPECT_DOUBLE_EQ(overlay.remaining(), AdvertOverlay::kRewardedSeconds);
  overlay.tick(AdvertOverlay::kRewardedSeconds - 0.01);
  f.frames(1);
  EXPECT_EQ(paid, 0);

  ads().setReady(false);  // nothing ready: nothing shows, nothing counts down
  ads().close();
  rewarded();
  overlay.tick(1);
  EXPECT_FALSE(overlay.showing());
  EXPECT_EQ(overlay.remaining(), 0);
}

// In the window: the advert covers the interface, and its close button works by the mouse.
class AdvertWindowTest : public WindowFixture {};

TEST_F(AdvertWindowTest, TheAdvertCoversTheInterfaceUntilItsCloseButtonIsPressed) {
  GameObject& o = f.object("Pause");
  o.addComponent<UIElement>().rect = {540, 300, 200, 120};
  Button& pause = o.addComponent<Button>();
  int clicks = 0;
  pause.addAction([&] { ++clicks; });
  f.start();
  f.engine.adSimulator().showInterstitial();
  session->frame(kFrame);
  click(640, 360);
  EXPECT_EQ(clicks, 0);  // the advert is on top

  // Its countdown runs on real frame lengths: 5 s of frames.
  for (int i = 0; i < 5 * 60 + 2; ++i) session->frame(kFrame);
  // The close button sits in the top-right corner.
  click(1280 - 12 - 40, 12 + 20);
  EXPECT_FALSE(session->adverts().showing());
  click(640, 360);
  EXPECT_EQ(clicks, 1);
}

TEST_F(AdvertWindowTest, BannersAreStripsInTheirSlot) {
  f.start();
  session->frame(kFrame);
  const Rgb before = at(640, 710);
  f.engine.adSimulator().showBanner(0);
  session->frame(kFrame);
  const Rgb bottom = at(640, 710), top = at(640, 10);
  EXPECT_GT(bottom.r, 200);
  EXPECT_GT(bottom.g, 150);
  EXPECT_LT(bottom.b, 120);  // the yellow strip
  EXPECT_LT(top.r, 200);
  f.engine.adSimulator().showBanner(2);
  f.engine.adSimulator().hideBanner(0);
  session->frame(kFrame);
  EXPECT_GT(at(640, 10).r, 200);
  EXPECT_EQ(at(640, 710).b, before.b);
}

}  // namespace
}  // namespace cr::testing
