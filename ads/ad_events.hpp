#pragma once
// AdEvents: every step of the game's advertising that is reported to analytics, and the fixed table
// that turns a value into the event name sent (some values send nothing). Header data; any thread.
#include <string_view>

enum class AdEvents {
  Initializing = 0,
  Initialized = 1,
  LoadInterstitial_High_Ecpm = 2,
  ShowInterstitial_High_Ecpm = 3,
  Interstitial_WillDisplay_High_Ecpm = 4,
  Interstitial_Displayed_High_Ecpm = 5,
  Interstitial_NoInventory_High_Ecpm = 6,
  Interstitial_Closed_High_Ecpm = 7,
  Interstitial_Loaded_High_Ecpm = 8,
  LoadRewarded_Ad_High_Ecpm = 9,
  ShowRewarded_Ad_High_Ecpm = 10,
  Rewarded_Ad_WillDisplay_High_Ecpm = 11,
  Rewarded_Ad_Displayed_High_Ecpm = 12,
  Rewarded_Ad_NoInventory_High_Ecpm = 13,
  Rewarded_Ad_Closed_High_Ecpm = 14,
  Rewarded_Ad_Loaded_High_Ecpm = 15,
  RewardedAdReward_H_ECPM = 16,
  LoadRewardedInterstitialAd_H_ECPM = 17,
  ShowRewardedInterstitialAd_H_ECPM = 18,
  RewardedInterstitialNoInventory_H_ECPM = 19,
  RewardedInterstitialAdDisplayed_H_ECPM = 20,
  RewardedInterstitialAdClosed_H_ECPM = 21,
  RewardedInterstitialAdReward_H_ECPM = 22,
  SmallBanner_Load_MediumEcpm = 23,
  SmallBanner_Load_LowEcpm = 24,
  SmallBanner_Show_MediumEcpm = 25,
  SmallBanner_Show_LowEcpm = 26,
  SmallBannner_Loaded_MediumEcpm = 27,
  SmallBanner_Loaded_LowEcpm = 28,
  SmallBanner_Displayed_MediumEcpm = 29,
  SmallBanner_Displayed_LowEcpm = 30,
  SmallBanner_NoInventory_MediumEcpm = 31,
  SmallBanner_NoInventory_LowEcpm = 32,
  MediumBanner_Load_MediumEcpm = 33,
  MediumBanner_Load_LowEcpm = 34,
  MediumBanner_Show_MediumEcpm = 35,
  MediumBanner_Show_LowEcpm = 36,
  MediumBanner_Loaded_MediumEcpm = 37,
  MediumBanner_Loaded_LowEcpm = 38,
  MediumBanner_Displayed_MediumEcpm = 39,
  MediumBanner_Displayed_LowEcpm = 40,
  MediumBanner_NoInventory_MediumEcpm = 41,
  MediumBanner_NoInventory_LowEcpm = 42,
};

inline constexpr int kAdEventsCount = 43;

// The event name sent for `e`; empty for values that send nothing and for values outside 0 to 42.
// The names are the analytics vocabulary and are sent exactly as written here.
constexpr std::string_view AdEventName(AdEvents e) {
  constexpr std::string_view kNames[kAdEventsCount] = {
      "KestroInitializing",
      "KestroInitialized",
      "Kestro_iAd_LoadRequest_H_Ecpm",
      "Kestro_iAd_ShowCall_H_Ecpm",
      "Kestro_iAd_WillDisplay_H_Ecpm",
      "Kestro_iAd_Displayed_H_Ecpm",
      "Kestro_iAd_NoInventery_H_Ecpm",
      "Kestro_iAd_Closed_H_Ecpm",
      "",  // Interstitial_Loaded_High_Ecpm
      "Kestro_rAd_LoadRequest_H_Ecpm",
      "",
      "",
      "",
      "",
      "",
      "",
      "",  // 10 to 16: rewarded steps send nothing
      "Kestro_riAd_LoadRequest_H_Ecpm",
      "",
      "",  // 18, 19
      "Kestro_riAd_Displayed_H_Ecpm",
      "",
      "",  // 21, 22
      "Kestro_AB_LoadRequest_M_Ecpm",
      "Kestro_AB_LoadRequest_L_Ecpm",
      "Kestro_AB_ShowCall_M_Ecpm",
      "Kestro_AB_ShowCall_L_Ecpm",
      "Kestro_AB_Loaded_M_Ecpm",
      "Kestro_AB_Loaded_L_Ecpm",
      "Kestro_AB_Displayed_M_Ecpm",
      "Kestro_AB_Displayed_L_Ecpm",
      "Kestro_AB_NoInventory_M_Ecpm",
      "Kestro_AB_NoInventory_L_Ecpm",
      "Kestro_MB_LoadRequest_M_Ecpm",
      "Kestro_MB_LoadRequest_L_Ecpm",
      "Kestro_MB_ShowCall_M_Ecpm",
      "Kestro_MB_ShowCall_L_Ecpm",
      "Kestro_MB_Loaded_M_Ecpm",
      "Kestro_MB_Loaded_L_Ecpm",
      "Kestro_MB_Displayed_M_Ecpm",
      "Kestro_MB_Displayed_L_Ecpm",
      "Kestro_MB_NoInventory_M_Ecpm",
      "Kestro_MB_NoInventory_L_Ecpm",
  };
  int i = static_cast<int>(e);
  return (i < 0 || i >= kAdEventsCount) ? std::string_view() : kNames[i];
}
