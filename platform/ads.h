#pragma once
// The advertising service: one instance, made before the first scene, that outlives every scene.
//
// Index: AdService (banners, interstitials, rewarded adverts)

#include <functional>

namespace cr {

class Component;

class AdService {
 public:
  virtual ~AdService() = default;
  /// Shows the banner of a slot (0 or 2; slots are the service's own configuration).
  virtual void showBanner(int slot) = 0;
  virtual void hideBanner(int slot) = 0;
  /// Fire and forget: the caller carries on at once. With no advert ready nothing shows and the
  /// service starts loading one.
  virtual void showInterstitial() = 0;
  /// Shows a rewarded advert. `onReward` is deferred: it runs on the main thread at the start of a later
  /// frame (before that frame's physics and updates), only once the player has earned the reward, and
  /// only while `owner` still exists. With no advert ready nothing shows, the callback never runs, and
  /// the service starts loading one.
  virtual void showRewardedInterstitial(Component& owner, std::function<void()> onReward) = 0;
};

}  // namespace cr
