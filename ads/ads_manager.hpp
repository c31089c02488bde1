#pragma once
// AdsManager: the game's ad service. Holds the ad unit identifiers, starts the ad network one second
// after its scene starts, keeps the state of every full-screen kind and banner slot, and offers the
// operations the rest of the game calls (interstitials at transitions, rewarded ads with a reward
// action, banner shows and hides). Every kind is one AdSlot, loaded, shown and bound by one path.
// One live instance (`Instance`), kept across scene loads, so its state is the run's; a later copy
// removes itself. Main thread only: network completions and events arrive on the main thread.
#include <array>
#include <cstdint>
#include <functional>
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

// What the ad service knows about one ad kind: its state, the ad or banner view it holds, its loads
// and retries, and the reward owed by the ad it put on screen. What differs between kinds (events,
// debug lines, gates, when a kind loads again) is data in the service's table of kinds.
struct AdSlot {
  AdsStatus status = AdsStatus::NotLoaded;
  bool loaded = false;     // holds a loaded ad (or a banner view with its ad) not used up yet
  bool tier = true;        // the kind's tier flag, where it has one: loads go ahead only while set
  int in_flight = 0;       // loads started and not completed
  bool requested = false;  // the last request went ahead
  double retry_delay = 0;  // wait before the next retry, game seconds; 0 after a success
  uint64_t retry_call = 0;
  std::shared_ptr<dd::FullScreenAd> ad;     // full-screen kinds
  std::shared_ptr<dd::BannerView> view;     // banner kinds; kept once created
  std::weak_ptr<dd::FullScreenAd> showing;  // the ad the last show that went ahead put up
  // The reward owed by `showing`: set only when a show goes ahead, paid at most once, so a call that
  // shows nothing, or an ad of the other kind, never replaces it.
  AdAction NotifyReward;
};

class AdsManager : public dd::Component {
  // The slots come first: the named fields below refer into them.
 public:
  enum Kind { kInter, kRewarded, kRewardedInter, kAppOpen, kBanner1, kBanner2, kBannerMedium, kKindCount };

 private:
  std::array<AdSlot, kKindCount> slots_{};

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

  // ---- run-time state; the service lives for the whole run, so this is the run's state ----
  AD_IDs* NETWORK_ID = &default_ids_;  // the identifiers in effect: Ad_Ids itself, or the test ones
  bool isNetworkInitialized = false;
  // The slots' fields under the names the rest of the game knows them by.
  std::shared_ptr<dd::FullScreenAd>& Interstitial_High_Ecpm = slots_[kInter].ad;
  std::shared_ptr<dd::FullScreenAd>& rewardBasedVideo = slots_[kRewarded].ad;
  std::shared_ptr<dd::FullScreenAd>& rewardedInterstitialAd = slots_[kRewardedInter].ad;
  bool& rewardedInterstitialHighECPMLoaded = slots_[kRewardedInter].loaded;
  std::shared_ptr<dd::BannerView>& SmallBanner_L_Medium_Ecpm = slots_[kBanner1].view;
  std::shared_ptr<dd::BannerView>& SmallBanner_R_Medium_Ecpm = slots_[kBanner2].view;
  std::shared_ptr<dd::BannerView>& MediumBannerMediumEcpm = slots_[kBannerMedium].view;
  AdsStatus& iAdStatus = slots_[kInter].status;
  AdsStatus& rAdStatus = slots_[kRewarded].status;
  AdsStatus& riAdStatus = slots_[kRewardedInter].status;
  AdsStatus& smallBannerStatus = slots_[kBanner1].status;
  AdsStatus& small2ndBannerStatus = slots_[kBanner2].status;
  AdsStatus& mediumBannerStatus = slots_[kBannerMedium].status;
  bool& isSmallBannerLoadedFirst = slots_[kBanner1].loaded;
  bool& isSmallBannerLoadedSecond = slots_[kBanner2].loaded;
  bool& isMediumBannerLoaded = slots_[kBannerMedium].loaded;
  bool& Interstitial_HighEcpm = slots_[kInter].tier;
  bool& RewardVideo_High_Ecpm = slots_[kRewarded].tier;

  static inline dd::Ref<AdsManager> Instance;  // empties itself when the service goes
  static inline bool Logs = false;             // set: Logging::Log writes nothing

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
  dd::AdNetwork& net() const;
  bool reachable() const;
  // Wraps a network callback so it does nothing once this component is gone.
  template <class F>
  auto guard(F fn);

  void StartSequence();
  void OnInitializationComplete(const dd::InitializationStatus& status);

  // The named requests of the start sequence; each is Request of its kind.
  void LoadInterAd() { Request(kInter); }
  void LoadRewarded_Ad() { Request(kRewarded); }
  void LoadRewardedInterstitial() { Request(kRewardedInter); }
  void LoadAppOpenAd() { Request(kAppOpen); }

  // Asks for kind `k`; when that cannot go ahead now (offline, ads removed) and no ad is held or on
  // its way, it is asked for again later.
  void Request(Kind k);
  bool HasAd(Kind k) const;
  // Full-screen kinds: the gates, then the load step (queued to the next frame, or at once).
  void LoadFullScreen(Kind k);
  void LoadStep(Kind k);
  void Loaded(Kind k, const std::shared_ptr<dd::FullScreenAd>& ad);
  void LoadFailed(Kind k, const std::string& error);
  // Attaches the opened, closed and failed-to-open handlers to one ad (at most once per ad).
  void Bind(Kind k, const std::shared_ptr<dd::FullScreenAd>& ad);
  void Opened(Kind k);
  void Closed(Kind k, const std::shared_ptr<dd::FullScreenAd>& ad);
  void FailedToOpen(Kind k, const std::shared_ptr<dd::FullScreenAd>& ad, const dd::AdError& e);
  // Puts kind `k`'s ad on screen, owing `reward`; false when it has no ad ready.
  bool Show(Kind k, Delegate_Reward reward);
  void Earned(Kind k, const std::shared_ptr<dd::FullScreenAd>& ad);
  // Runs the reward owed by `ad`, once.
  void Pay(Kind k, const std::shared_ptr<dd::FullScreenAd>& ad);
  void OnAppStateChanged(dd::AppState state);
  void ShowAppOpenAd();
  void InterAd_Show();
  void ShowRewardedAd(Delegate_Reward _delegate);
  void ShowRewardedInterstitialAd(Delegate_Reward _delegate);

  // Banners: a slot's view is created once, then loaded again in place when its load failed.
  dd::Routine CallBanner();
  void BannerPass();
  void LoadBanner(Kind k);
  void BindBanner(Kind k, const std::shared_ptr<dd::BannerView>& view);
  void ShowBanner(Kind k, AdPosition pos);
  void HideBanner(Kind k);

  // Failed loads are tried again with a doubling delay (3, 6, 12, ... up to 120 s of game time).
  void ScheduleRetry(Kind k);
  void ResetRetry(Kind k) { slots_[k].retry_delay = 0; }
  void Retry(Kind k);
  void LoadStarted(Kind k) {
    slots_[k].requested = true;
    ++slots_[k].in_flight;
  }
  void LoadEnded(Kind k) {
    if (slots_[k].in_flight > 0) --slots_[k].in_flight;
  }

  AD_IDs default_ids_;
  AD_IDs test_ids_;
  std::shared_ptr<dd::FullScreenAd>& appOpenAd = slots_[kAppOpen].ad;
  bool isShowingAd = false;  // an app-open ad is on screen
  // The rewarded kind Show_Ad_Reward tries next: 0 rewarded, 1 rewarded interstitial.
  int a = 0;
  dd::RoutineId banner_routine_ = 0;
  bool app_state_subscribed_ = false;
  uint64_t app_state_sub_ = 0;
  bool is_duplicate_ = false;
};
