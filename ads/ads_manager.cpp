#include "ads/ads_manager.hpp"

#include <fmt/format.h>
#include <algorithm>

#include "ads/ad_timer.hpp"
#include "ads/analytics_events.hpp"
#include "ads/inter_ad_calling.hpp"
#include "ads/logging.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/device/device.hpp"
#include "platform/prefs/preference_store.hpp"
#include "state/pref_keys.hpp"

namespace {
void Raise(AdEvents e) {
  AnalyticsEvents::LogSender(e);
}

std::string ErrorText(const std::optional<dd::AdError>& e) {
  return e ? e->to_string() : std::string();
}

// A shared "has this happened" flag for events that must be handled at most once per ad.
using OnceFlag = std::shared_ptr<bool>;
OnceFlag MakeOnce() {
  return std::make_shared<bool>(false);
}
bool FirstTime(const OnceFlag& f) {
  return !std::exchange(*f, true);
}
}  // namespace

const char* AdsStatusName(AdsStatus s) {
  switch (s) {
    case AdsStatus::NotLoaded:
      return "NotLoaded";
    case AdsStatus::Loading:
      return "Loading";
    case AdsStatus::Loaded:
      return "Loaded";
    case AdsStatus::NoInventory:
      return "NoInventory";
  }
  return "NotLoaded";
}

void AdsManager::ResetStatics() {
  Instance.reset();
  Logs = false;
  iAdStatus = rAdStatus = riAdStatus = AdsStatus::NotLoaded;
  smallBannerStatus = small2ndBannerStatus = mediumBannerStatus = AdsStatus::NotLoaded;
  isSmallBannerLoadedFirst = isSmallBannerLoadedSecond = isMediumBannerLoaded = false;
  Interstitial_HighEcpm = true;
  RewardVideo_High_Ecpm = true;
  NotifyReward = nullptr;
}

bool AdsManager::GetAdsStatus() {
  dd::Engine* e = dd::Engine::current();
  if (!e) return true;
  return dd::PreferenceStore::of(*e).get_text(Pref::RemoveAds.key, Pref::RemoveAds.def) != "true";
}

dd::AdNetwork& AdsManager::net() const {
  return dd::AdNetwork::of(engine());
}

bool AdsManager::reachable() const {
  return dd::Device::of(engine()).internet_reachable();
}

template <class F>
auto AdsManager::guard(F fn) {
  return [alive = alive_flag(), fn = std::move(fn)](auto&&... args) {
    if (*alive) fn(std::forward<decltype(args)>(args)...);
  };
}

// ---- creation and start-up ----

void AdsManager::on_create() {
  dd::Device::of(engine()).set_sleep_timeout(dd::SleepTimeout::NeverSleep);
  if (!Instance) {
    Instance = this;
  } else {
    is_duplicate_ = true;
    object().destroy();  // at the end of this frame; the steps below still run
  }
  object().keep_across_loads();
  dd::Log::line(std::string("isTest  ") + (Test_Ads ? "True" : "False"));
  if (Test_Ads) {
    const dd::TestUnitIds& t = net().test_unit_ids();
    test_ids_.Intersitial = t.interstitial;
    test_ids_.Rewarded_Ad = t.rewarded;
    test_ids_.Interstitial_Rewarded_Ad = t.rewarded_interstitial;
    test_ids_.AppOpen_Ad = t.app_open;
    test_ids_.Banner_1_ME = t.banner;
    test_ids_.Banner_2_ME = t.banner;
    test_ids_.Big_Banner_ME = t.banner;
    NETWORK_ID = &test_ids_;
  } else {
    NETWORK_ID = &Ad_Ids;
  }
}

void AdsManager::on_start() {
  if (is_duplicate_) return;
  invoke_after(1.0, &AdsManager::Network_Init);
}

void AdsManager::on_destroy() {
  if (app_state_subscribed_) net().app_state_changed().remove(app_state_sub_);
  if (Instance.get() == this) Instance.reset();
}

void AdsManager::Network_Init() {
  Raise(AdEvents::Initializing);
  net().initialize(guard([this](const dd::InitializationStatus& s) { OnInitializationComplete(s); }));
}

void AdsManager::OnInitializationComplete(const dd::InitializationStatus& status) {
  for (const auto& [class_name, adapter] : status.adapter_status_map()) {
    if (adapter.initialization_state == dd::AdapterState::NotReady) {
      Logging::Log("QRT -> Adapter: " + adapter.description + " not ready.Name=" + class_name);
    } else if (adapter.initialization_state == dd::AdapterState::Ready) {
      Raise(AdEvents::Initialized);
      MediationAdapterConsent(class_name);
    }
  }
}

void AdsManager::MediationAdapterConsent(const std::string& AdapterClassname) {
  if (AdapterClassname.find("ExampleClass") != std::string::npos) StartSequence();
  if (AdapterClassname.find("MobileAds") != std::string::npos) StartSequence();
}

void AdsManager::StartSequence() {
  isNetworkInitialized = true;
  Request(kAppOpen);
  if (banner_routine_ && engine().routines().running(banner_routine_))
    BannerPass();  // the routine already repeats its pass; one more pass now
  else
    banner_routine_ = start_routine(CallBanner());
  Request(kInter);
  Request(kRewardedInter);
  Request(kRewarded);
  // Subscribed once per run: a second start sequence must not double every foreground show.
  if (!app_state_subscribed_) {
    app_state_subscribed_ = true;
    app_state_sub_ = net().app_state_changed().add(guard([this](dd::AppState s) { OnAppStateChanged(s); }));
  }
}

// ---- requests and retries ----

void AdsManager::Request(Kind k) {
  requested_[k] = false;
  switch (k) {
    case kInter:
      LoadInterAd();
      break;
    case kRewarded:
      LoadRewarded_Ad();
      break;
    case kRewardedInter:
      LoadRewardedInterstitial();
      break;
    case kAppOpen:
      LoadAppOpenAd();
      break;
    case kBanner1:
      if (!SmallBanner_L_Medium_Ecpm)
        Load_Banner1();
      else
        ReloadBanner(k);
      break;
    case kBanner2:
      if (!SmallBanner_R_Medium_Ecpm)
        Load_Banner2();
      else
        ReloadBanner(k);
      break;
    case kBannerMedium:
      if (!MediumBannerMediumEcpm)
        Load_M_Banner();
      else
        ReloadBanner(k);
      break;
    case kKindCount:
      break;
  }
  if (!requested_[k] && !HasAd(k) && in_flight_[k] == 0 && isNetworkInitialized) ScheduleRetry(k);
}

bool AdsManager::HasAd(Kind k) const {
  switch (k) {
    case kInter:
      return Interstitial_High_Ecpm && Interstitial_High_Ecpm->can_show();
    case kRewarded:
      return rewardBasedVideo && rewardBasedVideo->can_show();
    case kRewardedInter:
      return rewardedInterstitialAd && rewardedInterstitialHighECPMLoaded;
    case kAppOpen:
      return appOpenAd != nullptr;
    case kBanner1:
      return isSmallBannerLoadedFirst;
    case kBanner2:
      return isSmallBannerLoadedSecond;
    case kBannerMedium:
      return isMediumBannerLoaded;
    case kKindCount:
      break;
  }
  return false;
}

void AdsManager::ScheduleRetry(Kind k) {
  retry_delay_[k] = retry_delay_[k] <= 0 ? kRetryFirst : std::min(retry_delay_[k] * 2, kRetryMax);
  if (retry_call_[k]) cancel_invoke(retry_call_[k]);
  retry_call_[k] = invoke_after_fn(retry_delay_[k], [this, k] {
    retry_call_[k] = 0;
    Retry(k);
  });
}

void AdsManager::Retry(Kind k) {
  // A retry that starts lets the load go ahead again.
  if (k == kInter) Interstitial_HighEcpm = true;
  if (k == kRewarded) {
    RewardVideo_High_Ecpm = true;
    if (rAdStatus == AdsStatus::Loading && in_flight_[k] == 0) rAdStatus = AdsStatus::NoInventory;
  }
  Request(k);
}

// ---- interstitial ----

void AdsManager::LoadInterAd() {
  if (!isNetworkInitialized) return;
  if (Interstitial_High_Ecpm && Interstitial_High_Ecpm->can_show()) return;
  if (iAdStatus == AdsStatus::Loading) return;
  if (!GetAdsStatus() || !reachable() || !Interstitial_HighEcpm) return;
  requested_[kInter] = true;
  net().run_on_main_thread(guard([this] { InterLoadStep(); }));
}

void AdsManager::InterLoadStep() {
  dd::AdRequest request = dd::AdRequest::default_request();
  iAdStatus = AdsStatus::Loading;
  Raise(AdEvents::LoadInterstitial_High_Ecpm);
  LoadStarted(kInter);
  net().load_interstitial(
      NETWORK_ID->Intersitial, request,
      guard([this](std::shared_ptr<dd::InterstitialAd> ad, std::optional<dd::LoadAdError> error) {
        LoadEnded(kInter);
        if (!ad || error) {
          dd::Log::line("interstitial ad failed to load an ad with error : " + ErrorText(error));
          iAdStatus = AdsStatus::NoInventory;
          Raise(AdEvents::Interstitial_NoInventory_High_Ecpm);
          Interstitial_HighEcpm = false;
          ScheduleRetry(kInter);
          return;
        }
        dd::Log::line("Interstitial ad loaded with response : " + ad->response_info());
        Raise(AdEvents::Interstitial_Loaded_High_Ecpm);
        Interstitial_High_Ecpm = ad;
        net().run_on_main_thread(guard([this, ad] { BindInterstitialEvents(ad); }));
        iAdStatus = AdsStatus::Loaded;
        Interstitial_HighEcpm = true;
        ResetRetry(kInter);
      }));
}

void AdsManager::BindInterstitialEvents(const std::shared_ptr<dd::InterstitialAd>& ad) {
  std::weak_ptr<dd::InterstitialAd> weak = ad;
  OnceFlag closed = MakeOnce();
  ad->on_opened.add(guard([] {
    iAdStatus = AdsStatus::NotLoaded;
    if (Interstitial_HighEcpm) Raise(AdEvents::Interstitial_Displayed_High_Ecpm);
  }));
  ad->on_closed.add(guard([this, weak, closed] {
    if (!FirstTime(closed)) return;
    iAdStatus = AdsStatus::NotLoaded;
    if (!Interstitial_HighEcpm) return;
    // A destroyed ad reports that it cannot be shown, so the next load goes ahead.
    if (auto a = weak.lock()) a->destroy();
    Raise(AdEvents::Interstitial_Closed_High_Ecpm);
    ShowAppOpenAd();
    invoke_after_fn(3.0, [this] { Request(kInter); });
  }));
  // Not an event the ad kind reports to analytics; an ad that can no longer be shown is replaced.
  ad->on_failed_to_open.add(guard([this, weak](const dd::AdError& e) {
    dd::Log::line("interstitial ad failed to open full screen content with error : " + e.to_string());
    auto a = weak.lock();
    if (a && !a->can_show() && Interstitial_High_Ecpm == a) {
      iAdStatus = AdsStatus::NotLoaded;
      invoke_after_fn(3.0, [this] { Request(kInter); });
    }
  }));
}

void AdsManager::InterAd_Show() {
  if (!GetAdsStatus() || !isNetworkInitialized || !Interstitial_HighEcpm) return;
  if (Interstitial_High_Ecpm && Interstitial_High_Ecpm->can_show()) {
    Raise(AdEvents::Interstitial_WillDisplay_High_Ecpm);
    Interstitial_High_Ecpm->show();
  }
}

void AdsManager::ShowInterstitialAd() {
  if (AdTimer::instance) AdTimer::instance->timestart = 0.0f;
  InterAd_Show();
}

void AdsManager::Show_Ad_Inter(LoadingComplete LoadingComplete, bool fakeLoading) {
  if (GetAdsStatus() && reachable() && Interstitial_High_Ecpm && Interstitial_High_Ecpm->can_show()) {
    if (Fake_load) {
      Fake_load->IsFakeLoading = fakeLoading;
      Fake_load->Notify = LoadingComplete;
      Fake_load->OpenFake_Loading();
      return;
    }
    // No fake loading screen in reach: show the interstitial at once and carry the transition on.
    ShowInterstitialAd();
    if (!fakeLoading && LoadingComplete) LoadingComplete();
    return;
  }
  if (LoadingComplete) LoadingComplete();
}

// ---- rewarded ----

void AdsManager::LoadRewarded_Ad() {
  if (!isNetworkInitialized) return;
  if (rewardBasedVideo && rewardBasedVideo->can_show()) return;
  if (rAdStatus == AdsStatus::Loading) return;
  if (!reachable() || !RewardVideo_High_Ecpm) return;
  requested_[kRewarded] = true;
  net().run_on_main_thread(guard([this] { RewardedLoadStep(); }));
}

void AdsManager::RewardedLoadStep() {
  dd::AdRequest request = dd::AdRequest::default_request();
  Raise(AdEvents::LoadRewarded_Ad_High_Ecpm);
  rAdStatus = AdsStatus::Loading;
  LoadStarted(kRewarded);
  net().load_rewarded(NETWORK_ID->Rewarded_Ad, request,
                      guard([this](std::shared_ptr<dd::RewardedAd> ad, std::optional<dd::LoadAdError> error) {
                        LoadEnded(kRewarded);
                        if (!ad || error) {
                          dd::Log::line("Rewarded ad failed to load an ad with error : " + ErrorText(error));
                          if (RewardVideo_High_Ecpm) {
                            RewardVideo_High_Ecpm = false;
                            rAdStatus = AdsStatus::NoInventory;
                            Raise(AdEvents::Rewarded_Ad_NoInventory_High_Ecpm);
                          }
                          ScheduleRetry(kRewarded);
                          return;
                        }
                        dd::Log::line("Rewarded ad loaded with response : " + ad->response_info());
                        Raise(AdEvents::Rewarded_Ad_Loaded_High_Ecpm);
                        rewardBasedVideo = ad;
                        net().run_on_main_thread(guard([this, ad] { BindRewardedEvents(ad); }));
                        if (RewardVideo_High_Ecpm) rAdStatus = AdsStatus::Loaded;
                        ResetRetry(kRewarded);
                      }));
}

void AdsManager::BindRewardedEvents(const std::shared_ptr<dd::RewardedAd>& ad) {
  std::weak_ptr<dd::RewardedAd> weak = ad;
  OnceFlag closed = MakeOnce();
  ad->on_opened.add(guard([] {
    if (RewardVideo_High_Ecpm) {
      rAdStatus = AdsStatus::NotLoaded;
      Raise(AdEvents::Rewarded_Ad_Displayed_High_Ecpm);
    }
    dd::Log::line("Rewarded ad full screen content opened.");
  }));
  ad->on_closed.add(guard([this, weak, closed] {
    if (!FirstTime(closed)) return;
    if (RewardVideo_High_Ecpm) {
      Raise(AdEvents::Rewarded_Ad_Closed_High_Ecpm);
      rAdStatus = AdsStatus::NotLoaded;
      if (rewardBasedVideo == weak.lock()) rewardBasedVideo.reset();
      Request(kRewarded);
    }
    dd::Log::line("Rewarded ad full screen content closed.");
  }));
  ad->on_failed_to_open.add(guard([](const dd::AdError& e) {
    if (RewardVideo_High_Ecpm) {
      Raise(AdEvents::RewardedInterstitialNoInventory_H_ECPM);
      rAdStatus = AdsStatus::NotLoaded;
    }
    dd::Log::line("Rewarded ad failed to open full screen content with error : " + e.to_string());
  }));
}

void AdsManager::ShowRewardedAd(Delegate_Reward _delegate) {
  if (!RewardVideo_High_Ecpm) return;
  NotifyReward = _delegate;
  Raise(AdEvents::ShowRewarded_Ad_High_Ecpm);
  if (rewardBasedVideo && rewardBasedVideo->can_show()) {
    Raise(AdEvents::Rewarded_Ad_WillDisplay_High_Ecpm);
    OnceFlag paid = MakeOnce();  // one reward per ad shown, however often the network reports it
    rewardBasedVideo->show(guard([paid](const dd::Reward&) {
      if (!RewardVideo_High_Ecpm) return;
      if (!FirstTime(paid)) return;
      Raise(AdEvents::RewardedInterstitialAdReward_H_ECPM);
      if (NotifyReward) NotifyReward();
    }));
  }
}

void AdsManager::Show_Ad_Reward(Delegate_Reward _delegate) {
  if (a == 1) {
    ShowRewardedInterstitialAd(_delegate);
    a = 0;
  } else if (a == 0) {
    ShowRewardedAd(_delegate);
    a = 1;
  }
}

bool AdsManager::IsRewardAdReady() {
  return (rewardBasedVideo && rewardBasedVideo->can_show()) ||
         (rewardedInterstitialAd && rewardedInterstitialHighECPMLoaded);
}

// ---- rewarded interstitial ----

void AdsManager::LoadRewardedInterstitial() {
  if (!isNetworkInitialized) return;
  if (rewardedInterstitialAd && rewardedInterstitialHighECPMLoaded) return;
  if (riAdStatus == AdsStatus::Loading) return;
  if (!reachable()) return;
  requested_[kRewardedInter] = true;
  net().run_on_main_thread(guard([this] { RewardedInterLoadStep(); }));
}

void AdsManager::RewardedInterLoadStep() {
  dd::AdRequest request = dd::AdRequest::default_request();
  Raise(AdEvents::LoadRewardedInterstitialAd_H_ECPM);
  riAdStatus = AdsStatus::Loading;
  LoadStarted(kRewardedInter);
  net().load_rewarded_interstitial(
      NETWORK_ID->Interstitial_Rewarded_Ad, request,
      guard([this](std::shared_ptr<dd::RewardedInterstitialAd> ad, std::optional<dd::LoadAdError> error) {
        LoadEnded(kRewardedInter);
        if (!ad || error) {
          dd::Log::line("rewarded interstitial ad failed to load an ad with error : " + ErrorText(error));
          Raise(AdEvents::RewardedInterstitialNoInventory_H_ECPM);
          riAdStatus = AdsStatus::NoInventory;
          ScheduleRetry(kRewardedInter);
          return;
        }
        dd::Log::line("Rewarded interstitial ad loaded with response : " + ad->response_info());
        rewardedInterstitialAd = ad;
        ri_show_ = std::make_shared<ShowState>();
        net().run_on_main_thread(guard([this, ad] { adLoadCallbackHighECPM(ad); }));
        rewardedInterstitialHighECPMLoaded = true;
        ResetRetry(kRewardedInter);
      }));
}

void AdsManager::adLoadCallbackHighECPM(const std::shared_ptr<dd::RewardedInterstitialAd>& ad) {
  std::shared_ptr<ShowState> state = rewardedInterstitialAd == ad ? ri_show_ : std::make_shared<ShowState>();
  ad->on_opened.add(guard([] {
    Raise(AdEvents::RewardedInterstitialAdDisplayed_H_ECPM);
    riAdStatus = AdsStatus::NotLoaded;
    dd::Log::line("Rewarded interstitial ad full screen content opened.");
  }));
  ad->on_closed.add(guard([this, state] {
    // One close per ad, and only for an ad that was shown: a stray close pays nothing.
    if (state->closed || !state->shown) return;
    state->closed = true;
    rewardedInterstitialHighECPMLoaded = false;
    riAdStatus = AdsStatus::NotLoaded;
    Raise(AdEvents::RewardedInterstitialAdClosed_H_ECPM);
    if (NotifyReward) NotifyReward();
    Request(kRewardedInter);
    dd::Log::line("Rewarded interstitial ad full screen content closed.");
  }));
  ad->on_failed_to_open.add(guard([state](const dd::AdError& e) {
    state->shown = false;
    riAdStatus = AdsStatus::NotLoaded;
    dd::Log::line("Rewarded interstitial ad failed to open full screen content with error : " +
                  e.to_string());
  }));
}

void AdsManager::ShowRewardedInterstitialAd(Delegate_Reward _delegate) {
  NotifyReward = _delegate;
  Raise(AdEvents::ShowRewardedInterstitialAd_H_ECPM);
  if (rewardedInterstitialAd && rewardedInterstitialHighECPMLoaded) {
    if (ri_show_) ri_show_->shown = true;
    rewardedInterstitialAd->show(guard([this](const dd::Reward& r) { userEarnedRewardCallback(r); }));
  }
}

void AdsManager::userEarnedRewardCallback(const dd::Reward&) {
  Raise(AdEvents::RewardedInterstitialAdReward_H_ECPM);
}

// ---- app-open ----

void AdsManager::LoadAppOpenAd() {
  if (!isNetworkInitialized || appOpenAd || !GetAdsStatus() || !reachable()) return;
  if (in_flight_[kAppOpen] > 0) return;  // one app-open load at a time
  LoadStarted(kAppOpen);
  net().load_app_open(
      NETWORK_ID->AppOpen_Ad, App_Orientation, dd::AdRequest::default_request(),
      guard([this](std::shared_ptr<dd::AppOpenAd> ad, std::optional<dd::LoadAdError> error) {
        LoadEnded(kAppOpen);
        if (!ad || error) {
          dd::Log::line(fmt::format("Failed to load the ad. (reason: {0})", ErrorText(error)));
          ScheduleRetry(kAppOpen);
          return;
        }
        appOpenAd = ad;
        ResetRetry(kAppOpen);
      }));
}

void AdsManager::OnAppStateChanged(dd::AppState state) {
  if (state == dd::AppState::Foreground) ShowAppOpenAd();
}

void AdsManager::ShowAppOpenAd() {
  if (!GetAdsStatus() || !isNetworkInitialized || !appOpenAd || isShowingAd) return;
  std::shared_ptr<dd::AppOpenAd> ad = appOpenAd;
  // Handlers once per ad: a second show of the same ad must not double its close.
  if (app_open_bound_.lock() != ad) {
    app_open_bound_ = ad;
    std::weak_ptr<dd::AppOpenAd> weak = ad;
    ad->on_opened.add(guard([this] {
      dd::Log::line("Displayed app open ad");
      isShowingAd = true;
      dd::Log::line("App open ad full screen content opened.");
    }));
    ad->on_closed.add(guard([this, weak] {
      dd::Log::line("Closed app open ad");
      if (appOpenAd == weak.lock()) appOpenAd.reset();
      isShowingAd = false;
      invoke_after_fn(2.0, [this] { Request(kAppOpen); });
    }));
    ad->on_failed_to_open.add(guard([this, weak](const dd::AdError& e) {
      dd::Log::line(fmt::format("Failed to present the ad (reason: {0})", e.message));
      if (appOpenAd == weak.lock()) appOpenAd.reset();
      invoke_after_fn(2.0, [this] { Request(kAppOpen); });
    }));
  }
  ad->show();
}

// ---- banners ----

dd::Routine AdsManager::CallBanner() {
  for (;;) {
    BannerPass();
    co_await dd::wait_seconds(kBannerPassPeriod);
  }
}

void AdsManager::BannerPass() {
  if (!SmallBanner_L_Medium_Ecpm)
    Load_Banner1();
  else
    ReloadBanner(kBanner1);
  if (!SmallBanner_R_Medium_Ecpm)
    Load_Banner2();
  else
    ReloadBanner(kBanner2);
  if (!MediumBannerMediumEcpm)
    Load_M_Banner();
  else
    ReloadBanner(kBannerMedium);
}

void AdsManager::Load_Banner1() {
  if (!GetAdsStatus() || isSmallBannerLoadedFirst || smallBannerStatus == AdsStatus::Loading || !reachable())
    return;
  SmallBanner_L_Medium_Ecpm = net().create_banner(NETWORK_ID->Banner_1_ME, dd::AdSize::banner(), banner1);
  std::shared_ptr<dd::BannerView> view = SmallBanner_L_Medium_Ecpm;
  dd::AdRequest request = dd::AdRequest::default_request();
  net().run_on_main_thread(guard([this, view] { BindSmallBannerFirstMediumEcpm(view); }));
  dd::Log::line("Loading banner ad.");
  LoadStarted(kBanner1);
  view->load_ad(request);
  view->hide();
  Show_BannerAd1();
}

void AdsManager::Load_Banner2() {
  if (!GetAdsStatus() || isSmallBannerLoadedSecond || small2ndBannerStatus == AdsStatus::Loading ||
      !reachable())
    return;
  SmallBanner_R_Medium_Ecpm = net().create_banner(NETWORK_ID->Banner_2_ME, dd::AdSize::banner(), banner2);
  std::shared_ptr<dd::BannerView> view = SmallBanner_R_Medium_Ecpm;
  BindSmallBannerSecondMediumEcpm(view);
  dd::AdRequest request = dd::AdRequest::default_request();
  LoadStarted(kBanner2);
  view->load_ad(request);
  view->hide();
  Show_BannerAd2();
}

void AdsManager::Load_M_Banner() {
  if (!GetAdsStatus() || isMediumBannerLoaded || mediumBannerStatus == AdsStatus::Loading || !reachable())
    return;
  Raise(AdEvents::MediumBanner_Load_MediumEcpm);
  MediumBannerMediumEcpm =
      net().create_banner(NETWORK_ID->Big_Banner_ME, dd::AdSize::medium_rectangle(), AdPosition::BottomLeft);
  std::shared_ptr<dd::BannerView> view = MediumBannerMediumEcpm;
  net().run_on_main_thread(guard([this, view] { BindMediumBannerEvents_M_Ecpm(view); }));
  LoadStarted(kBannerMedium);
  view->load_ad(dd::AdRequest::default_request());
  view->hide();
}

void AdsManager::ReloadBanner(Kind slot) {
  std::shared_ptr<dd::BannerView> view = slot == kBanner1   ? SmallBanner_L_Medium_Ecpm
                                         : slot == kBanner2 ? SmallBanner_R_Medium_Ecpm
                                                            : MediumBannerMediumEcpm;
  if (!view || HasAd(slot) || in_flight_[slot] > 0 || !GetAdsStatus() || !reachable()) return;
  if (slot == kBannerMedium) Raise(AdEvents::MediumBanner_Load_MediumEcpm);
  LoadStarted(slot);
  view->load_ad(dd::AdRequest::default_request());
}

void AdsManager::BindSmallBannerFirstMediumEcpm(const std::shared_ptr<dd::BannerView>& view) {
  view->on_loaded.add(guard([this] {
    LoadEnded(kBanner1);
    isSmallBannerLoadedFirst = true;
    smallBannerStatus = AdsStatus::Loaded;
    ResetRetry(kBanner1);
  }));
  view->on_load_failed.add(guard([this](const dd::LoadAdError& e) {
    LoadEnded(kBanner1);
    isSmallBannerLoadedFirst = false;
    smallBannerStatus = AdsStatus::NoInventory;
    dd::Log::line("Banner view failed to load an ad with error : " + e.to_string());
    ScheduleRetry(kBanner1);
  }));
}

void AdsManager::BindSmallBannerSecondMediumEcpm(const std::shared_ptr<dd::BannerView>& view) {
  view->on_loaded.add(guard([this] {
    LoadEnded(kBanner2);
    isSmallBannerLoadedSecond = true;
    small2ndBannerStatus = AdsStatus::Loaded;
    ResetRetry(kBanner2);
  }));
  view->on_load_failed.add(guard([this](const dd::LoadAdError&) {
    LoadEnded(kBanner2);
    isSmallBannerLoadedSecond = false;
    small2ndBannerStatus = AdsStatus::NoInventory;
    ScheduleRetry(kBanner2);
  }));
}

void AdsManager::BindMediumBannerEvents_M_Ecpm(const std::shared_ptr<dd::BannerView>& view) {
  view->on_loaded.add(guard([this] {
    LoadEnded(kBannerMedium);
    mediumBannerStatus = AdsStatus::Loaded;
    Raise(AdEvents::MediumBanner_Loaded_MediumEcpm);
    isMediumBannerLoaded = true;
    ResetRetry(kBannerMedium);
  }));
  view->on_load_failed.add(guard([this](const dd::LoadAdError&) {
    LoadEnded(kBannerMedium);
    mediumBannerStatus = AdsStatus::NotLoaded;
    Raise(AdEvents::MediumBanner_NoInventory_MediumEcpm);
    isMediumBannerLoaded = false;
    ScheduleRetry(kBannerMedium);
  }));
  view->on_opened.add(guard([] {
    Raise(AdEvents::MediumBanner_Displayed_MediumEcpm);
    dd::Log::line("Banner view full screen content opened.");
  }));
  view->on_closed.add(guard([] { dd::Log::line("Banner view full screen content closed."); }));
}

void AdsManager::ShowSmallBanner(const std::shared_ptr<dd::BannerView>& view, AdPosition pos) {
  if (view) view->hide();
  if (GetAdsStatus() && isNetworkInitialized && view) {
    try {
      view->hide();
      view->show();
      view->set_position(pos);
    } catch (...) {
      // A network error while showing is no reason to stop the game.
    }
  }
}

void AdsManager::Show_BannerAd1() {
  ShowSmallBanner(SmallBanner_L_Medium_Ecpm, banner1);
}
void AdsManager::Show_BannerAd2() {
  ShowSmallBanner(SmallBanner_R_Medium_Ecpm, banner2);
}

void AdsManager::Hide_BannerAd1() {
  if (SmallBanner_L_Medium_Ecpm) SmallBanner_L_Medium_Ecpm->hide();
}
void AdsManager::Hide_BannerAd2() {
  if (SmallBanner_R_Medium_Ecpm) SmallBanner_R_Medium_Ecpm->hide();
}

void AdsManager::Show_BannerAd_Medium(AdPosition ad_pos) {
  if (!GetAdsStatus() || !isNetworkInitialized || !MediumBannerMediumEcpm) return;
  try {
    Raise(AdEvents::MediumBanner_Show_MediumEcpm);
    MediumBannerMediumEcpm->hide();
    MediumBannerMediumEcpm->show();
    MediumBannerMediumEcpm->set_position(ad_pos);
  } catch (...) {
    // As for the small banners: swallowed.
  }
}

void AdsManager::Hide_BannerAd_Medium() {
  if (MediumBannerMediumEcpm) MediumBannerMediumEcpm->hide();
}
