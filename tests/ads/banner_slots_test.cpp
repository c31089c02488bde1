/*
 * Follows the two small banner slots and the medium one from their first load through showing,
 * hiding, clicking, failing and retrying. Each test builds a world with chosen network settings,
 * advances simulated time and then compares the manager's views and statuses with the network's
 * request counts and the sent events. A slot's view is created by a pass of the manager's start-up
 * routine and then kept, so a retry reloads the same view. Without a view, the show and hide calls
 * have no effect.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/ads_manager.hpp"
#include "platform/base/log.hpp"
#include "tests/ads/ads_world.hpp"

namespace {

using dd::AdPosition;
using dd::LogCapture;
using dd::test::AdsWorld;

TEST(BannerSlots, SmallBannersShowAtTheirPlacesAndTheMediumOneWaits) {
  LogCapture log;
  AdsWorld w;
  w.start();
  auto& s1 = w.ads->SmallBanner_L_Medium_Ecpm;
  auto& s2 = w.ads->SmallBanner_R_Medium_Ecpm;
  auto& m = w.ads->MediumBannerMediumEcpm;
  ASSERT_TRUE(s1 && s2 && m);
  EXPECT_TRUE(log.has_line("Loading banner ad."));
  EXPECT_TRUE(s1->visible());
  EXPECT_EQ(s1->position(), AdPosition::Bottom);
  EXPECT_EQ(s1->size(), dd::AdSize::banner());
  EXPECT_TRUE(s2->visible());
  EXPECT_EQ(s2->position(), AdPosition::TopRight);
  EXPECT_FALSE(m->visible());
  EXPECT_EQ(m->size(), dd::AdSize::medium_rectangle());
  EXPECT_TRUE(w.ads->isSmallBannerLoadedFirst && w.ads->isSmallBannerLoadedSecond &&
              w.ads->isMediumBannerLoaded);
  for (auto& e : w.events()) EXPECT_EQ(e.find("Kestro_AB_"), std::string::npos) << e;

  w.ads->Hide_BannerAd1();
  w.ads->Hide_BannerAd2();
  EXPECT_FALSE(s1->visible() || s2->visible());
  w.ads->Show_BannerAd2();
  EXPECT_TRUE(s2->visible());
  // Two calls in a row act on the same view: the later position wins, yet both calls are counted
  // as show calls.
  w.ads->Show_BannerAd_Medium(AdPosition::BottomLeft);
  w.ads->Show_BannerAd_Medium(AdPosition::Center);
  EXPECT_TRUE(m->visible());
  EXPECT_EQ(m->position(), AdPosition::Center);
  EXPECT_EQ(w.count("Kestro_MB_ShowCall_M_Ecpm"), 2);
  w.ads->Hide_BannerAd_Medium();
  EXPECT_FALSE(m->visible());

  m->click();
  // The network raises its events on the main thread, so frames must run before the counts are
  // read.
  w.t->run_frames(2);
  EXPECT_EQ(w.count("Kestro_MB_Displayed_M_Ecpm"), 0);  // a hidden banner cannot be tapped
  w.ads->Show_BannerAd_Medium(AdPosition::BottomLeft);
  m->click();
  w.t->run_frames(2);
  EXPECT_EQ(w.count("Kestro_MB_Displayed_M_Ecpm"), 1);
  EXPECT_TRUE(log.has_line("Banner view full screen content opened."));
  EXPECT_TRUE(log.has_line("Banner view full screen content closed."));
}

TEST(BannerSlots, MediumBannerShowsItsEmptyViewBeforeItsAdHasLoaded) {
  // The 5 s latency outlasts the 2 s run below, so the view exists while its load is still on the
  // way.
  AdsWorld w("banner.latency=5");
  w.t->run_for(2.0);
  ASSERT_TRUE(w.ads->MediumBannerMediumEcpm);
  EXPECT_FALSE(w.ads->isMediumBannerLoaded);
  w.ads->Show_BannerAd_Medium(AdPosition::BottomLeft);
  EXPECT_TRUE(w.ads->MediumBannerMediumEcpm->visible());
  EXPECT_EQ(w.count("Kestro_MB_ShowCall_M_Ecpm"), 1);
}

TEST(BannerSlots, FailedLoadsSetTheirStatusesAndAreRetried) {
  LogCapture log;
  AdsWorld w("banner.fill=0");
  w.start();
  // A failed load leaves different statuses: NoInventory for the small slots, but NotLoaded for
  // the medium one, which reports the failure through its event instead.
  EXPECT_EQ(w.ads->smallBannerStatus, AdsStatus::NoInventory);
  EXPECT_EQ(w.ads->small2ndBannerStatus, AdsStatus::NoInventory);
  EXPECT_EQ(w.ads->mediumBannerStatus, AdsStatus::NotLoaded);
  EXPECT_EQ(w.count("Kestro_MB_NoInventory_M_Ecpm"), 1);
  EXPECT_TRUE(log.has_line(
      "Banner view failed to load an ad with error : Code: 3, Message: No fill., Domain: dd.adnet"));
  // Failed views stay and can be shown empty.
  EXPECT_TRUE(w.ads->SmallBanner_L_Medium_Ecpm->visible());
  int loads = w.net.loads_requested(dd::AdFormat::Banner);
  EXPECT_EQ(loads, 3);
  w.t->run_for(3.0);
  EXPECT_EQ(w.net.loads_requested(dd::AdFormat::Banner), 6);  // each slot again after 3 s
  // The settings are changed in place on the running network, so the next round of requests is
  // filled without building a new world.
  w.net.settings().of(dd::AdFormat::Banner).fill = 1.0;
  w.t->run_for(7.0);  // the next tries, 6 s later
  EXPECT_EQ(w.ads->smallBannerStatus, AdsStatus::Loaded);
  EXPECT_EQ(w.ads->small2ndBannerStatus, AdsStatus::Loaded);
  EXPECT_EQ(w.ads->mediumBannerStatus, AdsStatus::Loaded);
  EXPECT_EQ(w.net.banners().size(), 3u);  // reloaded in place, no new views
  int settled = w.net.loads_requested(dd::AdFormat::Banner);
  // Longer than the 120 s between two start-up passes, so a pass over filled slots is covered as
  // well as any leftover retry timer.
  w.t->run_for(130.0);
  EXPECT_EQ(w.net.loads_requested(dd::AdFormat::Banner), settled);  // loaded slots are left alone
}

TEST(BannerSlots, RemovedAdsCreateNoViewsUntilAPassFindsThemAllowed) {
  // The preference is written in the hook that runs before the scene is built, so the very first
  // pass already finds ads removed.
  AdsWorld w("", {}, [](dd::Engine& e) { dd::PreferenceStore::of(e).set_text("RemoveAds", "true"); });
  w.start();
  EXPECT_FALSE(w.ads->SmallBanner_L_Medium_Ecpm || w.ads->SmallBanner_R_Medium_Ecpm ||
               w.ads->MediumBannerMediumEcpm);
  // Every operation does nothing without its view.
  w.ads->Show_BannerAd1();
  w.ads->Hide_BannerAd1();
  w.ads->Show_BannerAd2();
  w.ads->Hide_BannerAd2();
  w.ads->Show_BannerAd_Medium(AdPosition::BottomLeft);
  w.ads->Hide_BannerAd_Medium();
  EXPECT_EQ(w.count("Kestro_MB_ShowCall_M_Ecpm"), 0);
  dd::PreferenceStore::of(*w.t).set_text("RemoveAds", "");
  // The clock reaches 3 + 115 = 118 s here, short of the second pass; the later 5 s bring it to
  // 123 s, just beyond it.
  w.t->run_for(115.0);  // nothing asks for a missing slot between two passes
  EXPECT_FALSE(w.ads->SmallBanner_L_Medium_Ecpm || w.ads->MediumBannerMediumEcpm);
  w.t->run_for(5.0);  // the start-up routine's next pass, 120 s after its first
  EXPECT_TRUE(w.ads->SmallBanner_L_Medium_Ecpm && w.ads->SmallBanner_R_Medium_Ecpm &&
              w.ads->MediumBannerMediumEcpm);
  EXPECT_EQ(w.ads->mediumBannerStatus, AdsStatus::Loaded);
}

}  // namespace
