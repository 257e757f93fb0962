/*
 * Drives the advert simulator through its whole cycle and checks what is showing, which reward
 * callbacks ran and what the counters read. A reward takes three steps: showRewardedInterstitial()
 * shows the advert with its callback, earn() ends the advert and queues the callback, and
 * dispatch() runs what is queued. The fixture's callbacks append numbers to one vector, so a
 * single comparison covers both which rewards ran and their order. Further tests cover readiness,
 * load times counted down by advance(), banners and resetting the counts.
 */
#include "engine/ad_simulator.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/declare.h"
#include "platform/log.h"
#include "tests/support/fixture.h"

namespace {

using cr::AdSimulator;
using cr::LogLevel;
using Showing = cr::AdSimulator::Showing;

/// The component a reward belongs to.
class Owner final : public cr::Component {
  CR_COMPONENT(Owner)
 public:
  static void describe(cr::Declaration<Owner>&) {}
};

struct QuietLog : cr::Log {
  QuietLog() { setEcho(false); }
};

class AdSim : public ::testing::Test {
 protected:
  /// A callback that appends `n` to `ran`.
  std::function<void()> note(int n) {
    // The number is copied but the vector is reached through the fixture, so the callback must not
    // run after the fixture is gone.
    return [this, n] { ran.push_back(n); };
  }
  /// Shows a rewarded advert for `who` and watches it to its end.
  void watch(Owner& who, std::function<void()> onReward) {
    ads.showRewardedInterstitial(who, std::move(onReward));
    // This only queues the reward: the test must still call dispatch() to run it. A failed ASSERT
    // here leaves the helper, not the test that called it.
    ASSERT_TRUE(ads.earn());
  }

  // Declaration order matters: owner is created through fixture, and ads is given the address of
  // log, so each must be built after what it uses.
  cr::testing::ScriptFixture fixture;
  Owner& owner = fixture.add<Owner>("Owner");
  QuietLog log;
  AdSimulator ads{&log};
  std::vector<int> ran;
};

TEST_F(AdSim, NotReadyShowsNothingAndStartsALoad) {
  ads.setReady(false);
  ads.showRewardedInterstitial(owner, note(1));
  EXPECT_EQ(ads.showing(), Showing::None);
  EXPECT_FALSE(ads.earn());
  ads.showInterstitial();
  EXPECT_EQ(ads.showing(), Showing::None);

  EXPECT_EQ(ads.rewardedRequests(), 1);
  EXPECT_EQ(ads.interstitialRequests(), 1);
  EXPECT_EQ(ads.rewardedShown(), 0);
  EXPECT_EQ(ads.interstitialsShown(), 0);
  // One refused request of each kind, so two loads; a refused request counts as requested but not
  // as shown.
  EXPECT_EQ(ads.loadsStarted(), 2);

  ads.setReady(true);  // the dropped callback stays dropped
  EXPECT_FALSE(ads.earn());
  ads.dispatch();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(ads.rewardsPaid(), 0);
}

TEST_F(AdSim, RewardRunsOnceAfterEarnAtTheNextDispatch) {
  ads.showRewardedInterstitial(owner, note(1));
  EXPECT_EQ(ads.showing(), Showing::Rewarded);
  EXPECT_EQ(ads.rewardedShown(), 1);
  ads.dispatch();
  EXPECT_TRUE(ran.empty()) << "not earned yet";
  EXPECT_EQ(ads.showing(), Showing::Rewarded) << "rewarded adverts never close by themselves";

  EXPECT_TRUE(ads.earn());
  EXPECT_EQ(ads.showing(), Showing::None);
  EXPECT_TRUE(ran.empty()) << "rewards run between frames, not inside earn()";
  ads.dispatch();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_EQ(ads.rewardsPaid(), 1);

  // The reward was taken off the queue when it ran and no advert is up, so neither another
  // dispatch nor another earn() can pay it twice.
  ads.dispatch();
  EXPECT_FALSE(ads.earn());
  ads.dispatch();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_EQ(ads.rewardsPaid(), 1);
}

TEST_F(AdSim, AdvertClosedBeforeItsEndPaysNothing) {
  ads.showRewardedInterstitial(owner, note(1));
  ads.close();
  EXPECT_EQ(ads.showing(), Showing::None);
  EXPECT_FALSE(ads.earn());
  ads.dispatch();

  // Replaced by another rewarded advert, or by an interstitial, counts as closed too.
  ads.showRewardedInterstitial(owner, note(2));
  ads.showRewardedInterstitial(owner, note(3));
  EXPECT_TRUE(ads.earn());
  ads.showRewardedInterstitial(owner, note(4));
  ads.showInterstitial();
  EXPECT_FALSE(ads.earn());
  ads.dispatch();

  // Of four rewarded adverts, 1 was closed, 2 was replaced by 3, and 4 was replaced by the
  // interstitial. Only 3 was showing when earn() was called, so it alone pays, though all four
  // count as shown.
  EXPECT_EQ(ran, std::vector<int>{3});
  EXPECT_EQ(ads.rewardedShown(), 4);
  EXPECT_EQ(ads.rewardsPaid(), 1);
}

TEST_F(AdSim, EarnWithoutARewardedAdvertShowingDoesNothing) {
  EXPECT_FALSE(ads.earn());
  ads.showInterstitial();
  EXPECT_FALSE(ads.earn());
  // The failed earn() must also leave the interstitial up, not close it as it would a rewarded
  // advert.
  EXPECT_EQ(ads.showing(), Showing::Interstitial);
}

TEST_F(AdSim, RewardsRunInTheOrderEarned) {
  watch(owner, note(1));
  watch(owner, note(2));
  watch(owner, note(3));
  ads.dispatch();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// Whether an owner still exists is judged when its reward's turn comes, not once at the start of
// the dispatch. One owner here is destroyed before the dispatch, the other by the callback that
// runs just ahead of its own reward.
TEST_F(AdSim, RewardOfADestroyedOwnerIsDropped) {
  Owner& other = fixture.add<Owner>("Other");
  Owner& third = fixture.add<Owner>("Third");
  watch(other, note(1));
  watch(owner, [&] {
    ran.push_back(2);
    fixture.scene().destroy(third.gameObject());  // before start: destroyed at once
  });
  watch(third, note(3));
  fixture.scene().destroy(other.gameObject());

  ads.dispatch();
  EXPECT_EQ(ran, std::vector<int>{2});
  // Three rewards were earned, but a dropped one does not count as paid.
  EXPECT_EQ(ads.rewardsPaid(), 1);
  EXPECT_TRUE(log.lines().empty()) << "dropped silently";
}

// Because a new reward waits, a callback that earns another each time cannot keep one dispatch
// running without end. The queue must also bear being added to while it is being run.
TEST_F(AdSim, RewardEarnedInsideACallbackWaitsForTheNextDispatch) {
  watch(owner, [&] {
    ran.push_back(1);
    ads.showRewardedInterstitial(owner, note(2));
    ads.earn();
  });
  ads.dispatch();
  EXPECT_EQ(ran, std::vector<int>{1});
  ads.dispatch();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(ads.rewardsPaid(), 2);
}

TEST_F(AdSim, ThrowingCallbackLogsOneErrorAndTheRestStillRun) {
  watch(owner, [] { throw cr::MissingReference("Owner.target"); });
  watch(owner, [] { throw std::runtime_error("boom"); });
  watch(owner, note(3));
  ads.dispatch();
  EXPECT_EQ(ran, std::vector<int>{3});
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.count(LogLevel::Error, "Owner.target"), 1u);
  EXPECT_EQ(log.count(LogLevel::Error, "boom"), 1u);
  // A callback that throws still counts as paid: it was run, and it is not tried again.
  EXPECT_EQ(ads.rewardsPaid(), 3);
}

TEST_F(AdSim, InterstitialClosesByItselfAtTheNextDispatchWhenAutoClosing) {
  EXPECT_TRUE(ads.autoClose());
  ads.showInterstitial();
  EXPECT_EQ(ads.showing(), Showing::Interstitial);
  ads.dispatch();
  EXPECT_EQ(ads.showing(), Showing::None);

  // One shown by a reward callback closes at the dispatch after.
  watch(owner, [&] { ads.showInterstitial(); });
  // The reward runs inside this dispatch and opens the interstitial, so the dispatch must not
  // close an advert that its own callbacks have just shown.
  ads.dispatch();
  EXPECT_EQ(ads.showing(), Showing::Interstitial);
  ads.dispatch();
  EXPECT_EQ(ads.showing(), Showing::None);

  ads.setAutoClose(false);
  ads.showInterstitial();
  ads.dispatch();
  ads.dispatch();
  EXPECT_EQ(ads.showing(), Showing::Interstitial);
  ads.close();
  EXPECT_EQ(ads.showing(), Showing::None);
  // One shown directly, one by the callback and one with auto-closing off.
  EXPECT_EQ(ads.interstitialsShown(), 3);
}

// Without pacing, showing an advert does not use it up, so no load starts until readiness is
// switched off.
TEST_F(AdSim, ReadinessLastsUntilChanged) {
  for (int i = 0; i < 3; ++i) {
    ads.showInterstitial();
    ads.close();
    ads.showRewardedInterstitial(owner, note(i));
    ads.close();
  }
  EXPECT_EQ(ads.interstitialsShown(), 3);
  EXPECT_EQ(ads.rewardedShown(), 3);
  EXPECT_EQ(ads.loadsStarted(), 0);

  ads.setReady(false);
  for (int i = 0; i < 3; ++i) {
    ads.showInterstitial();
    ads.showRewardedInterstitial(owner, note(i));
  }
  EXPECT_EQ(ads.interstitialsShown(), 3);
  EXPECT_EQ(ads.rewardedShown(), 3);
  // Three rounds of two refused requests start six loads. Requests reach six for each kind, three
  // shown and three refused, while the shown counts stay at three.
  EXPECT_EQ(ads.loadsStarted(), 6);
  EXPECT_EQ(ads.interstitialRequests(), 6);
  EXPECT_EQ(ads.rewardedRequests(), 6);
}

TEST_F(AdSim, BannersFollowTheirLastRequest) {
  ads.showBanner(0);
  ads.showBanner(2);
  ads.hideBanner(0);
  ads.hideBanner(1);  // never shown: recorded, changes nothing
  ads.showBanner(2);
  EXPECT_FALSE(ads.bannerShown(0));
  EXPECT_FALSE(ads.bannerShown(1));
  EXPECT_TRUE(ads.bannerShown(2));
  // The list keeps each call in order, including the repeated show of 2 and the hide of 1, so it
  // records requests and not changes of state.
  const std::vector<AdSimulator::BannerRequest> expected = {
      {true, 0}, {true, 2}, {false, 0}, {false, 1}, {true, 2}};
  EXPECT_EQ(ads.bannerRequests(), expected);
}

TEST_F(AdSim, ResetCountsKeepsWhatIsShowingAndEarned) {
  ads.showBanner(0);
  // Earned before the interstitial opens, so the reward is already queued; an unearned one would
  // be lost when its advert was replaced.
  watch(owner, note(1));
  ads.showInterstitial();
  ads.setReady(false);
  // Refused because not ready: it starts a load, giving that counter something to reset, and
  // leaves the interstitial already showing in place.
  ads.showInterstitial();
  ads.resetCounts();

  EXPECT_EQ(ads.interstitialRequests() + ads.rewardedRequests() + ads.interstitialsShown() +
                ads.rewardedShown() + ads.loadsStarted() + ads.rewardsPaid(),
            0);
  EXPECT_TRUE(ads.bannerRequests().empty());
  EXPECT_TRUE(ads.bannerShown(0));
  EXPECT_EQ(ads.showing(), Showing::Interstitial);
  EXPECT_FALSE(ads.ready());

  ads.dispatch();
  EXPECT_EQ(ran, std::vector<int>{1});
  // Counted from zero again: the reward was earned before the reset but is paid after it.
  EXPECT_EQ(ads.rewardsPaid(), 1);
}

// Paced as a network serves adverts: showing one uses it up, and the next of its kind is loaded only
// after the load time has passed in real seconds.
TEST_F(AdSim, PacedAdvertsShowNothingUntilTheNextOfTheirKindHasLoaded) {
  // 60 seconds to load an interstitial, 15 to load a rewarded advert.
  ads.setPacing(AdSimulator::Pacing{60, 15});
  ads.showInterstitial();
  ASSERT_EQ(ads.showing(), Showing::Interstitial);
  ads.close();
  EXPECT_DOUBLE_EQ(ads.loadRemaining(Showing::Interstitial), 60);
  EXPECT_EQ(ads.loadRemaining(Showing::Rewarded), 0) << "the kinds load apart";

  ads.advance(59.9);
  ads.showInterstitial();
  EXPECT_EQ(ads.showing(), Showing::None);
  EXPECT_EQ(ads.interstitialsShown(), 1);
  // The one load began when the advert was shown. Unlike a request made while not ready, one made
  // during a running load starts no other.
  EXPECT_EQ(ads.loadsStarted(), 1);
  EXPECT_NEAR(ads.loadRemaining(Showing::Interstitial), 0.1, 1e-9) << "a request does not restart the load";

  ads.showRewardedInterstitial(owner, note(1));  // still loaded: it shows
  ASSERT_TRUE(ads.earn());
  ads.dispatch();
  EXPECT_EQ(ran, std::vector<int>{1});

  // 0.1 s of the load was left, so 0.2 s more completes it.
  ads.advance(0.2);
  ads.showInterstitial();
  EXPECT_EQ(ads.showing(), Showing::Interstitial);
  EXPECT_EQ(ads.interstitialsShown(), 2);
  ads.close();

  // The rewarded advert watched 0.2 s ago: the next is offered only 15 s after it showed.
  ads.advance(14.7);
  // 0.2 + 14.7 = 14.9 s since the rewarded advert showed, 0.1 s short of its 15. The next 0.2 s
  // makes 15.1 and the request after it succeeds.
  ads.showRewardedInterstitial(owner, note(2));
  EXPECT_EQ(ads.showing(), Showing::None);
  EXPECT_FALSE(ads.earn());
  ads.dispatch();
  EXPECT_EQ(ran, std::vector<int>{1});
  ads.advance(0.2);
  ads.showRewardedInterstitial(owner, note(3));
  ASSERT_TRUE(ads.earn());
  ads.dispatch();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(ads.rewardedRequests(), 3);
  EXPECT_EQ(ads.rewardedShown(), 2);
}

TEST_F(AdSim, UnpacedAdvertsAreAlwaysLoadedAndReadinessStillRulesPacedOnes) {
  for (int i = 0; i < 3; ++i) ads.showInterstitial();
  EXPECT_EQ(ads.interstitialsShown(), 3);
  ads.advance(100);
  EXPECT_EQ(ads.loadRemaining(Showing::Interstitial), 0);

  ads.setPacing(AdSimulator::Pacing{});  // both start loaded
  ads.setReady(false);
  ads.showInterstitial();
  EXPECT_EQ(ads.interstitialsShown(), 3) << "loaded but not ready";
  // The next request shows at once, so the one refused for readiness did not use up the loaded
  // advert.
  ads.setReady(true);
  ads.showInterstitial();
  EXPECT_EQ(ads.interstitialsShown(), 4);
  EXPECT_GT(ads.loadRemaining(Showing::Interstitial), 0);
  ads.advance(-5);  // no time runs backwards
  // The full load time is still left: a negative step neither lengthens nor shortens the wait.
  EXPECT_DOUBLE_EQ(ads.loadRemaining(Showing::Interstitial), AdSimulator::Pacing{}.interstitialLoadSeconds);

  // Removing the pacing in the middle of a load drops the wait that was left.
  ads.setPacing(std::nullopt);  // back to unpaced: loaded at once
  ads.showInterstitial();
  EXPECT_EQ(ads.interstitialsShown(), 5);
}

}  // namespace
