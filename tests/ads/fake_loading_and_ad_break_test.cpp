/*
 * Covers the loading screen that pauses the game before an interstitial, and the timed ad break
 * that opens a popup during play. The loading screen sets the time scale to 0 for two real
 * seconds, then sets it to 1, shows the ad and runs the caller's completion after a little game
 * time. The ad break counts game time, stops the game while its popup is open and counts from 0
 * again after an interstitial request or Continue. Both change the same clock, so the tests check
 * the time scale as closely as the callbacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/ad_timer.hpp"
#include "ads/ads_manager.hpp"
#include "ads/inter_ad_calling.hpp"
#include "coins/coin_manager.hpp"
#include "platform/base/log.hpp"
#include "tests/ads/ads_world.hpp"

namespace {

using dd::test::AdsWorld;

TEST(InterAdCalling, LeavesTheGameRunningWhateverTheTimeScaleWasBefore) {
  AdsWorld w;
  w.start();
  w.t->clock().set_time_scale(0.0f);  // a pause panel is open
  int done = 0;
  w.ads->Show_Ad_Inter([&] { ++done; }, false);
  // At 60 frames a second the pause takes 120 frames and the 0.1 s about 6 more, so 140 leaves
  // some room.
  w.t->run_frames(140);  // 2 real seconds and then 0.1 s of game time
  EXPECT_EQ(done, 1);
  // The scale ends at 1, not at the 0 that was set before the call: the earlier value is not
  // restored.
  EXPECT_EQ(w.t->clock().time_scale(), 1.0f);
}

TEST(InterAdCalling, FakeLoadingHandsOverToTheFakeOverlayAndNeverRunsTheCompletion) {
  AdsWorld w;
  w.start();
  int done = 0;
  w.ads->Show_Ad_Inter([&] { ++done; }, true);
  w.t->run_frames(140);
  EXPECT_EQ(w.overlay(), "interstitial");
  w.net.close_overlay();
  w.t->run_for(5.0);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(w.fake_loading->active_self());
  EXPECT_FALSE(w.loading->active_self());
  EXPECT_TRUE(w.ads->MediumBannerMediumEcpm->visible());
  EXPECT_EQ(w.ads->MediumBannerMediumEcpm->position(), dd::AdPosition::BottomLeft);
  EXPECT_FALSE(w.ads->SmallBanner_L_Medium_Ecpm->visible());
}

// Two openings within the 2-second pause: each runs the completion it was opened with, once, and
// the game runs again only when the second pause is over.
TEST(InterAdCalling, OverlappingOpeningsEachRunTheirOwnCompletionOnce) {
  struct Case {
    bool first_fake, second_fake;
    int gap_frames;
    int first_runs, second_runs;
  } cases[] = {
      {false, false, 30, 1, 1}, {false, false, 1, 1, 1}, {false, true, 30, 1, 0},
      {true, false, 30, 0, 1},  {true, true, 30, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first_fake << c.second_fake << " gap " << c.gap_frames);
    AdsWorld w;
    w.start();
    int first = 0, second = 0;
    w.ads->Show_Ad_Inter([&] { ++first; }, c.first_fake);
    w.t->run_frames(c.gap_frames);
    w.ads->Show_Ad_Inter([&] { ++second; }, c.second_fake);
    // For a gap of 30 this runs 120 + 15 - 30 = 105 frames, reaching frame 135 after the first
    // opening. The first pause ended at 120 and the second lasts until 150. A gap of 1 gives 119
    // frames, reaching 120, one short of the second end at 121.
    w.t->run_frames(120 + c.gap_frames / 2 - c.gap_frames);  // the first pause is over, not the second
    EXPECT_EQ(w.t->clock().time_scale(), 0.0f);
    EXPECT_TRUE(w.loading->active_self());
    w.t->run_frames(c.gap_frames / 2 + 10);
    EXPECT_EQ(w.t->clock().time_scale(), 1.0f);
    w.t->run_for(1.0);
    EXPECT_EQ(first, c.first_runs);
    EXPECT_EQ(second, c.second_runs);
    EXPECT_FALSE(w.loading->active_self());
    // A single opening with the fake flag is enough to leave the fake overlay on, whichever of the
    // two it was.
    EXPECT_EQ(w.fake_loading->active_self(), c.first_fake || c.second_fake);
  }
}

TEST(InterAdCalling, AdsRemovedRunsTheCompletionAtOnceWithoutPausing) {
  AdsWorld w;
  w.remove_ads();
  int done = 0;
  // The completion is set and the screen opened directly, so this exercises the screen's own check
  // for removed ads, not the one in Show_Ad_Inter.
  w.fake->Notify = AdAction([&] { ++done; });
  dd::LogCapture log;
  w.fake->OpenFake_Loading();
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(w.loading->active_self());
  EXPECT_FALSE(log.has_line("ShowInt"));
  EXPECT_EQ(w.t->clock().time_scale(), 1.0f);
}

TEST(InterAdCalling, LosingTheScreenDuringThePauseDoesNotFreezeTheGame) {
  AdsWorld w;
  w.start();
  w.ads->Show_Ad_Inter(nullptr, false);
  EXPECT_EQ(w.t->clock().time_scale(), 0.0f);
  // The screen is what would end the pause, so its destruction has to bring the time scale back.
  w.fake->object().destroy();
  w.t->run_frame();
  EXPECT_EQ(w.t->clock().time_scale(), 1.0f);
}

// An AdsWorld whose scene also holds the ad-break timer, its popup and a coin manager.
struct AdBreak {
  // Filled by the scene build inside `w`'s constructor, so declared (and initialised) before it.
  AdTimer* timer = nullptr;
  dd::SceneObject* popup = nullptr;
  CoinManager* coins = nullptr;
  AdsWorld w;
  explicit AdBreak(const char* settings = "")
      : w(settings, [this](AdsManager& a) {
          dd::SceneObject* o = a.object().scene().create("AdBreak");
          popup = o->create_child("LevelPopup");
          popup->set_active(false);
          timer = o->add_component<AdTimer>();
          timer->LevelPopup = popup;
          coins = a.object().scene().create("Coins")->add_component<CoinManager>();
        }) {}
};

TEST(AdTimer, PopupOpensAfterTheTimerInGameTimeNotCountingPauses) {
  AdBreak b;
  EXPECT_EQ(AdTimer::instance.get(), b.timer);
  b.w.t->run_for(30.0);
  b.w.t->clock().set_time_scale(0.0f);
  b.w.t->run_frames(600);  // 10 s paused
  b.w.t->clock().set_time_scale(1.0f);
  // Game time is now 30 + 29.8 = 59.8 s, just under the 60 s limit; the 10 paused seconds add
  // nothing. The next 0.3 s cross it.
  b.w.t->run_for(29.8);
  EXPECT_FALSE(b.popup->active_self());
  b.w.t->run_for(0.3);
  EXPECT_TRUE(b.popup->active_self());
  EXPECT_TRUE(b.timer->waittoreset);
  EXPECT_EQ(b.w.t->clock().time_scale(), 0.0f);
  EXPECT_TRUE(b.w.ads->MediumBannerMediumEcpm->visible());
  b.w.t->run_frames(600);
  EXPECT_EQ(b.timer->timestart, 0.0f);  // counting is suspended while it is open
}

TEST(AdTimer, ShowInterstitialAdRestartsTheCountEvenWithoutAnAd) {
  AdBreak b("interstitial.fill=0");
  b.w.t->run_for(50.0);
  b.w.ads->ShowInterstitialAd();
  // 109.8 s have passed since the start but only 59.8 since the request, so a closed popup proves
  // the restart.
  b.w.t->run_for(59.8);
  EXPECT_FALSE(b.popup->active_self());
  b.w.t->run_for(0.3);
  EXPECT_TRUE(b.popup->active_self());
}

TEST(AdTimer, ContinuePaysTenCoinsAndResumes) {
  // With no interstitial to fill, Continue brings up no ad that could disturb the checks on coins
  // and time.
  AdBreak b("interstitial.fill=0");
  auto& prefs = dd::PreferenceStore::of(*b.w.t);
  b.w.t->run_for(60.2);
  ASSERT_TRUE(b.popup->active_self());
  int before = prefs.get_int("CoinCounter", 0);
  b.timer->ClickContinue();
  EXPECT_EQ(prefs.get_int("CoinCounter", 0), before + AdTimer::kContinueCoins);
  EXPECT_FALSE(b.popup->active_self());
  EXPECT_FALSE(b.timer->waittoreset);
  EXPECT_EQ(b.w.t->clock().time_scale(), 1.0f);
  EXPECT_FALSE(b.w.ads->MediumBannerMediumEcpm->visible());
  b.w.t->run_for(59.8);
  EXPECT_FALSE(b.popup->active_self());  // counting again from 0
  b.w.t->run_for(0.3);
  EXPECT_TRUE(b.popup->active_self());
}

TEST(AdTimer, ContinueShowsALoadedInterstitial) {
  AdBreak b;
  b.w.t->run_for(60.2);
  b.timer->ClickContinue();
  b.w.t->run_frame();
  EXPECT_EQ(b.w.overlay(), "interstitial");
}

}  // namespace
