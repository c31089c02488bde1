/*
 * Checks that ad event values become analytics events with fixed names, and that the analytics
 * component settles its dependency check once its scene starts. Each event is followed to two
 * places: the tail kept by the local analytics service and the captured debug log. Sending goes
 * through static calls, so no component is needed for it, and one case runs without even an
 * engine. The dependency check does need a component in a loaded scene, and its result is read
 * after waiting for it.
 */
#include "ads/analytics_events.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ads/ads_manager.hpp"
#include "platform/analytics/local_analytics.hpp"
#include "platform/base/log.hpp"
#include "platform/core/scene.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using dd::LocalAnalytics;
using dd::LogCapture;

TEST(AdEvents, TableGivesTheFixedNamesAndNothingForTheRest) {
  // Every value that sends an event, with its name exactly as sent.
  const std::pair<int, const char*> sent[] = {
      {0, "KestroInitializing"},
      {1, "KestroInitialized"},
      {2, "Kestro_iAd_LoadRequest_H_Ecpm"},
      {3, "Kestro_iAd_ShowCall_H_Ecpm"},
      {4, "Kestro_iAd_WillDisplay_H_Ecpm"},
      {5, "Kestro_iAd_Displayed_H_Ecpm"},
      {6, "Kestro_iAd_NoInventery_H_Ecpm"},
      {7, "Kestro_iAd_Closed_H_Ecpm"},
      {9, "Kestro_rAd_LoadRequest_H_Ecpm"},
      {17, "Kestro_riAd_LoadRequest_H_Ecpm"},
      {20, "Kestro_riAd_Displayed_H_Ecpm"},
      {23, "Kestro_AB_LoadRequest_M_Ecpm"},
      {24, "Kestro_AB_LoadRequest_L_Ecpm"},
      {25, "Kestro_AB_ShowCall_M_Ecpm"},
      {26, "Kestro_AB_ShowCall_L_Ecpm"},
      {27, "Kestro_AB_Loaded_M_Ecpm"},
      {28, "Kestro_AB_Loaded_L_Ecpm"},
      {29, "Kestro_AB_Displayed_M_Ecpm"},
      {30, "Kestro_AB_Displayed_L_Ecpm"},
      {31, "Kestro_AB_NoInventory_M_Ecpm"},
      {32, "Kestro_AB_NoInventory_L_Ecpm"},
      {33, "Kestro_MB_LoadRequest_M_Ecpm"},
      {34, "Kestro_MB_LoadRequest_L_Ecpm"},
      {35, "Kestro_MB_ShowCall_M_Ecpm"},
      {36, "Kestro_MB_ShowCall_L_Ecpm"},
      {37, "Kestro_MB_Loaded_M_Ecpm"},
      {38, "Kestro_MB_Loaded_L_Ecpm"},
      {39, "Kestro_MB_Displayed_M_Ecpm"},
      {40, "Kestro_MB_Displayed_L_Ecpm"},
      {41, "Kestro_MB_NoInventory_M_Ecpm"},
      {42, "Kestro_MB_NoInventory_L_Ecpm"},
  };
  dd::test::TestEngine t;
  auto& tail = LocalAnalytics::of(*t).tail();
  // The range runs past both ends of the table and over its gaps. Value 8, for example, has no
  // entry, so want stays null and the call must leave both the tail and the log untouched.
  for (int v = -3; v < 50; ++v) {
    const char* want = nullptr;
    for (auto& [value, name] : sent)
      if (value == v) want = name;
    LogCapture log;
    size_t before = tail.size();
    AnalyticsEvents::LogSender(static_cast<AdEvents>(v));
    if (want) {
      // Stops the test when nothing was sent, because back() on an empty tail would be undefined.
      ASSERT_EQ(tail.size(), before + 1) << v;
      EXPECT_EQ(tail.back(), want);
      EXPECT_EQ(log.lines(), (std::vector<std::string>{std::string("QRT -> ") + want}));
    } else {
      EXPECT_EQ(tail.size(), before) << v;
      EXPECT_TRUE(log.entries().empty()) << v;
    }
  }
}

TEST(AdEvents, LogsGateSilencesTheLineButNotTheEvent) {
  dd::test::TestEngine t;
  // True means silent here. The flag is static and outlives the test, so it goes back to false;
  // left on, it would hide the debug line that other tests in this program expect.
  AdsManager::Logs = true;
  LogCapture log;
  AnalyticsEvents::LogSender(AdEvents::Initialized);
  AdsManager::Logs = false;
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(LocalAnalytics::of(*t).tail().back(), "KestroInitialized");
}

struct AnalyticsScene {
  dd::test::TestEngine t;
  AnalyticsEvents* comp = nullptr;
  explicit AnalyticsScene(std::optional<dd::DependencyStatus> forced) {
    // The status has to be forced before the scene is loaded, because the component's check begins
    // when that scene starts.
    LocalAnalytics::of(*t).set_dependency_status(forced);
    t.load("S", [this](dd::Scene& s) { comp = s.create("Analytics")->add_component<AnalyticsEvents>(); });
  }
};

TEST(AnalyticsEvents, StartCheckStoresTheAppOrLogsTheStatusByName) {
  {
    AnalyticsScene s(std::nullopt);
    s.t->run_frame();  // the scene starts
    // The check runs alongside the frames, so its result is read only after this wait.
    LocalAnalytics::of(*s.t).wait_for_checks();
    EXPECT_EQ(s.comp->app.load(), LocalAnalytics::of(*s.t).default_app());
  }
  {
    LogCapture log;
    AnalyticsScene s(dd::DependencyStatus::UnavailableMissing);
    s.t->run_frame();
    // Events raised while the check runs reach the service unchanged.
    AnalyticsEvents::LogSender(AdEvents::Initializing);
    LocalAnalytics::of(*s.t).wait_for_checks();
    EXPECT_EQ(s.comp->app.load(), nullptr);
    EXPECT_TRUE(log.has_line("Could not resolve all analytics dependencies: UnavailableMissing"));
    EXPECT_EQ(LocalAnalytics::of(*s.t).tail().back(), "KestroInitializing");
  }
}

TEST(AnalyticsEvents, WorksWithoutAnyEngine) {
  // No engine: only the debug line, nothing to send to.
  LogCapture log;
  AnalyticsEvents::Analytics_Log("KestroInitialized");
  EXPECT_TRUE(log.has_line("QRT -> KestroInitialized"));
}

}  // namespace
