/*
 * Tests the interstitial, rewarded, rewarded interstitial and app open ads from the request to the
 * reload after closing. Calls on the manager put an ad on the network's overlay; the test then
 * watches or closes that overlay and runs a few frames so that the events arrive. Reward requests
 * alternate between the two rewarded kinds, beginning with the rewarded ad, so the number of
 * earlier calls decides which kind appears. Completions and rewards are counted to show that each
 * one runs for the right call and no more than once.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ads/ads_manager.hpp"
#include "platform/base/log.hpp"
#include "platform/device/device.hpp"
#include "tests/ads/ads_world.hpp"

namespace {

using dd::AdFormat;
using dd::LogCapture;
using dd::test::AdsWorld;

constexpr int kFramesPerSecond = 60;

TEST(FullScreenAds, InterstitialBehindTheFakeLoadingScreenThenAppOpen) {
  AdsWorld w;
  w.start();
  LogCapture log;
  int done = 0;
  w.ads->Show_Ad_Inter([&] { ++done; }, false);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(w.loading->active_self());
  EXPECT_TRUE(log.has_line("ShowInt"));
  EXPECT_EQ(w.t->clock().time_scale(), 0.0f);
  // 118 frames stop just short of the 120-frame pause; the 3 frames after the check reach 121 and
  // so pass its end.
  w.t->run_frames(2 * kFramesPerSecond - 2);
  EXPECT_EQ(w.overlay(), "none");  // still the 2 real seconds of the loading screen
  w.t->run_frames(3);
  EXPECT_EQ(w.t->clock().time_scale(), 1.0f);
  EXPECT_EQ(w.overlay(), "interstitial");
  EXPECT_EQ(w.count("Kestro_iAd_WillDisplay_H_Ecpm"), 1);
  w.t->run_for(0.15);
  EXPECT_EQ(done, 1);  // 0.1 s of game time after the show request
  EXPECT_FALSE(w.loading->active_self());
  EXPECT_EQ(w.ads->iAdStatus, AdsStatus::NotLoaded);
  EXPECT_EQ(w.count("Kestro_iAd_Displayed_H_Ecpm"), 1);

  // Counted before the close, so that the reload caused by closing shows up as exactly one more
  // request.
  int loads = w.net.loads_requested(AdFormat::Interstitial);
  ASSERT_TRUE(w.net.close_overlay());
  w.t->run_frames(2);
  EXPECT_EQ(w.count("Kestro_iAd_Closed_H_Ecpm"), 1);
  EXPECT_EQ(w.overlay(), "app_open");  // shown right after the interstitial
  EXPECT_FALSE(w.ads->Interstitial_High_Ecpm->can_show());
  // About 2.5 s after the close no reload has been requested yet; the further second takes the
  // clock past the 3 s delay.
  w.t->run_for(2.5);
  EXPECT_EQ(w.net.loads_requested(AdFormat::Interstitial), loads);
  w.t->run_for(1.0);
  EXPECT_EQ(w.net.loads_requested(AdFormat::Interstitial), loads + 1);  // 3 s after the close
  EXPECT_EQ(done, 1);
}

TEST(FullScreenAds, ShowAdInterRunsTheCompletionAtOnceWhenNoInterstitialCanBeShown) {
  struct Case {
    const char* name;
    const char* settings;
    bool offline;
    bool removed;
  } cases[] = {
      {"no fill", "interstitial.fill=0", false, false},
      {"never initialised", "init=never", false, false},
      {"offline", "", true, false},
      {"ads removed", "", false, true},
  };
  for (const auto& c : cases) {
    AdsWorld w(c.settings);
    w.start();
    // Switched only after start(), when an interstitial could already be loaded, so being offline
    // must block the show by itself.
    if (c.offline) dd::Device::of(*w.t).set_reachability(dd::NetworkReachability::NotReachable);
    if (c.removed) w.remove_ads();
    int done = 0;
    w.ads->Show_Ad_Inter([&] { ++done; }, false);
    EXPECT_EQ(done, 1) << c.name;
    EXPECT_FALSE(w.loading->active_self()) << c.name;
    w.ads->Show_Ad_Inter(nullptr, false);  // no completion: nothing at all
    // With nothing to show, the completion runs even for a fake opening, although a fake opening
    // that does reach the loading screen never runs it.
    w.ads->Show_Ad_Inter([&] { ++done; }, true);
    EXPECT_EQ(done, 2) << c.name;
    w.t->run_for(3.0);
    EXPECT_EQ(w.overlay(), "none") << c.name;
    EXPECT_EQ(w.t->clock().time_scale(), 1.0f) << c.name;
  }
}

TEST(FullScreenAds, RewardAlternatesAndPaysOncePerAd) {
  AdsWorld w;
  w.start();
  int first = 0, second = 0;
  w.ads->Show_Ad_Reward([&] { ++first; });  // 1st call: a rewarded ad
  w.t->run_frame();
  EXPECT_EQ(w.overlay(), "rewarded");
  EXPECT_EQ(w.ads->rAdStatus, AdsStatus::NotLoaded);
  ASSERT_TRUE(w.net.watch_overlay());
  w.t->run_frames(3);
  EXPECT_EQ(first, 1);
  // By now the member may be empty or hold a new ad that is still loading; neither can be shown.
  EXPECT_FALSE(w.ads->rewardBasedVideo && w.ads->rewardBasedVideo->can_show());
  EXPECT_EQ(w.ads->rAdStatus, AdsStatus::Loading);  // the next one is asked for at once

  w.ads->Show_Ad_Reward([&] { ++second; });  // 2nd call: a rewarded interstitial
  w.t->run_frame();
  EXPECT_EQ(w.overlay(), "rewarded_interstitial");
  EXPECT_EQ(w.count("Kestro_riAd_Displayed_H_Ecpm"), 1);
  // The two kinds differ here: a rewarded interstitial pays when it closes, while a rewarded ad
  // closed early, as in the third call, pays nothing.
  ASSERT_TRUE(w.net.close_overlay());  // closed before any reward: it still pays
  w.t->run_frames(3);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(w.ads->riAdStatus, AdsStatus::Loading);
  EXPECT_FALSE(w.ads->rewardedInterstitialHighECPMLoaded);
  // Gives the rewarded ad requested after the first call time to load before its turn comes round
  // again.
  w.t->run_for(1.0);

  w.ads->Show_Ad_Reward([&] { ++first; });  // 3rd: rewarded again, closed early: no reward
  w.t->run_frame();
  EXPECT_EQ(w.overlay(), "rewarded");
  w.net.close_overlay();
  w.t->run_frames(3);
  EXPECT_EQ(first, 1);
}

// Each reward belongs to the call that put its ad up. Steps: S<n> asks for a reward that records n,
// W watches the ad on screen to its end, C closes it early, T waits for the reloads.
TEST(FullScreenAds, EveryRewardGoesToItsOwnAd) {
  // In the first case, S0 shows a rewarded ad and W pays 0. S1 puts up a rewarded interstitial,
  // and S2 finds the next rewarded ad still loading because of the 5 s latency. C then closes the
  // ad of S1, so paid is 0, 1 and the reward of S2 is never given.
  struct Case {
    const char* name;
    const char* settings;
    const char* steps;
    std::vector<int> paid;
  } cases[] = {
      {"a call with no ad ready keeps the reward of the ad on screen",
       "rewarded.latency=5",
       "T S0 W S1 S2 C",
       {0, 1}},
      {"a call over an ad on screen keeps that ad's reward", "", "S0 W T S1 S2 C", {0, 1}},
      {"a rewarded ad asked for over another ad pays its own reward", "", "S0 S1 W", {0}},
      {"an ad closed early owes nothing later", "rewarded_interstitial.fill=0", "S0 C T S1 S2 W", {2}},
      {"each ad pays once", "", "S0 W W T S1 C C", {0, 1}},
  };
  for (const auto& c : cases) {
    AdsWorld w(c.settings);
    w.start();
    std::vector<int> paid;
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
      if (step[0] == 'S') {
        int n = std::stoi(step.substr(1));
        // n is captured by value because the reward can run in a later step, when this variable no
        // longer exists.
        w.ads->Show_Ad_Reward([&paid, n] { paid.push_back(n); });
        w.t->run_frame();
      } else if (step == "W") {
        w.net.watch_overlay();
        w.t->run_frames(3);
      } else if (step == "C") {
        w.net.close_overlay();
        w.t->run_frames(3);
      } else if (step == "T") {
        // Longer than the 5 s latency used in the first case, so a reload requested earlier has
        // arrived by the end.
        w.t->run_for(6.0);
      }
    }
    // Comparing the whole vector checks the order of the rewards as well as their number.
    EXPECT_EQ(paid, c.paid) << c.name;
  }
}

TEST(FullScreenAds, RewardKindWithoutAnAdShowsNothingAndDoesNotFallBack) {
  AdsWorld w("rewarded.fill=0");
  w.start();
  int paid = 0;
  w.ads->Show_Ad_Reward([&] { ++paid; });
  w.t->run_frame();
  EXPECT_EQ(w.overlay(), "none");
  // The failed first call still used up its turn, so this one moves on to the rewarded
  // interstitial.
  w.ads->Show_Ad_Reward([&] { ++paid; });
  w.t->run_frame();
  EXPECT_EQ(w.overlay(), "rewarded_interstitial");
  w.net.watch_overlay();
  w.t->run_frames(3);
  EXPECT_EQ(paid, 1);
}

TEST(FullScreenAds, WithAdsRemovedOnlyTheRewardedKindsLoadAndShow) {
  AdsWorld w("", {}, [](dd::Engine& e) { dd::PreferenceStore::of(e).set_text("RemoveAds", "true"); });
  w.start();
  EXPECT_EQ(w.net.loads_requested(AdFormat::Interstitial), 0);
  EXPECT_EQ(w.net.loads_requested(AdFormat::AppOpen), 0);
  EXPECT_EQ(w.net.loads_requested(AdFormat::Banner), 0);
  EXPECT_FALSE(w.ads->SmallBanner_L_Medium_Ecpm);
  EXPECT_EQ(w.ads->rAdStatus, AdsStatus::Loaded);
  EXPECT_TRUE(w.ads->rewardedInterstitialHighECPMLoaded);
  int paid = 0;
  w.ads->Show_Ad_Reward([&] { ++paid; });
  w.t->run_frame();
  w.net.watch_overlay();
  w.t->run_frames(3);
  EXPECT_EQ(paid, 1);
  // Coming back to the foreground would normally bring up an app open ad, but not with ads
  // removed.
  w.t->set_foreground(false);
  w.t->set_foreground(true);
  w.t->run_frames(3);
  EXPECT_EQ(w.overlay(), "none");
}

TEST(FullScreenAds, AppOpenOnForegroundButNotOverItself) {
  AdsWorld w;
  w.start();
  w.t->set_foreground(false);
  w.t->run_frame();
  EXPECT_EQ(w.overlay(), "none");
  w.t->set_foreground(true);
  w.t->run_frames(2);
  EXPECT_EQ(w.overlay(), "app_open");
  // A second return while the app open ad is up must not start another, hence the count of 1
  // below.
  w.t->set_foreground(false);
  w.t->set_foreground(true);
  w.t->run_frames(2);
  EXPECT_EQ(w.net.ads_shown(AdFormat::AppOpen), 1);
  LogCapture log;
  w.net.close_overlay();
  w.t->run_frames(2);
  EXPECT_TRUE(log.has_line("Closed app open ad"));
  int loads = w.net.loads_requested(AdFormat::AppOpen);
  w.t->run_for(2.1);
  EXPECT_EQ(w.net.loads_requested(AdFormat::AppOpen), loads + 1);
}

TEST(FullScreenAds, UnusualEventOrdersPayNoRewardTwice) {
  AdsWorld w;
  w.start();
  int paid = 0;
  // The test keeps its own shared handle so that it can raise events by hand on this ad even after
  // the manager has moved on to another.
  auto ri = w.ads->rewardedInterstitialAd;
  ASSERT_TRUE(ri);
  ri->on_closed.invoke();  // closed without ever being shown: nothing
  EXPECT_EQ(paid, 0);
  EXPECT_TRUE(w.ads->rewardedInterstitialHighECPMLoaded);

  w.ads->Show_Ad_Reward([&] { ++paid; });  // rewarded: reward reported twice, and after the close
  w.t->run_frame();
  auto rv = w.ads->rewardBasedVideo;
  w.net.watch_overlay();
  w.t->run_frames(3);
  EXPECT_EQ(paid, 1);
  rv->on_closed.invoke();
  // One request comes from the start and one from the reload after the first close; a third would
  // mean the repeated close was handled again.
  EXPECT_EQ(w.count("Kestro_rAd_LoadRequest_H_Ecpm"), 2);  // the second close changes nothing

  w.ads->Show_Ad_Reward([&] { ++paid; });  // rewarded interstitial closed twice
  w.t->run_frame();
  w.net.close_overlay();
  w.t->run_frames(3);
  ri->on_closed.invoke();
  // One payment comes from each kind of ad, and the extra close adds none.
  EXPECT_EQ(paid, 2);
}

TEST(FullScreenAds, RewardForADestroyedTargetDoesNothing) {
  AdsWorld w;
  w.start();
  dd::SceneObject* shovel = w.t->active_scene()->create("Shovel");
  auto* target = shovel->add_component<AdTimer>();  // any component stands in for the caller
  int paid = 0;
  // The action is tied to the component, so once its object is destroyed the reward is dropped
  // instead of reaching a dead caller.
  w.ads->Show_Ad_Reward(AdAction(target, [&] { ++paid; }));
  w.t->run_frame();
  ASSERT_EQ(w.overlay(), "rewarded");
  shovel->destroy();
  // Lets the destruction take effect before the reward is earned.
  w.t->run_frame();
  w.net.watch_overlay();
  w.t->run_frames(3);
  EXPECT_EQ(paid, 0);
}

TEST(FullScreenAds, LoadsThatOutliveTheSceneAreStillHandled) {
  AdsWorld w("latency=4");
  w.t->run_for(2.0);  // started, loads on their way
  // Replaces the scene at 2 s, while loads with a latency of 4 s are pending. The manager is still
  // read afterwards, so the test also relies on it outliving the scene that created it.
  w.t.load("Other", [](dd::Scene& s) { s.create("Nothing"); });
  w.t->run_for(5.0);
  EXPECT_EQ(w.ads->iAdStatus, AdsStatus::Loaded);
  EXPECT_EQ(w.ads->rAdStatus, AdsStatus::Loaded);
}

}  // namespace
