#pragma once
// AdsManager: the game's ad service. Holds the ad unit identifiers, starts the ad network one second
// after its scene starts, keeps the state of every full-screen kind and banner slot, and offers the
// operations the rest of the game calls (interstitials at transitions, rewarded ads with a reward
// action, banner shows and hides). One live instance (`Instance`), kept across scene loads; a later
// copy removes itself. Main thread only: network completions and events arrive on the main thread.
#include <array>
#include <memory>
#include <string>

#include "ads/ad_action.hpp"
#include "platform/adnet/ad_network.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

class InterAd_Calling;

// The ad unit identifiers of the seven slots.
struct AD_IDs {
  std::string Intersitial;
  std::string Rewarded_Ad;
  std::string Interstitial_Rewarded_Ad;
  std::string AppOpen_Ad;
  std::string Banner_1_ME;
  std::string Banner_2_ME;
  std::string Big_Banner_ME;
};

// Load state of one ad kind.
enum class AdsStatus { NotLoaded = 0, Loading = 1, Loaded = 2, NoInventory = 3 };
const char* AdsStatusName(AdsStatus s);

using AdPosition = dd::AdPosition;

class AdsManager : public dd::Component {
 public:
  using LoadingComplete = AdAction;
  using Delegate_Reward = AdAction;

  // ---- scene settings ----
  AD_IDs Ad_Ids;
  bool Test_Ads = false;
  AdPosition banner1 = AdPosition::Bottom;
  AdPosition banner2 = AdPosition::Top;
  dd::ScreenOrientation App_Orientation = dd::ScreenOrientation::LandscapeLeft;
  dd::Ref<InterAd_Calling> Fake_load;

  // ---- run-time state ----
  AD_IDs* NETWORK_ID = &default_ids_;  // the identifiers in effect: Ad_Ids itself, or the test ones
  bool isNetworkInitialized = false;
  std::shared_ptr<dd::InterstitialAd> Interstitial_High_Ecpm;
  std::shared_ptr<dd::RewardedAd> rewardBasedVideo;
  std::shared_ptr<dd::RewardedInterstitialAd> rewardedInterstitialAd;
  bool rewardedInterstitialHighECPMLoaded = false;
  std::shared_ptr<dd::BannerView> SmallBanner_L_Medium_Ecpm;
  std::shared_ptr<dd::BannerView> SmallBanner_R_Medium_Ecpm;
  std::shared_ptr<dd::BannerView> MediumBannerMediumEcpm;

  // ---- state shared by the whole run ----
  static inline dd::Ref<AdsManager> Instance;
  static inline bool Logs = false;
  static inline AdsStatus iAdStatus = AdsStatus::NotLoaded;
  static inline AdsStatus rAdStatus = AdsStatus::NotLoaded;
  static inline AdsStatus riAdStatus = AdsStatus::NotLoaded;
  static inline AdsStatus smallBannerStatus = AdsStatus::NotLoaded;
  static inline AdsStatus small2ndBannerStatus = AdsStatus::NotLoaded;
  static inline AdsStatus mediumBannerStatus = AdsStatus::NotLoaded;
  static inline bool isSmallBannerLoadedFirst = false;
  static inline bool isSmallBannerLoadedSecond = false;
  static inline bool isMediumBannerLoaded = false;
  static inline bool Interstitial_HighEcpm = true;
  static inline bool RewardVideo_High_Ecpm = true;
  static inline Delegate_Reward NotifyReward;
  // Back to the defaults of a fresh process (each engine run in the tests starts from them).
  static void ResetStatics();

  // Ads may be shown unless the preference "RemoveAds" holds exactly "true".
  static bool GetAdsStatus();

  // ---- full-screen ads ----
  void Show_Ad_Inter(LoadingComplete LoadingComplete, bool fakeLoading);
  void ShowInterstitialAd();
  void Show_Ad_Reward(Delegate_Reward _delegate);
  bool IsRewardAdReady();

  // ---- banners ----
  void Show_BannerAd1();
  void Hide_BannerAd1();
  void Show_BannerAd2();
  void Hide_BannerAd2();
  void Show_BannerAd_Medium(AdPosition ad_pos);
  void Hide_BannerAd_Medium();

  // ---- start-up ----
  void Network_Init();
  void MediationAdapterConsent(const std::string& AdapterClassname);

  // Game seconds before a failed kind is asked for again: 3, 6, 12, ... up to 120.
  static constexpr double kRetryFirst = 3.0;
  static constexpr double kRetryMax = 120.0;
  static constexpr double kBannerPassPeriod = 120.0;

 protected:
  void on_create() override;
  void on_start() override;
  void on_destroy() override;

 private:
  friend struct AdsManagerTestAccess;
  enum Kind { kInter, kRewarded, kRewardedInter, kAppOpen, kBanner1, kBanner2, kBannerMedium, kKindCount };

  dd::AdNetwork& net() const;
  bool reachable() const;
  // Wraps a network callback so it does nothing once this component is gone.
  template <class F>
  auto guard(F fn);

  void StartSequence();
  void OnInitializationComplete(const dd::InitializationStatus& status);

  // Full-screen ads.
  void LoadInterAd();
  void InterLoadStep();
  void LoadRewarded_Ad();
  void RewardedLoadStep();
  void LoadRewardedInterstitial();
  void RewardedInterLoadStep();
  void LoadAppOpenAd();
  void OnAppStateChanged(dd::AppState state);
  void ShowAppOpenAd();
  void InterAd_Show();
  void ShowRewardedAd(Delegate_Reward _delegate);
  void ShowRewardedInterstitialAd(Delegate_Reward _delegate);
  void userEarnedRewardCallback(const dd::Reward& reward);
  void adLoadCallbackHighECPM(const std::shared_ptr<dd::RewardedInterstitialAd>& ad);
  void BindInterstitialEvents(const std::shared_ptr<dd::InterstitialAd>& ad);
  void BindRewardedEvents(const std::shared_ptr<dd::RewardedAd>& ad);

  // Banners.
  dd::Routine CallBanner();
  void BannerPass();
  void Load_Banner1();
  void Load_Banner2();
  void Load_M_Banner();
  void BindSmallBannerFirstMediumEcpm(const std::shared_ptr<dd::BannerView>& view);
  void BindSmallBannerSecondMediumEcpm(const std::shared_ptr<dd::BannerView>& view);
  void BindMediumBannerEvents_M_Ecpm(const std::shared_ptr<dd::BannerView>& view);
  void ShowSmallBanner(const std::shared_ptr<dd::BannerView>& view, AdPosition pos);
  // Loads a failed slot's existing view again.
  void ReloadBanner(Kind slot);

  // Asks for kind `k`; when that cannot go ahead now (offline, no view yet) and no ad is held or
  // on its way, it is asked for again later.
  void Request(Kind k);
  bool HasAd(Kind k) const;
  // Failed loads are tried again with a doubling delay (3, 6, 12, ... up to 120 s of game time).
  void ScheduleRetry(Kind k);
  void ResetRetry(Kind k) { retry_delay_[k] = 0; }
  void Retry(Kind k);
  void LoadStarted(Kind k) {
    requested_[k] = true;
    ++in_flight_[k];
  }
  void LoadEnded(Kind k) {
    if (in_flight_[k] > 0) --in_flight_[k];
  }

  AD_IDs default_ids_;
  AD_IDs test_ids_;
  std::shared_ptr<dd::AppOpenAd> appOpenAd;
  bool isShowingAd = false;
  int a = 0;
  std::array<double, kKindCount> retry_delay_{};
  std::array<uint64_t, kKindCount> retry_call_{};
  std::array<bool, kKindCount> requested_{};  // the last Request went ahead
  std::array<int, kKindCount> in_flight_{};   // loads started and not completed
  struct ShowState {
    bool shown = false;
    bool closed = false;
  };
  std::shared_ptr<ShowState> ri_show_;  // of rewardedInterstitialAd
  std::weak_ptr<dd::AppOpenAd> app_open_bound_;
  dd::RoutineId banner_routine_ = 0;
  bool app_state_subscribed_ = false;
  uint64_t app_state_sub_ = 0;
  bool is_duplicate_ = false;
};
