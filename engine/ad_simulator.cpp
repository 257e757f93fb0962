// The advertising stand-in: counts requests, shows one advert at a time, pays earned rewards between
// frames.

#include "engine/ad_simulator.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/log.h"

namespace cr {

void AdSimulator::showBanner(int slot) {
  bannerRequests_.push_back({true, slot});
  bannersShown_.insert(slot);
}

void AdSimulator::hideBanner(int slot) {
  bannerRequests_.push_back({false, slot});
  bannersShown_.erase(slot);
}

void AdSimulator::setPacing(std::optional<Pacing> pacing) {
  pacing_ = pacing;
  interstitialLoading_ = rewardedLoading_ = 0;
}

void AdSimulator::advance(double unscaledSeconds) {
  if (!pacing_ || !(unscaledSeconds > 0)) return;
  interstitialLoading_ = std::max(0.0, interstitialLoading_ - unscaledSeconds);
  rewardedLoading_ = std::max(0.0, rewardedLoading_ - unscaledSeconds);
}

double AdSimulator::loadRemaining(Showing kind) const {
  if (!pacing_) return 0;
  return kind == Showing::Rewarded       ? rewardedLoading_
         : kind == Showing::Interstitial ? interstitialLoading_
                                         : 0;
}

void AdSimulator::showInterstitial() {
  ++interstitialRequests_;
  if (!ready_ || interstitialLoading_ > 0) {
    ++loadsStarted_;
    return;
  }
  ++interstitialsShown_;
  if (pacing_) interstitialLoading_ = std::max(0.0, pacing_->interstitialLoadSeconds);
  // One advert at a time: a rewarded advert this one replaces is closed unpaid.
  showingReward_.reset();
  showing_ = Showing::Interstitial;
}

void AdSimulator::showRewardedInterstitial(Component& owner, std::function<void()> onReward) {
  ++rewardedRequests_;
  if (!ready_ || rewardedLoading_ > 0) {
    ++loadsStarted_;
    return;
  }
  ++rewardedShown_;
  if (pacing_) rewardedLoading_ = std::max(0.0, pacing_->rewardedLoadSeconds);
  showingReward_ = Reward{Ref<Component>(owner), std::move(onReward)};
  showing_ = Showing::Rewarded;
}

bool AdSimulator::earn() {
  if (showing_ != Showing::Rewarded || !showingReward_) return false;
  earned_.push_back(std::move(*showingReward_));
  showingReward_.reset();
  showing_ = Showing::None;
  return true;
}

void AdSimulator::close() {
  showingReward_.reset();
  showing_ = Showing::None;
}

void AdSimulator::dispatch() {
  if (autoClose_ && showing_ == Showing::Interstitial) showing_ = Showing::None;

  // Take this batch first: rewards a callback earns belong to the next dispatch.
  std::vector<Reward> batch = std::exchange(earned_, {});
  for (Reward& reward : batch) {
    // Checked just before each callback, since an earlier callback may have destroyed this owner.
    Component* owner = reward.owner.get();
    if (!owner || !reward.onReward) continue;
    ++rewardsPaid_;
    // The class name stays valid even if the callback destroys its owner.
    const std::string_view type = owner->typeName();
    try {
      reward.onReward();
    } catch (const std::exception& e) {  // a MissingReference included
      if (log_) log_->error("reward callback of " + std::string(type) + " failed: " + e.what());
    }
  }
}

void AdSimulator::resetCounts() {
  interstitialRequests_ = rewardedRequests_ = interstitialsShown_ = rewardedShown_ = 0;
  loadsStarted_ = rewardsPaid_ = 0;
  bannerRequests_.clear();
}

}  // namespace cr
