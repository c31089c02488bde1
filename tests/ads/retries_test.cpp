/*
 * Measures when failed ad loads are requested again, and checks that missing ads never block the
 * game. The timing tests set the fill rate to 0, advance the clock to just before and just after
 * each expected retry, and compare the network's request counts. The delay doubles from 3 s up to
 * a limit of 120 s and retries stop once a load succeeds. The other tests start without internet,
 * or run whole rounds of ad calls against a network that fails in different ways.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/ads_manager.hpp"
#include "platform/device/device.hpp"
#include "tests/ads/ads_world.hpp"

namespace {

using dd::AdFormat;
using dd::test::AdsWorld;

// Game seconds from the first failure at which each kind is asked for again: 3, 6, 12, ... up to 120.
TEST(AdRetries, FailedKindsAreAskedForAgainWithADoublingDelayUntilALoadSucceeds) {
  for (AdFormat f :
       {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial, AdFormat::AppOpen}) {
    std::string settings = std::string(dd::format_name(f)) + ".fill=0";
    AdsWorld w(settings);
    w.start();  // first load failed at about 1.8 s
    EXPECT_EQ(w.net.loads_requested(f), 1) << settings;
    double t0 = w.t->clock().now();
    // Runs the clock forward to a time measured from t0 and returns the requests so far. It cannot
    // go back, so the times passed in must increase.
    auto loads_at = [&](double game_seconds) {
      w.t->run_for(t0 + game_seconds - w.t->clock().now());
      return w.net.loads_requested(f);
    };
    // Each wait starts when the failure arrives, half a second (the load latency) after the request.
    EXPECT_EQ(loads_at(1.5), 1) << settings;
    // t0 is 3 s and the first failure came at about 1.8 s, so the retry falls at 4.8 s, or 1.8 on
    // this scale. It fails at 2.3, and 6 s later gives 8.3, between the next two checks.
    EXPECT_EQ(loads_at(2.0), 2) << settings;  // +3
    EXPECT_EQ(loads_at(8.0), 2) << settings;
    EXPECT_EQ(loads_at(8.6), 3) << settings;  // +6
    EXPECT_EQ(loads_at(20.5), 3) << settings;
    EXPECT_EQ(loads_at(21.1), 4) << settings;  // +12
    EXPECT_EQ(loads_at(45.6), 5) << settings;  // +24
    // Raised after the fifth request, which is still expected to fail; the sixth is the first to
    // be filled.
    w.net.settings().of(f).fill = 1.0;
    EXPECT_EQ(loads_at(93.5), 5) << settings;
    EXPECT_EQ(loads_at(94.1), 6) << settings;  // +48, and it succeeds
    int settled = w.net.loads_requested(f);
    EXPECT_EQ(loads_at(400.0), settled) << settings;
    if (f == AdFormat::Interstitial) {
      EXPECT_EQ(w.ads->iAdStatus, AdsStatus::Loaded);
      EXPECT_TRUE(w.ads->Interstitial_HighEcpm);
    }
    if (f == AdFormat::Rewarded) {
      EXPECT_EQ(w.ads->rAdStatus, AdsStatus::Loaded);
      EXPECT_TRUE(w.ads->RewardVideo_High_Ecpm);
    }
    if (f == AdFormat::RewardedInterstitial) {
      EXPECT_TRUE(w.ads->rewardedInterstitialHighECPMLoaded);
    }
  }
}

TEST(AdRetries, DelayStopsGrowingAt120Seconds) {
  AdsWorld w("interstitial.fill=0");
  w.start();
  // The waits add up to 189 s; the last 3 s make up for the half second of latency in each of the
  // six retries.
  w.t->run_for(3 + 6 + 12 + 24 + 48 + 96 + 3);  // 1 + 6 loads so far; the next waits 120, not 192
  int loads = w.net.loads_requested(AdFormat::Interstitial);
  EXPECT_EQ(loads, 7);
  // A delay that doubled again to 192 s would not have produced a request by now.
  w.t->run_for(121.0);
  EXPECT_EQ(w.net.loads_requested(AdFormat::Interstitial), loads + 1);
  w.t->run_for(121.0);
  EXPECT_EQ(w.net.loads_requested(AdFormat::Interstitial), loads + 2);
}

TEST(AdRetries, StartingOfflineLoadsOnceTheNetworkIsBack) {
  AdsWorld w("", {}, [](dd::Engine& e) {
    dd::Device::of(e).set_reachability(dd::NetworkReachability::ReachableViaCarrierDataNetwork);
  });
  w.t->run_for(1.1);
  dd::Device::of(*w.t).set_reachability(dd::NetworkReachability::NotReachable);
  w.t->run_for(2.0);  // the start sequence found no internet
  // Initialisation succeeds even offline; it is the loads that are held back until there is
  // internet.
  EXPECT_TRUE(w.ads->isNetworkInitialized);
  EXPECT_EQ(w.net.loads_requested(AdFormat::Interstitial), 0);
  dd::Device::of(*w.t).set_reachability(dd::NetworkReachability::ReachableViaLocalAreaNetwork);
  w.t->run_for(4.0);
  EXPECT_EQ(w.ads->iAdStatus, AdsStatus::Loaded);
  EXPECT_EQ(w.ads->rAdStatus, AdsStatus::Loaded);
  EXPECT_TRUE(w.ads->rewardedInterstitialHighECPMLoaded);
  // The banners are checked only after this wait, because a slot without a view has to wait for
  // the next start-up pass.
  w.t->run_for(120.0);
  EXPECT_EQ(w.ads->smallBannerStatus, AdsStatus::Loaded);
}

TEST(AdRetries, NoFillAndNoInitialisationLeaveEveryTransitionWorking) {
  for (const char* settings : {"fill=0", "init=never", "init=fail", "show_error=1"}) {
    AdsWorld w(settings);
    w.start();
    int done = 0, paid = 0;
    // Four rounds give each rewarded kind two turns, since reward calls alternate.
    for (int i = 0; i < 4; ++i) {
      w.ads->Show_Ad_Inter([&] { ++done; }, false);
      w.t->run_for(3.0);
      w.ads->Show_Ad_Reward([&] { ++paid; });
      w.ads->ShowInterstitialAd();
      w.ads->Show_BannerAd_Medium(dd::AdPosition::BottomLeft);
      w.ads->Hide_BannerAd_Medium();
      w.t->set_foreground(false);
      w.t->set_foreground(true);
      w.t->run_for(10.0);
    }
    // One completion per round is required even if the ad fails to show, or the caller would wait
    // forever.
    EXPECT_EQ(done, 4) << settings;
    EXPECT_EQ(paid, 0) << settings;
    EXPECT_EQ(w.overlay(), "none") << settings;
    EXPECT_EQ(w.t->clock().time_scale(), 1.0f) << settings;
  }
}

}  // namespace
