/*
 * Runs AdsManager inside an AdsWorld, which supplies the engine, a scripted ad network and the
 * recorded events. Building the world creates the manager; `start` then takes it through network
 * initialisation and the first ad loads, so a test that changes the manager's ids or flags does so
 * before that call. Results are read from the manager's public state, the network's counters, the
 * event list and captured log lines.
 */
#include "ads/ads_manager.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "ads/ads_snapshot.hpp"
#include "platform/base/log.hpp"
#include "platform/device/device.hpp"
#include "platform/files/files.hpp"
#include "tests/ads/ads_world.hpp"

namespace {

using dd::LogCapture;
using dd::test::AdsWorld;

TEST(AdsManager, CreationKeepsTheScreenAwakeAndLogsTestMode) {
  // The capture is set up before the world, because the line it looks for is logged while the
  // manager is created.
  LogCapture log;
  AdsWorld w;
  EXPECT_TRUE(log.has_line("isTest  False"));
  EXPECT_EQ(AdsManager::Instance.get(), w.ads);
  EXPECT_TRUE(dd::Device::of(*w.t).screen_never_sleeps());
  EXPECT_EQ(w.ads->NETWORK_ID, &w.ads->Ad_Ids);  // the record itself, not a copy
  // Changed between creation and start: the interstitial must pick up the new id, which shows that
  // loading reads the live record.
  w.ads->Ad_Ids.Intersitial = "changed-after-creation";
  w.start();
  ASSERT_TRUE(w.ads->Interstitial_High_Ecpm);
  EXPECT_EQ(w.ads->Interstitial_High_Ecpm->unit_id(), "changed-after-creation");
  // It survives scene loads.
  EXPECT_EQ(&w.ads->object().scene(), &w.t->persistent_scene());
}

TEST(AdsManager, TestModeLoadsThePublishedTestUnits) {
  LogCapture log;
  // The callback sets the flag early enough for the creation log to report it, so the line reads
  // True here.
  AdsWorld w("", [](AdsManager& a) { a.Test_Ads = true; });
  EXPECT_TRUE(log.has_line("isTest  True"));
  w.start();
  const auto& ids = w.net.test_unit_ids();
  EXPECT_EQ(w.ads->SmallBanner_L_Medium_Ecpm->unit_id(), ids.banner);
  EXPECT_EQ(w.ads->SmallBanner_R_Medium_Ecpm->unit_id(), ids.banner);
  EXPECT_EQ(w.ads->MediumBannerMediumEcpm->unit_id(), ids.banner);
  EXPECT_EQ(w.ads->Interstitial_High_Ecpm->unit_id(), ids.interstitial);
  EXPECT_EQ(w.ads->rewardBasedVideo->unit_id(), ids.rewarded);
  EXPECT_EQ(w.ads->rewardedInterstitialAd->unit_id(), ids.rewarded_interstitial);
}

TEST(AdsManager, SecondCopyRemovesItselfAndLeavesTheFirstInCharge) {
  AdsWorld w;
  w.start();
  AdsStatus before = w.ads->iAdStatus;
  LogCapture log;
  dd::SceneObject* dup = w.t->active_scene()->create("Ads2");
  AdsManager* second = dup->add_component<AdsManager>();
  // The Ref turns empty once the component is gone, so it can be checked after the frame, when the
  // raw pointer may dangle.
  dd::Ref<AdsManager> second_ref(second);
  EXPECT_TRUE(log.has_line("isTest  False"));  // its creation steps still run
  w.t->run_frame();
  EXPECT_FALSE(second_ref);
  EXPECT_EQ(AdsManager::Instance.get(), w.ads);
  EXPECT_EQ(w.ads->iAdStatus, before);
  // Two more seconds give a surviving copy time to begin its own initialisation; the count of one
  // comes from the first manager's start.
  w.t->run_for(2.0);
  EXPECT_EQ(w.count("KestroInitializing"), 1);  // the copy never started the network
}

TEST(AdsManager, OnlyTheExactTextTrueRemovesAds) {
  AdsWorld w;
  auto& prefs = dd::PreferenceStore::of(*w.t);
  EXPECT_TRUE(AdsManager::GetAdsStatus());  // missing
  // `allowed` is the expected GetAdsStatus result, true meaning that ads may show. Case,
  // surrounding spaces and "1" do not count as a purchase, and an empty value behaves like a
  // missing key.
  for (auto [value, allowed] :
       {std::pair{"true", false}, {"True", true}, {"1", true}, {"", true}, {" true", true}}) {
    prefs.set_text("RemoveAds", value);
    EXPECT_EQ(AdsManager::GetAdsStatus(), allowed) << value;
  }
}

TEST(AdsManager, AdapterRulesDecideTheStartSequence) {
  // `initialized` is the expected number of events, one for each ready adapter, while `started`
  // also depends on the adapter's name. Plain and Other are both ready, so they log two events,
  // yet neither name starts the loads.
  struct Case {
    const char* adapters;
    int initialized;
    bool started;
  } cases[] = {
      {"adapters=dd.MobileAdsAdapter:ready", 1, true},
      {"adapters=dd.ExampleClassAdapter:ready", 1, true},
      {"adapters=Plain:ready+Other:ready", 2, false},
      {"adapters=dd.MobileAdsAdapter:not_ready:Timed out", 0, false},
      {"adapters=", 0, false},
      {"init=fail", 0, false},
      {"init=never", 0, false},
  };
  for (const auto& c : cases) {
    LogCapture log;
    AdsWorld w(c.adapters);
    w.start();
    EXPECT_EQ(w.count("KestroInitializing"), 1) << c.adapters;
    EXPECT_EQ(w.count("KestroInitialized"), c.initialized) << c.adapters;
    EXPECT_EQ(w.ads->isNetworkInitialized, c.started) << c.adapters;
    EXPECT_EQ(w.net.loads_requested(dd::AdFormat::Interstitial), c.started ? 1 : 0) << c.adapters;
    if (std::string(c.adapters).find("Timed out") != std::string::npos) {
      EXPECT_TRUE(log.has_line("QRT -> Adapter: Timed out not ready.Name=dd.MobileAdsAdapter"));
    }
  }
}

TEST(AdsManager, NameWithBothSubstringsRunsTheSequenceTwiceButSubscribesOnce) {
  // The one adapter name holds both "ExampleClass" and "MobileAds", so it satisfies both name
  // checks.
  AdsWorld w("adapters=dd.ExampleClass.MobileAds:ready,app_open.duration=1");
  w.start();
  EXPECT_TRUE(w.ads->isNetworkInitialized);
  // Both requests of the same frame pass their checks: a Loading status is set only by the queued step.
  EXPECT_EQ(w.net.loads_requested(dd::AdFormat::Interstitial), 2);
  EXPECT_EQ(w.net.app_state_changed().size(), 1u);  // one subscriber however often the sequence ran
  LogCapture log;
  // Going to the background and back is what brings up the app open ad; a doubled subscription
  // would try to show it twice.
  w.t->set_foreground(false);
  w.t->set_foreground(true);
  w.t->run_frames(3);
  EXPECT_EQ(w.overlay(), "app_open");
  // Counted by exact line, since has_line would pass just as well with two displays.
  int displayed = 0;
  for (auto& l : log.lines()) displayed += l == "Displayed app open ad";
  EXPECT_EQ(displayed, 1);
  EXPECT_FALSE(log.any_contains("Failed to present the ad"));  // no second show over the first
}

// Reads the analytics file as one JSON object per line and returns the event names in order. A
// missing file gives an empty list, while a malformed line throws and fails the test.
std::vector<std::string> file_events(const std::filesystem::path& p) {
  std::vector<std::string> out;
  auto text = dd::read_file(p);
  if (!text) return out;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line)["event"]);
  return out;
}

TEST(AdsManager, DefaultsLoadEveryKindAndLogTheTableNamesInOrder) {
  AdsWorld w;
  w.start();
  EXPECT_TRUE(w.ads->isNetworkInitialized);
  EXPECT_EQ(w.ads->iAdStatus, AdsStatus::Loaded);
  EXPECT_EQ(w.ads->rAdStatus, AdsStatus::Loaded);
  // The status alone cannot tell that a rewarded interstitial is ready: it is still Loading when
  // the separate flag is already true.
  EXPECT_EQ(w.ads->riAdStatus, AdsStatus::Loading);  // stays so until it opens
  EXPECT_TRUE(w.ads->rewardedInterstitialHighECPMLoaded);
  EXPECT_EQ(w.ads->smallBannerStatus, AdsStatus::Loaded);
  EXPECT_EQ(w.ads->small2ndBannerStatus, AdsStatus::Loaded);
  EXPECT_EQ(w.ads->mediumBannerStatus, AdsStatus::Loaded);
  EXPECT_TRUE(w.ads->IsRewardAdReady());
  const std::vector<std::string> expected = {
      "KestroInitializing",
      "KestroInitialized",
      "Kestro_MB_LoadRequest_M_Ecpm",
      "Kestro_iAd_LoadRequest_H_Ecpm",
      "Kestro_riAd_LoadRequest_H_Ecpm",
      "Kestro_rAd_LoadRequest_H_Ecpm",
      "Kestro_MB_Loaded_M_Ecpm",
  };
  // Whole lists are compared, so an extra, missing or reordered event fails, both in memory and in
  // the file.
  EXPECT_EQ(w.events(), expected);
  EXPECT_EQ(file_events(dd::LocalAnalytics::of(*w.t).file_path()), expected);

  nlohmann::json snap = AdsSnapshot(*w.t);
  EXPECT_EQ(snap["initialized"], true);
  EXPECT_EQ(snap["statuses"]["iAdStatus"], "Loaded");
  EXPECT_EQ(snap["statuses"]["riAdStatus"], "Loading");
  ASSERT_EQ(snap["banners"].size(), 3u);
  EXPECT_EQ(snap["banners"][0],
            (nlohmann::json{{"slot", "small1"}, {"visible", true}, {"position", "Bottom"}}));
  // Loaded does not mean shown: all three banner statuses are Loaded above, yet this one is
  // hidden.
  EXPECT_EQ(snap["banners"][2]["visible"], false);
  EXPECT_TRUE(snap["overlay"].is_null());
}

}  // namespace
