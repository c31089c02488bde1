/*
 * Runs the consent gate scene against a scripted consent service and checks that every outcome
 * leads on to the next scene. Gate sets the service mode and the reachability, loads the consent
 * scene and runs one frame; each test then advances time and reads the active scene. Offline, no
 * form needed, an answered form, a failed update and a form that cannot open all end in Splash.
 * Only a required form on screen holds the player back.
 */
#include "ads/consent_management_system.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/adnet/local_ad_network.hpp"
#include "platform/base/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/device/device.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using Mode = dd::LocalConsentService::Mode;

struct Gate {
  dd::test::TestEngine t;
  dd::LocalAdNetwork& net = dd::LocalAdNetwork::of(*t);
  // Mode, hook and reachability are all applied before the scene loads, because the component acts
  // on them as soon as it starts. The hook gets the network while nothing else is using it yet.
  Gate(Mode mode, bool online = true, const std::function<void(dd::LocalAdNetwork&)>& before = {}) {
    net.local_consent().set_mode(mode);
    if (before) before(net);
    dd::Device::of(*t).set_reachability(online ? dd::NetworkReachability::ReachableViaLocalAreaNetwork
                                               : dd::NetworkReachability::NotReachable);
    // The order matters: the gate scene is loaded by index 0, and Splash is registered after it as
    // the scene to move on to.
    t->scenes().add({"Consent",
                     [](dd::Scene& s) { s.create("Gate")->add_component<ConsentManagementSystem>(); },
                     nullptr});
    t->scenes().add({"Splash", [](dd::Scene& s) { s.create("Splash"); }, nullptr});
    t->scenes().load(0);
    t->run_frame();
  }
  std::string scene() { return t->scenes().active_scene_name(); }
};

TEST(ConsentManagementSystem, WithoutInternetMovesOnAtOnceAndAsksNothing) {
  Gate g(Mode::Required, false);
  g.t->run_frames(2);
  EXPECT_EQ(g.scene(), "Splash");
  EXPECT_TRUE(g.net.raises_events_on_main_thread());
  // Still Unknown, which shows that no consent update was carried out on the offline path.
  EXPECT_EQ(g.net.consent().status(), dd::ConsentStatus::Unknown);
}

TEST(ConsentManagementSystem, FormNotRequiredMovesOnWithoutAForm) {
  Gate g(Mode::NotRequired);
  g.t->run_frames(2);
  EXPECT_EQ(g.scene(), "Consent");  // waiting for the consent information
  g.t->run_for(0.5);
  EXPECT_EQ(g.scene(), "Splash");
  EXPECT_FALSE(g.net.overlay());
  EXPECT_TRUE(g.net.raises_events_on_main_thread());
}

TEST(ConsentManagementSystem, RequiredFormWaitsAndEveryAnswerMovesOn) {
  for (const char* answer : {"accept", "decline", "dismiss"}) {
    dd::LogCapture log;
    Gate g(Mode::Required);
    g.t->run_for(1.0);
    ASSERT_TRUE(g.net.overlay()) << answer;
    EXPECT_EQ(g.net.overlay()->kind, dd::OverlayKind::ConsentForm);
    // A long wait without an answer proves that the gate has no timeout.
    g.t->run_for(5.0);
    EXPECT_EQ(g.scene(), "Consent") << answer;
    std::string a = answer;
    if (a == "accept") g.net.local_consent().accept();
    if (a == "decline") g.net.local_consent().decline();
    if (a == "dismiss") g.net.close_overlay();
    g.t->run_frames(3);
    EXPECT_EQ(g.scene(), "Splash") << answer;
    // Declining is still an answer, so ads may be requested after it; only a dismissed form leaves
    // that closed.
    EXPECT_EQ(g.net.consent().can_request_ads(), a != "dismiss");
    if (a == "dismiss") {
      EXPECT_TRUE(log.has_line("consent: no consent answer; only non-personalised ads will be served"));
    }
  }
}

TEST(ConsentManagementSystem, UpdateErrorMovesOnAndLogsTheError) {
  dd::LogCapture log;
  Gate g(Mode::Error);
  g.t->run_for(0.5);
  EXPECT_EQ(g.scene(), "Splash");
  EXPECT_TRUE(log.has_line(
      "Code: 1, Message: Consent information update failed: the consent server returned an error."));
}

TEST(ConsentManagementSystem, FormThatCannotBeShownMovesOnAndLogsTheFormError) {
  dd::LogCapture log;
  // A full-screen ad is already on screen when the required form would appear.
  Gate g(Mode::Required, true, [](dd::LocalAdNetwork& net) {
    // The interstitial loads with no latency and shows itself from its callback, while the consent
    // information takes 0.5 s. The ad is therefore already up when the form's turn comes.
    net.local_consent().set_latency(0.5);
    net.settings().of(dd::AdFormat::Interstitial).latency = 0.0;
    net.load_interstitial("unit", dd::AdRequest::default_request(),
                          [](std::shared_ptr<dd::InterstitialAd> ad, std::optional<dd::LoadAdError>) {
                            if (ad) ad->show();
                          });
  });
  g.t->run_for(1.0);
  EXPECT_EQ(g.scene(), "Splash");
  EXPECT_TRUE(log.has_line(
      "Code: 4, Message: The consent form cannot be shown while another form or ad is showing."));
}

}  // namespace
