#include "ads/ads_snapshot.hpp"

#include "ads/ads_manager.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/core/engine.hpp"

nlohmann::json AdsSnapshot(dd::Engine& engine) {
  nlohmann::json j;
  AdsManager* ads = AdsManager::Instance.get();
  j["initialized"] = ads && ads->isNetworkInitialized;
  j["statuses"] = {
      {"iAdStatus", AdsStatusName(AdsManager::iAdStatus)},
      {"rAdStatus", AdsStatusName(AdsManager::rAdStatus)},
      {"riAdStatus", AdsStatusName(AdsManager::riAdStatus)},
      {"smallBannerStatus", AdsStatusName(AdsManager::smallBannerStatus)},
      {"small2ndBannerStatus", AdsStatusName(AdsManager::small2ndBannerStatus)},
      {"mediumBannerStatus", AdsStatusName(AdsManager::mediumBannerStatus)},
  };
  nlohmann::json banners = nlohmann::json::array();
  if (ads) {
    const std::pair<const char*, const std::shared_ptr<dd::BannerView>*> slots[] = {
        {"small1", &ads->SmallBanner_L_Medium_Ecpm},
        {"small2", &ads->SmallBanner_R_Medium_Ecpm},
        {"medium", &ads->MediumBannerMediumEcpm},
    };
    for (const auto& [name, view] : slots)
      if (*view)
        banners.push_back({{"slot", name},
                           {"visible", (*view)->visible()},
                           {"position", dd::position_name((*view)->position())}});
  }
  j["banners"] = banners;
  auto overlay = dd::LocalAdNetwork::of(engine).overlay();
  j["overlay"] = overlay ? nlohmann::json(overlay->kind) : nlohmann::json(nullptr);
  return j;
}
