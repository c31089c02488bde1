#pragma once
// Content tables of the game that the scenes set on the components: ad unit identifiers of the local
// house-ad network, and (scenes/game_scene.cpp) the catalogue, prices and item placements.
#include "ads/ads_manager.hpp"

namespace scenes {

inline AD_IDs house_ad_units() {
  AD_IDs ids;
  ids.Intersitial = "house/interstitial/main";
  ids.Rewarded_Ad = "house/rewarded/main";
  ids.Interstitial_Rewarded_Ad = "house/rewarded-interstitial/main";
  ids.AppOpen_Ad = "house/app-open/main";
  ids.Banner_1_ME = "house/banner/small-1";
  ids.Banner_2_ME = "house/banner/small-2";
  ids.Big_Banner_ME = "house/banner/medium";
  return ids;
}

}  // namespace scenes
