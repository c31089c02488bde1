/*
 * Turns the ad service's current state into JSON, reading it through the one live instance.
 * Without a service the same four keys are still present: initialized is false, the statuses read
 * NotLoaded and banners is empty. The overlay comes from the local ad network instead, so it is
 * reported either way.
 */
#include "ads/ads_snapshot.hpp"

#include "ads/ads_manager.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/core/engine.hpp"

nlohmann::json AdsSnapshot(dd::Engine& engine) {
  nlohmann::json j;
  AdsManager* ads = AdsManager::Instance.get();
  j["initialized"] = ads && ads->isNetworkInitialized;
  // Before the service exists every kind is NotLoaded.
  auto name = [](const AdsStatus* s) { return AdsStatusName(s ? *s : AdsStatus::NotLoaded); };
  j["statuses"] = {
      {"iAdStatus", name(ads ? &ads->iAdStatus : nullptr)},
      {"rAdStatus", name(ads ? &ads->rAdStatus : nullptr)},
      {"riAdStatus", name(ads ? &ads->riAdStatus : nullptr)},
      {"smallBannerStatus", name(ads ? &ads->smallBannerStatus : nullptr)},
      {"small2ndBannerStatus", name(ads ? &ads->small2ndBannerStatus : nullptr)},
      {"mediumBannerStatus", name(ads ? &ads->mediumBannerStatus : nullptr)},
  };
  nlohmann::json banners = nlohmann::json::array();
  if (ads) {
    const std::pair<const char*, const std::shared_ptr<dd::BannerView>*> slots[] = {
        {"small1", &ads->SmallBanner_L_Medium_Ecpm},
        {"small2", &ads->SmallBanner_R_Medium_Ecpm},
        {"medium", &ads->MediumBannerMediumEcpm},
    };
    // A slot whose view was never created is left out, so readers must match on "slot", not on
    // index: with only the medium view, it is entry 0.
    for (const auto& [name, view] : slots)
      if (*view)
        banners.push_back({{"slot", name},
                           {"visible", (*view)->visible()},
                           {"position", dd::position_name((*view)->position())}});
  }
  j["banners"] = banners;
  auto overlay = dd::LocalAdNetwork::of(engine).overlay();
  // Both branches are wrapped as json because the conditional needs one common type; no overlay
  // gives null.
  j["overlay"] = overlay ? nlohmann::json(dd::overlay_kind_name(overlay->kind)) : nlohmann::json(nullptr);
  return j;
}
