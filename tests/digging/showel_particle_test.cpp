/*
 * Checks how the shovel spends, refills and shows energy, and how it opens and closes the sell
 * panel, in a loaded DigScene. The preference store is the shared state: tests put a starting
 * value there before the scene loads, call the shovel's methods directly instead of waiting for a
 * swing, and compare the store with the HUD. DigSceneWithAds adds an AdsManager and the local ad
 * network to the same scene, and its tests run a frame before they look at the overlay. Two
 * engines opened one after the other on the same TempDir play the part of quitting and coming
 * back.
 */
#include "digging/showel_particle.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ads/ads_manager.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/prefs/preference_store.hpp"
#include "state/pref_keys.hpp"
#include "tests/digging/dig_scene.hpp"

namespace {

using dd::test::DigScene;
using dd::test::TestEngine;

dd::PreferenceStore& prefs(TestEngine& te) {
  return dd::PreferenceStore::of(*te);
}

TEST(ShowelParticle, EnergyText) {
  struct Case {
    float value, max;
    const char* text;
  };
  // Stored energy can drop below zero, because the last swing is charged in full, yet the text
  // stops at 0. Negative zero must lose its sign too. Whole values print without decimals, while
  // 97.5 and 0.25 keep theirs.
  for (Case c : {Case{100, 100, "100 / 100"}, Case{97.5f, 100, "97.5 / 100"}, Case{-2, 100, "0 / 100"},
                 Case{-0.0f, 100, "0 / 100"}, Case{40, 150, "40 / 150"}, Case{0.25f, 100, "0.25 / 100"}}) {
    EXPECT_EQ(ShowelParticle::energy_text(c.value, c.max), c.text);
  }
}

TEST(ShowelParticle, FreshStartIsFullAndStoresIt) {
  TestEngine te;
  DigScene s;
  s.load(te);
  // The fallback of -1 cannot be mistaken for a full bar, so reading 100 proves that the start
  // really wrote the value.
  EXPECT_FLOAT_EQ(prefs(te).get_float("Energy", -1.0f), 100.0f);
  EXPECT_EQ(s.energy_txt->text, "100 / 100");
  EXPECT_FLOAT_EQ(s.energy->max_value(), 100.0f);
  EXPECT_FALSE(s.energy_info->object().active_self());
  EXPECT_FALSE(s.indicate->shown());
  EXPECT_FALSE(s.dig_on->active_self());
}

// The three hint states: never ran out, ran out and not refilled, hint done.
TEST(ShowelParticle, RunOutHintShowsTheMarkerOnlyUntilTheFirstRefill) {
  TestEngine te;
  // Stored before load(), because the shovel takes its starting energy from the store when the
  // scene starts.
  Pref::set(prefs(te), Pref::Energy, 3.0f);
  DigScene s;
  s.load(te);
  EXPECT_EQ(s.energy_txt->text, "3 / 100");
  EXPECT_FALSE(s.indicate->shown());

  s.shovel->ThrowMud();  // 3 - 5: the dig still happens
  EXPECT_FLOAT_EQ(Pref::get(prefs(te), Pref::Energy), -2.0f);
  EXPECT_EQ(s.energy_txt->text, "0 / 100");
  EXPECT_TRUE(s.energy_info->object().active_self());
  EXPECT_TRUE(s.indicate->shown());
  // FirstTime 1 with EnergyTut 0 is the middle hint state: energy has run out once and no refill
  // has followed.
  EXPECT_EQ(Pref::get(prefs(te), Pref::FirstTime), 1);
  EXPECT_EQ(Pref::get(prefs(te), Pref::EnergyTut), 0);

  // A swing arriving with nothing left: no cost, the trigger is cleared.
  s.anim->set_trigger("isDig");
  s.shovel->ThrowMud();
  EXPECT_FLOAT_EQ(Pref::get(prefs(te), Pref::Energy), -2.0f);
  EXPECT_FALSE(s.anim->is_trigger_set("isDig"));

  // One coin short of the price of 10, so the refill must leave both the energy and the coins as
  // they are.
  Pref::set(prefs(te), Pref::CoinCounter, 9);
  s.shovel->FillEnergy();
  EXPECT_FLOAT_EQ(Pref::get(prefs(te), Pref::Energy), -2.0f);
  EXPECT_EQ(Pref::get(prefs(te), Pref::CoinCounter), 9);

  // Exactly the price is enough: 10 - 10 leaves no coins. The energy is set to the maximum rather
  // than added to, so it goes from -2 to 100, not to 98.
  Pref::set(prefs(te), Pref::CoinCounter, 10);
  s.shovel->FillEnergy();
  EXPECT_EQ(Pref::get(prefs(te), Pref::CoinCounter), 0);
  EXPECT_FLOAT_EQ(Pref::get(prefs(te), Pref::Energy), 100.0f);
  EXPECT_EQ(s.energy_txt->text, "100 / 100");
  EXPECT_FALSE(s.energy_info->object().active_self());
  EXPECT_FALSE(s.indicate->shown());
  EXPECT_EQ(Pref::get(prefs(te), Pref::EnergyTut), 1);

  // Twenty swings at 5 each bring 100 to exactly 0, which already counts as empty: the info label
  // returns without the energy going negative.
  for (int i = 0; i < 20; ++i) s.shovel->ThrowMud();
  EXPECT_FLOAT_EQ(Pref::get(prefs(te), Pref::Energy), 0.0f);
  EXPECT_TRUE(s.energy_info->object().active_self());
  EXPECT_FALSE(s.indicate->shown());  // the hint is done for good
}

TEST(ShowelParticle, ALargerMaximumDoesNotRefill) {
  TestEngine te;
  Pref::set(prefs(te), Pref::Energy, 40.0f);
  DigScene s;
  s.load(te);
  // The maximum changes in the store while the scene runs, and SetEnergyParameters() brings the
  // HUD up to date. Only the range grows; the 40 left stays 40.
  Pref::set(prefs(te), Pref::MaxEnergy, 150.0f);
  s.shovel->SetEnergyParameters();
  EXPECT_FLOAT_EQ(s.energy->max_value(), 150.0f);
  EXPECT_EQ(s.energy_txt->text, "40 / 150");
  EXPECT_FLOAT_EQ(Pref::get(prefs(te), Pref::Energy), 40.0f);
  te->run_frames(10);  // the bar's tween has ended
  EXPECT_FLOAT_EQ(s.energy->value(), 40.0f);

  // The refill fills up to the new maximum of 150 for the same price, so 25 coins become 15.
  Pref::set(prefs(te), Pref::CoinCounter, 25);
  s.shovel->FillEnergy();
  EXPECT_EQ(s.energy_txt->text, "150 / 150");
  EXPECT_EQ(Pref::get(prefs(te), Pref::CoinCounter), 15);
}

TEST(ShowelParticle, EnergyLeftIsTheEnergyOfTheNextVisit) {
  auto dir = std::make_shared<dd::test::TempDir>();
  {
    TestEngine te(dir);
    Pref::set(dd::PreferenceStore::of(*te), Pref::UsageEng, 13.0f);
    DigScene s;
    s.load(te);
    for (int i = 0; i < 5; ++i) s.shovel->ThrowMud();  // 100 - 65
    te->run_frame();
  }
  // The first engine is gone by now, so 35 can only come from the shared directory; a fresh store
  // would show 100 / 100.
  TestEngine te(dir);
  DigScene s;
  s.load(te);
  EXPECT_EQ(s.energy_txt->text, "35 / 100");
}

// The dig scene with the ad service beside it, started and loaded as the game leaves it.
struct DigSceneWithAds {
  // Must stay ahead of net, whose initialiser dereferences it: members are built in the order they
  // are declared.
  TestEngine te;
  DigScene s;
  dd::LocalAdNetwork& net = dd::LocalAdNetwork::of(*te);
  explicit DigSceneWithAds(float energy) {
    net.set_raise_events_on_main_thread(true);
    Pref::set(prefs(te), Pref::Energy, energy);
    // Goes through build() instead of DigScene::load(), so that the AdsManager is created in the
    // same scene load as the shovel.
    te.load("runtime-scene", [this](dd::Scene& sc) {
      s.build(sc);
      sc.create("Ads")->add_component<AdsManager>()->Test_Ads = true;
    });
    te->run_for(3.0);
  }
  std::string overlay() const { return net.overlay() ? dd::overlay_kind_name(net.overlay()->kind) : "none"; }
};

TEST(ShowelParticle, AdRefillWaitsForTheRewardThatIsDue) {
  DigSceneWithAds w(20.0f);
  w.s.shovel->FillEnergyAd();  // a rewarded ad, closed before its end: no reward, no refill
  w.te->run_frame();
  ASSERT_EQ(w.overlay(), "rewarded");
  w.net.close_overlay();
  // These frames give a refill that was granted by mistake time to arrive before the energy is
  // checked.
  w.te->run_frames(3);
  EXPECT_FLOAT_EQ(Pref::get(prefs(w.te), Pref::Energy), 20.0f);
  w.s.shovel->FillEnergyAd();  // then a rewarded interstitial, watched
  w.te->run_frame();
  ASSERT_EQ(w.overlay(), "rewarded_interstitial");
  w.net.watch_overlay();
  w.te->run_frames(3);
  EXPECT_FLOAT_EQ(Pref::get(prefs(w.te), Pref::Energy), 100.0f);
  EXPECT_EQ(w.s.energy_txt->text, "100 / 100");
}

TEST(ShowelParticle, SellShopPanelSwapsTheBannersAndClosesWithAnInterstitial) {
  DigSceneWithAds w(100.0f);
  AdsManager& ads = *AdsManager::Instance;
  // Both banners are dereferenced below, so a missing one has to end the test here.
  ASSERT_TRUE(ads.SmallBanner_L_Medium_Ecpm && ads.MediumBannerMediumEcpm);
  w.s.shovel->SellShopPanel(true);
  EXPECT_TRUE(w.s.sell_shop->active_self());
  EXPECT_TRUE(ads.MediumBannerMediumEcpm->visible());
  EXPECT_EQ(ads.MediumBannerMediumEcpm->position(), dd::AdPosition::BottomLeft);
  EXPECT_FALSE(ads.SmallBanner_L_Medium_Ecpm->visible());
  w.s.shovel->SellShopPanel(false);
  EXPECT_FALSE(w.s.sell_shop->active_self());
  EXPECT_FALSE(ads.MediumBannerMediumEcpm->visible());
  EXPECT_TRUE(ads.SmallBanner_L_Medium_Ecpm->visible());
  w.te->run_frame();
  EXPECT_EQ(w.overlay(), "interstitial");
}

// No AdsManager is added here, unlike in the test before, so the panel has to open and close
// without one.
TEST(ShowelParticle, SellShopPanelFollowsItsButtons) {
  TestEngine te;
  DigScene s;
  s.load(te);
  s.shovel->SellShopPanel(true);
  EXPECT_TRUE(s.sell_shop->active_self());
  s.shovel->SellShopPanel(false);
  EXPECT_FALSE(s.sell_shop->active_self());
}

}  // namespace
