#pragma once
// The simulated adverts as the player meets them in the window.
//
// An interstitial covers the whole window with a countdown; its close button works once the countdown
// is over. A rewarded advert counts down too: watched to its end it pays its reward (AdSimulator::earn,
// paid at the next frame), while pressing close before the end closes it unpaid. Banners are strips in
// their slot: slot 0 along the bottom of the window, slot 2 along the top; they take no input.
// Countdowns run on real (unscaled) time, so a paused game (time scale 0) still shows adverts to
// their end.

#include <vector>

#include "app/window/screen_rect.h"
#include "engine/ad_simulator.h"

namespace cr {

class AdvertOverlay {
 public:
  static constexpr double kInterstitialSeconds = 5;  // before the close button works
  static constexpr double kRewardedSeconds = 5;      // to watch for the reward

  /// Takes over closing from the simulator: interstitials stay up until the player closes them.
  explicit AdvertOverlay(AdSimulator& ads);

  /// Follows what the simulator shows and counts down by `unscaledSeconds`, which also advance the
  /// loading of a paced simulator; a rewarded advert that reaches the end of its countdown is earned.
  void tick(double unscaledSeconds);
  /// The player presses close: closes an interstitial whose countdown is over, or a rewarded advert at
  /// any time (unpaid). Returns whether anything closed.
  bool pressClose();

  bool showing() const { return ads_.showing() != AdSimulator::Showing::None; }
  bool closable() const;
  /// Seconds left on the countdown of the advert on screen; 0 when none.
  double remaining() const { return showing() ? remaining_ : 0; }

  /// The strips the shown banners take in a window of `width` x `height` pixels (slot 0 along the
  /// bottom, slot 2 along the top); the interface keeps clear of them.
  std::vector<ScreenRect> bannerStrips(float width, float height) const;
  /// A banner strip's height in a window `height` pixels high.
  static float stripHeight(float height) { return height * 0.075f > 24 ? height * 0.075f : 24; }
  /// Where the close button of a full-screen advert is drawn in a window of `width` x `height` pixels:
  /// top-left corner and size.
  struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
  };
  static Rect closeButton(float width, float height);
  /// Where the banner of `slot` (0 or 2) is drawn in a window of `width` x `height` pixels, shown or not.
  static Rect bannerStrip(int slot, float width, float height);
  bool bannerShown(int slot) const { return ads_.bannerShown(slot); }

  /// Draws banners and the advert on screen with Dear ImGui, for a window of `width` x `height` pixels.
  /// A click on the close button calls pressClose().
  void draw(float width, float height);

 private:
  AdSimulator& ads_;
  AdSimulator::Showing seen_ = AdSimulator::Showing::None;
  int seenShown_ = -1;  // interstitialsShown + rewardedShown when the advert on screen appeared
  double remaining_ = 0;
};

}  // namespace cr
