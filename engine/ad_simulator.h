#pragma once
// A stand-in for the advertising service.

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "platform/ads.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace cr {

class Log;

/// Simulates the advertising service for headless runs, tests and the desktop window: adverts are
/// "ready" or not at the flip of a switch, a rewarded advert is watched to its end by earn(), and every
/// request is counted so tests can check what a script asked for.
///
/// Paced (setPacing, the player's window): each kind of advert is also loaded or loading, as an
/// advertising network serves them. Both start loaded; showing one uses it up and starts loading the
/// next, which is ready after the pacing's load time of real seconds fed by advance(). A request while
/// none is loaded shows nothing, as one while not ready. Unpaced (the default) an advert is always
/// loaded and advance() does nothing.
///
/// Reward callbacks run only in dispatch(), which the engine calls between frames on the main thread,
/// and only while their owner component still exists.
class AdSimulator final : public AdService {
 public:
  enum class Showing { None, Interstitial, Rewarded };
  struct BannerRequest {
    bool show;  // false: a hideBanner call
    int slot;
    friend bool operator==(const BannerRequest&, const BannerRequest&) = default;
  };

  /// Load times of a paced simulator, in real (unscaled) seconds.
  struct Pacing {
    double interstitialLoadSeconds = 60;
    double rewardedLoadSeconds = 15;
  };

  /// `log` (optional) receives one error line for each reward callback that throws.
  explicit AdSimulator(Log* log = nullptr) : log_(log) {}

  void showBanner(int slot) override;
  void hideBanner(int slot) override;
  void showInterstitial() override;
  void showRewardedInterstitial(Component& owner, std::function<void()> onReward) override;

  /// Whether both kinds of advert are ready to show; showing one does not use it up. Starts ready.
  void setReady(bool ready) { ready_ = ready; }
  bool ready() const { return ready_; }
  /// Paces the adverts from now on with both kinds loaded; nullopt returns to unpaced.
  void setPacing(std::optional<Pacing> pacing);
  const std::optional<Pacing>& pacing() const { return pacing_; }
  /// Loading progresses by `unscaledSeconds` of real time (paced only).
  void advance(double unscaledSeconds);
  /// Seconds until the next advert of `kind` (Interstitial or Rewarded) is loaded; 0 when it is.
  double loadRemaining(Showing kind) const;
  /// When on (the default), an interstitial closes by itself at the next dispatch(). Rewarded adverts
  /// never close by themselves.
  void setAutoClose(bool on) { autoClose_ = on; }
  bool autoClose() const { return autoClose_; }

  /// The player watches the showing rewarded advert to its end: it closes and its reward runs at the
  /// next dispatch(). Returns false, doing nothing, when no rewarded advert is showing.
  bool earn();
  /// Closes whatever is showing; a rewarded advert closed before earn() pays nothing.
  void close();
  /// Engine side, between frames: closes an auto-closing interstitial, then runs the rewards earned
  /// before this call, in order, skipping those whose owner is gone. Rewards earned by a callback run
  /// at the next dispatch().
  void dispatch();
  Showing showing() const { return showing_; }

  // Counts since construction or the last resetCounts().
  int interstitialRequests() const { return interstitialRequests_; }
  int rewardedRequests() const { return rewardedRequests_; }
  int interstitialsShown() const { return interstitialsShown_; }
  int rewardedShown() const { return rewardedShown_; }
  /// Requests made while no advert was ready or loaded; each starts a load, or finds one under way.
  int loadsStarted() const { return loadsStarted_; }
  /// Reward callbacks run by dispatch().
  int rewardsPaid() const { return rewardsPaid_; }
  /// Zeroes the counts and clears the banner request list. What is showing, readiness, banner state and
  /// earned rewards are left as they are.
  void resetCounts();

  bool bannerShown(int slot) const { return bannersShown_.count(slot) != 0; }
  /// Every showBanner/hideBanner call, in order.
  const std::vector<BannerRequest>& bannerRequests() const { return bannerRequests_; }

 private:
  struct Reward {
    Ref<Component> owner;
    std::function<void()> onReward;
  };

  Log* log_;
  bool ready_ = true;
  bool autoClose_ = true;
  std::optional<Pacing> pacing_;
  double interstitialLoading_ = 0;  // seconds left to load the next, when paced
  double rewardedLoading_ = 0;
  Showing showing_ = Showing::None;
  std::optional<Reward> showingReward_;  // the rewarded advert on screen, not yet earned
  std::vector<Reward> earned_;           // waiting for the next dispatch()
  std::set<int> bannersShown_;
  std::vector<BannerRequest> bannerRequests_;

  int interstitialRequests_ = 0;
  int rewardedRequests_ = 0;
  int interstitialsShown_ = 0;
  int rewardedShown_ = 0;
  int loadsStarted_ = 0;
  int rewardsPaid_ = 0;
};

}  // namespace cr
