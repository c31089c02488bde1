#pragma once
// AdsWorld: a headless engine with a configured LocalAdNetwork and a scene holding the ad service and
// its fake loading screen, as the game's first scenes leave them (events raised on the main thread).
#include <functional>
#include <string>
#include <vector>

#include "ads/ad_timer.hpp"
#include "ads/ads_manager.hpp"
#include "ads/inter_ad_calling.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/analytics/local_analytics.hpp"
#include "platform/core/scene.hpp"
#include "platform/prefs/preference_store.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {

struct AdsWorld {
  TestEngine t;
  LocalAdNetwork& net;
  AdsManager* ads = nullptr;
  InterAd_Calling* fake = nullptr;
  SceneObject* loading = nullptr;
  SceneObject* fake_loading = nullptr;

  explicit AdsWorld(const std::string& settings = "", std::function<void(AdsManager&)> setup = {},
                    std::function<void(Engine&)> before = {})
      : net(LocalAdNetwork::of(*t)) {
    std::string err;
    auto s = LocalAdSettings::parse(settings, &err);
    EXPECT_TRUE(s) << err;
    if (s) net.configure(*s);
    net.set_raise_events_on_main_thread(true);
    if (before) before(*t);
    t.load("Game", [&](Scene& sc) {
      SceneObject* o = sc.create("Ads");
      ads = o->add_component<AdsManager>();
      ads->Ad_Ids = {"unit-inter",    "unit-rewarded", "unit-rewarded-inter", "unit-app-open",
                     "unit-banner-1", "unit-banner-2", "unit-banner-big"};
      ads->banner1 = AdPosition::Bottom;
      ads->banner2 = AdPosition::TopRight;
      SceneObject* f = sc.create("FakeLoad");
      fake = f->add_component<InterAd_Calling>();
      loading = f->create_child("Loading");
      loading->set_active(false);
      fake_loading = f->create_child("FakeLoading");
      fake_loading->set_active(false);
      fake->Loading = loading;
      fake->FakeLoading = fake_loading;
      ads->Fake_load = fake;
      if (setup) setup(*ads);
    });
  }

  // Runs until the network has started and the first loads are done.
  void start() { t->run_for(3.0); }
  std::vector<std::string> events() const {
    auto& tail = LocalAnalytics::of(*t.engine).tail();
    return {tail.begin(), tail.end()};
  }
  int count(const std::string& event) const {
    int n = 0;
    for (auto& e : events()) n += e == event;
    return n;
  }
  std::string overlay() const {
    auto o = net.overlay();
    return o ? overlay_kind_name(o->kind) : "none";
  }
  void remove_ads() { PreferenceStore::of(*t).set_text("RemoveAds", "true"); }
};

}  // namespace dd::test
