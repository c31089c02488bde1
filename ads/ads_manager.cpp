#include "ads/ads_manager.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <optional>
#include <utility>

#include "ads/ad_timer.hpp"
#include "ads/analytics_events.hpp"
#include "ads/inter_ad_calling.hpp"
#include "ads/logging.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/device/device.hpp"
#include "platform/prefs/preference_store.hpp"
#include "state/pref_keys.hpp"

namespace {
using Kind = AdsManager::Kind;
using AnyAd = std::shared_ptr<dd::FullScreenAd>;
using AnyDone = std::function<void(AnyAd, std::optional<dd::LoadAdError>)>;
// Starts one load of a full-screen kind: the network has a typed call per kind.
using Loader = void (*)(dd::AdNetwork&, const std::string& unit, dd::ScreenOrientation, AnyDone);
using Event = std::optional<AdEvents>;

template <class Ad>
dd::LoadCompletion<Ad> Erased(AnyDone done) {
  return [done = std::move(done)](std::shared_ptr<Ad> ad, std::optional<dd::LoadAdError> e) {
    done(std::move(ad), std::move(e));
  };
}

// When a full-screen kind counts as ready to show.
enum class Ready { CanShow, LoadedFlag, Held };

// Everything that differs between the ad kinds. The one load, show and bind path reads it.
struct KindRules {
  std::string AD_IDs::*unit;
  Loader load = nullptr;             // full-screen kinds; banners create a view instead
  bool checks_ads_status = true;     // loads and shows stop while ads are removed
  bool queued = true;                // the load step and the handlers wait for the next frame
  bool has_tier = false;             // loads stop at a cleared tier flag; a retry sets it again
  bool loaded_sets_tier = false;     // a loaded ad sets the tier flag again
  bool tier_gates_handlers = false;  // a cleared tier flag leaves status and events alone
  Ready ready = Ready::CanShow;
  bool loaded_sets_status = true;  // otherwise the status stays Loading until the ad opens
  AdsStatus failed_status = AdsStatus::NoInventory;
  // On close: destroy the ad and keep it (it then reports it cannot show), or forget it.
  bool destroys_on_close = false;
  bool forgets_on_close = false;
  bool pays_on_close = false;  // the reward is due when the ad closes; otherwise when it is earned
  bool shows_app_open_after = false;
  bool marks_showing = false;            // isShowingAd while the ad is up
  double reload_after_close = 0;         // game seconds; 0 at once
  double reload_after_failed_open = -1;  // < 0: a failed show keeps the ad and loads nothing
  bool failed_open_forgets = false;      // otherwise only an ad that can no longer show is replaced
  Event load_ev{}, loaded_ev{}, no_inventory_ev{}, show_ev{}, will_display_ev{}, displayed_ev{}, closed_ev{},
      earned_ev{}, failed_open_ev{};
  const char* failed_line = nullptr;  // {0}: the error's text
  const char* loaded_line = nullptr;  // followed by the response text
  const char* opened_lines[2] = {};
  const char* closing_line = nullptr;      // before the close's steps
  const char* closed_line = nullptr;       // after them
  const char* failed_open_line = nullptr;  // {0}: the error's text (or its message)
  bool failed_open_message = false;
  // Banners.
  dd::AdSize size{};
  AdPosition AdsManager::*position = nullptr;  // empty: bottom left
  const char* loading_line = nullptr;
  bool shown_on_load = false;
  bool hides_before_show = false;  // hidden first, even when it may not be shown
};

const KindRules kRules[AdsManager::kKindCount] = {
    // kInter
    {.unit = &AD_IDs::Intersitial,
     .load =
         [](dd::AdNetwork& n, const std::string& u, dd::ScreenOrientation, AnyDone d) {
           n.load_interstitial(u, dd::AdRequest::default_request(), Erased<dd::InterstitialAd>(std::move(d)));
         },
     .has_tier = true,
     .loaded_sets_tier = true,
     .destroys_on_close = true,
     .shows_app_open_after = true,
     .reload_after_close = 3.0,
     .reload_after_failed_open = 3.0,
     .load_ev = AdEvents::LoadInterstitial_High_Ecpm,
     .loaded_ev = AdEvents::Interstitial_Loaded_High_Ecpm,
     .no_inventory_ev = AdEvents::Interstitial_NoInventory_High_Ecpm,
     .will_display_ev = AdEvents::Interstitial_WillDisplay_High_Ecpm,
     .displayed_ev = AdEvents::Interstitial_Displayed_High_Ecpm,
     .closed_ev = AdEvents::Interstitial_Closed_High_Ecpm,
     .failed_line = "interstitial ad failed to load an ad with error : {0}",
     .loaded_line = "Interstitial ad loaded with response : ",
     .failed_open_line = "interstitial ad failed to open full screen content with error : {0}"},
    // kRewarded: loads and shows also while ads are removed
    {.unit = &AD_IDs::Rewarded_Ad,
     .load =
         [](dd::AdNetwork& n, const std::string& u, dd::ScreenOrientation, AnyDone d) {
           n.load_rewarded(u, dd::AdRequest::default_request(), Erased<dd::RewardedAd>(std::move(d)));
         },
     .checks_ads_status = false,
     .has_tier = true,
     .tier_gates_handlers = true,
     .forgets_on_close = true,
     .load_ev = AdEvents::LoadRewarded_Ad_High_Ecpm,
     .loaded_ev = AdEvents::Rewarded_Ad_Loaded_High_Ecpm,
     .no_inventory_ev = AdEvents::Rewarded_Ad_NoInventory_High_Ecpm,
     .show_ev = AdEvents::ShowRewarded_Ad_High_Ecpm,
     .will_display_ev = AdEvents::Rewarded_Ad_WillDisplay_High_Ecpm,
     .displayed_ev = AdEvents::Rewarded_Ad_Displayed_High_Ecpm,
     .closed_ev = AdEvents::Rewarded_Ad_Closed_High_Ecpm,
     .earned_ev = AdEvents::RewardedInterstitialAdReward_H_ECPM,
     .failed_open_ev = AdEvents::RewardedInterstitialNoInventory_H_ECPM,
     .failed_line = "Rewarded ad failed to load an ad with error : {0}",
     .loaded_line = "Rewarded ad loaded with response : ",
     .opened_lines = {"Rewarded ad full screen content opened."},
     .closed_line = "Rewarded ad full screen content closed.",
     .failed_open_line = "Rewarded ad failed to open full screen content with error : {0}"},
    // kRewardedInter: pays when it closes, watched to the end or not
    {.unit = &AD_IDs::Interstitial_Rewarded_Ad,
     .load =
         [](dd::AdNetwork& n, const std::string& u, dd::ScreenOrientation, AnyDone d) {
           n.load_rewarded_interstitial(u, dd::AdRequest::default_request(),
                                        Erased<dd::RewardedInterstitialAd>(std::move(d)));
         },
     .checks_ads_status = false,
     .ready = Ready::LoadedFlag,
     .loaded_sets_status = false,
     .pays_on_close = true,
     .load_ev = AdEvents::LoadRewardedInterstitialAd_H_ECPM,
     .no_inventory_ev = AdEvents::RewardedInterstitialNoInventory_H_ECPM,
     .show_ev = AdEvents::ShowRewardedInterstitialAd_H_ECPM,
     .displayed_ev = AdEvents::RewardedInterstitialAdDisplayed_H_ECPM,
     .closed_ev = AdEvents::RewardedInterstitialAdClosed_H_ECPM,
     .earned_ev = AdEvents::RewardedInterstitialAdReward_H_ECPM,
     .failed_line = "rewarded interstitial ad failed to load an ad with error : {0}",
     .loaded_line = "Rewarded interstitial ad loaded with response : ",
     .opened_lines = {"Rewarded interstitial ad full screen content opened."},
     .closed_line = "Rewarded interstitial ad full screen content closed.",
     .failed_open_line = "Rewarded interstitial ad failed to open full screen content with error : {0}"},
    // kAppOpen: loaded at once, not through the main-thread queue; no analytics events
    {.unit = &AD_IDs::AppOpen_Ad,
     .load =
         [](dd::AdNetwork& n, const std::string& u, dd::ScreenOrientation o, AnyDone d) {
           n.load_app_open(u, o, dd::AdRequest::default_request(), Erased<dd::AppOpenAd>(std::move(d)));
         },
     .queued = false,
     .ready = Ready::Held,
     .failed_status = AdsStatus::NotLoaded,
     .forgets_on_close = true,
     .marks_showing = true,
     .reload_after_close = 2.0,
     .reload_after_failed_open = 2.0,
     .failed_open_forgets = true,
     .failed_line = "Failed to load the ad. (reason: {0})",
     .opened_lines = {"Displayed app open ad", "App open ad full screen content opened."},
     .closing_line = "Closed app open ad",
     .failed_open_line = "Failed to present the ad (reason: {0})",
     .failed_open_message = true},
    // kBanner1
    {.unit = &AD_IDs::Banner_1_ME,
     .failed_line = "Banner view failed to load an ad with error : {0}",
     .size = dd::AdSize::banner(),
     .position = &AdsManager::banner1,
     .loading_line = "Loading banner ad.",
     .shown_on_load = true,
     .hides_before_show = true},
    // kBanner2: its handlers are attached at once
    {.unit = &AD_IDs::Banner_2_ME,
     .queued = false,
     .size = dd::AdSize::banner(),
     .position = &AdsManager::banner2,
     .shown_on_load = true,
     .hides_before_show = true},
    // kBannerMedium: created hidden; a failed load leaves it NotLoaded
    {.unit = &AD_IDs::Big_Banner_ME,
     .failed_status = AdsStatus::NotLoaded,
     .load_ev = AdEvents::MediumBanner_Load_MediumEcpm,
     .loaded_ev = AdEvents::MediumBanner_Loaded_MediumEcpm,
     .no_inventory_ev = AdEvents::MediumBanner_NoInventory_MediumEcpm,
     .show_ev = AdEvents::MediumBanner_Show_MediumEcpm,
     .displayed_ev = AdEvents::MediumBanner_Displayed_MediumEcpm,
     .opened_lines = {"Banner view full screen content opened."},
     .closed_line = "Banner view full screen content closed.",
     .size = dd::AdSize::medium_rectangle()},
};

constexpr bool IsBanner(Kind k) {
  return k >= AdsManager::kBanner1;
}

void Raise(const Event& e) {
  if (e) AnalyticsEvents::LogSender(*e);
}

void Line(const char* text) {
  if (text) dd::Log::line(text);
}
void Line(const char* format, const std::string& arg) {
  if (format) dd::Log::line(fmt::format(fmt::runtime(format), arg));
}

std::string ErrorText(const std::optional<dd::AdError>& e) {
  return e ? e->to_string() : std::string();
}

// The network's show call of each full-screen kind.
void Present(dd::FullScreenAd& ad, std::function<void(const dd::Reward&)> earned) {
  switch (ad.format()) {
    case dd::AdFormat::Interstitial:
      static_cast<dd::InterstitialAd&>(ad).show();
      break;
    case dd::AdFormat::AppOpen:
      static_cast<dd::AppOpenAd&>(ad).show();
      break;
    case dd::AdFormat::Rewarded:
      static_cast<dd::RewardedAd&>(ad).show(std::move(earned));
      break;
    case dd::AdFormat::RewardedInterstitial:
      static_cast<dd::RewardedInterstitialAd&>(ad).show(std::move(earned));
      break;
    case dd::AdFormat::Banner:
      break;
  }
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
  LoadAppOpenAd();
  if (banner_routine_ && engine().routines().running(banner_routine_))
    BannerPass();  // the routine already repeats its pass; one more pass now
  else
    banner_routine_ = start_routine(CallBanner());
  LoadInterAd();
  LoadRewardedInterstitial();
  LoadRewarded_Ad();
  // Subscribed once per run: a second start sequence must not double every foreground show.
  if (!app_state_subscribed_) {
    app_state_subscribed_ = true;
    app_state_sub_ = net().app_state_changed().add(guard([this](dd::AppState s) { OnAppStateChanged(s); }));
  }
}

// ---- requests and retries ----

void AdsManager::Request(Kind k) {
  AdSlot& s = slots_[k];
  s.requested = false;
  if (IsBanner(k))
    LoadBanner(k);
  else
    LoadFullScreen(k);
  if (!s.requested && !HasAd(k) && s.in_flight == 0 && isNetworkInitialized) ScheduleRetry(k);
}

bool AdsManager::HasAd(Kind k) const {
  const AdSlot& s = slots_[k];
  if (IsBanner(k)) return s.loaded;
  if (!s.ad) return false;
  switch (kRules[k].ready) {
    case Ready::CanShow:
      return s.ad->can_show();
    case Ready::LoadedFlag:
      return s.loaded;
    case Ready::Held:
      return true;
  }
  return false;
}

void AdsManager::ScheduleRetry(Kind k) {
  AdSlot& s = slots_[k];
  s.retry_delay = s.retry_delay <= 0 ? kRetryFirst : std::min(s.retry_delay * 2, kRetryMax);
  if (s.retry_call) cancel_invoke(s.retry_call);
  s.retry_call = invoke_after_fn(s.retry_delay, [this, k] {
    slots_[k].retry_call = 0;
    Retry(k);
  });
}

void AdsManager::Retry(Kind k) {
  AdSlot& s = slots_[k];
  if (kRules[k].has_tier) s.tier = true;  // a retry that starts lets the load go ahead again
  // A failure the tier flag kept silent leaves Loading behind, which would stop every later load.
  if (s.status == AdsStatus::Loading && s.in_flight == 0 && !HasAd(k)) s.status = kRules[k].failed_status;
  Request(k);
}

// ---- full-screen kinds ----

void AdsManager::LoadFullScreen(Kind k) {
  const KindRules& r = kRules[k];
  AdSlot& s = slots_[k];
  if (!isNetworkInitialized || HasAd(k) || s.status == AdsStatus::Loading) return;
  if ((r.checks_ads_status && !GetAdsStatus()) || !reachable() || (r.has_tier && !s.tier)) return;
  if (!r.queued) {
    LoadStep(k);
    return;
  }
  // Loading is set by the queued step, so two requests within one frame both go ahead.
  s.requested = true;
  net().run_on_main_thread(guard([this, k] { LoadStep(k); }));
}

void AdsManager::LoadStep(Kind k) {
  const KindRules& r = kRules[k];
  slots_[k].status = AdsStatus::Loading;
  Raise(r.load_ev);
  LoadStarted(k);
  r.load(net(), NETWORK_ID->*r.unit, App_Orientation,
         guard([this, k](AnyAd ad, std::optional<dd::LoadAdError> error) {
           LoadEnded(k);
           if (!ad || error)
             LoadFailed(k, ErrorText(error));
           else
             Loaded(k, ad);
         }));
}

void AdsManager::Loaded(Kind k, const AnyAd& ad) {
  const KindRules& r = kRules[k];
  AdSlot& s = slots_[k];
  if (r.loaded_line) dd::Log::line(r.loaded_line + ad->response_info());
  Raise(r.loaded_ev);
  s.ad = ad;
  s.loaded = true;
  if (r.queued)
    net().run_on_main_thread(guard([this, k, ad] { Bind(k, ad); }));
  else
    Bind(k, ad);
  if (r.loaded_sets_status && (s.tier || !r.tier_gates_handlers)) s.status = AdsStatus::Loaded;
  if (r.loaded_sets_tier) s.tier = true;
  ResetRetry(k);
}

void AdsManager::LoadFailed(Kind k, const std::string& error) {
  const KindRules& r = kRules[k];
  AdSlot& s = slots_[k];
  Line(r.failed_line, error);
  s.loaded = false;
  if (s.tier || !r.tier_gates_handlers) {
    s.status = r.failed_status;
    Raise(r.no_inventory_ev);
    if (r.has_tier) s.tier = false;
  }
  ScheduleRetry(k);
}

void AdsManager::Bind(Kind k, const AnyAd& ad) {
  std::weak_ptr<dd::FullScreenAd> weak = ad;
  OnceFlag closed = MakeOnce();  // one close per ad, however often the network reports it
  ad->on_opened.add(guard([this, k] { Opened(k); }));
  ad->on_closed.add(guard([this, k, weak, closed] {
    AnyAd a = weak.lock();
    // A kind that pays on closing counts only the close of the ad it put up: a stray one pays nothing.
    if (!a || (kRules[k].pays_on_close && slots_[k].showing.lock() != a)) return;
    if (FirstTime(closed)) Closed(k, a);
  }));
  ad->on_failed_to_open.add(guard([this, k, weak](const dd::AdError& e) {
    if (AnyAd a = weak.lock()) FailedToOpen(k, a, e);
  }));
}

void AdsManager::Opened(Kind k) {
  const KindRules& r = kRules[k];
  AdSlot& s = slots_[k];
  if (s.tier || !r.tier_gates_handlers) s.status = AdsStatus::NotLoaded;
  if (s.tier) Raise(r.displayed_ev);
  if (r.marks_showing) isShowingAd = true;
  for (const char* line : r.opened_lines) Line(line);
}

void AdsManager::Closed(Kind k, const AnyAd& ad) {
  const KindRules& r = kRules[k];
  AdSlot& s = slots_[k];
  Line(r.closing_line);
  if (s.tier || !r.tier_gates_handlers) s.status = AdsStatus::NotLoaded;
  if (s.tier) {
    s.loaded = false;
    if (r.destroys_on_close) ad->destroy();
    if (r.forgets_on_close && s.ad == ad) s.ad.reset();
    Raise(r.closed_ev);
    if (r.pays_on_close) Pay(k, ad);
    if (r.marks_showing) isShowingAd = false;
    if (r.shows_app_open_after) ShowAppOpenAd();
    if (r.reload_after_close > 0)
      invoke_after_fn(r.reload_after_close, [this, k] { Request(k); });
    else
      Request(k);
  }
  Line(r.closed_line);
}

void AdsManager::FailedToOpen(Kind k, const AnyAd& ad, const dd::AdError& e) {
  const KindRules& r = kRules[k];
  AdSlot& s = slots_[k];
  Line(r.failed_open_line, r.failed_open_message ? e.message : e.to_string());
  if (s.showing.lock() == ad) {  // it never came up: it owes nothing
    s.showing.reset();
    s.NotifyReward = nullptr;
  }
  if (!s.tier && r.tier_gates_handlers) return;
  Raise(r.failed_open_ev);
  if (r.reload_after_failed_open < 0) {
    s.status = AdsStatus::NotLoaded;  // kept as it is; no new load
    return;
  }
  if (s.ad != ad || (!r.failed_open_forgets && ad->can_show())) return;
  s.status = AdsStatus::NotLoaded;
  if (r.failed_open_forgets) s.ad.reset();
  invoke_after_fn(r.reload_after_failed_open, [this, k] { Request(k); });
}

bool AdsManager::Show(Kind k, Delegate_Reward reward) {
  const KindRules& r = kRules[k];
  AdSlot& s = slots_[k];
  Raise(r.show_ev);
  if (!HasAd(k)) return false;
  Raise(r.will_display_ev);
  s.showing = s.ad;
  s.NotifyReward = std::move(reward);
  AnyAd ad = s.ad;
  Present(*ad, guard([this, k, ad](const dd::Reward&) { Earned(k, ad); }));
  return true;
}

// The network reports the reward earned (userEarnedRewardCallback, for the rewarded interstitial).
void AdsManager::Earned(Kind k, const AnyAd& ad) {
  const KindRules& r = kRules[k];
  if (!slots_[k].tier && r.tier_gates_handlers) return;
  if (r.pays_on_close) {
    Raise(r.earned_ev);  // it pays when it closes
    return;
  }
  if (slots_[k].showing.lock() != ad) return;  // paid already, however often it is reported
  Raise(r.earned_ev);
  Pay(k, ad);
}

void AdsManager::Pay(Kind k, const AnyAd& ad) {
  AdSlot& s = slots_[k];
  if (!ad || s.showing.lock() != ad) return;
  s.showing.reset();
  AdAction reward = std::exchange(s.NotifyReward, nullptr);
  reward();
}

void AdsManager::InterAd_Show() {
  if (!GetAdsStatus() || !isNetworkInitialized || !Interstitial_HighEcpm) return;
  Show(kInter, nullptr);
}

void AdsManager::ShowInterstitialAd() {
  if (AdTimer::instance) AdTimer::instance->timestart = 0.0f;
  InterAd_Show();
}

void AdsManager::Show_Ad_Inter(LoadingComplete LoadingComplete, bool fakeLoading) {
  if (GetAdsStatus() && reachable() && HasAd(kInter)) {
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

void AdsManager::ShowRewardedAd(Delegate_Reward _delegate) {
  if (!RewardVideo_High_Ecpm) return;
  Show(kRewarded, std::move(_delegate));
}

void AdsManager::ShowRewardedInterstitialAd(Delegate_Reward _delegate) {
  Show(kRewardedInter, std::move(_delegate));
}

void AdsManager::Show_Ad_Reward(Delegate_Reward _delegate) {
  // `a` alternates whether or not the call showed anything; a call that shows nothing owes nothing.
  if (a == 1) {
    ShowRewardedInterstitialAd(_delegate);
    a = 0;
  } else if (a == 0) {
    ShowRewardedAd(_delegate);
    a = 1;
  }
}

bool AdsManager::IsRewardAdReady() {
  return HasAd(kRewarded) || HasAd(kRewardedInter);
}

void AdsManager::OnAppStateChanged(dd::AppState state) {
  if (state == dd::AppState::Foreground) ShowAppOpenAd();
}

void AdsManager::ShowAppOpenAd() {
  if (!GetAdsStatus() || !isNetworkInitialized || !appOpenAd || isShowingAd) return;
  Show(kAppOpen, nullptr);
}

// ---- banners ----

dd::Routine AdsManager::CallBanner() {
  for (;;) {
    BannerPass();
    co_await dd::wait_seconds(kBannerPassPeriod);
  }
}

void AdsManager::BannerPass() {
  for (Kind k : {kBanner1, kBanner2, kBannerMedium}) LoadBanner(k);
}

void AdsManager::LoadBanner(Kind k) {
  const KindRules& r = kRules[k];
  AdSlot& s = slots_[k];
  if (!GetAdsStatus() || s.loaded || s.status == AdsStatus::Loading || s.in_flight > 0 || !reachable())
    return;
  Raise(r.load_ev);
  if (s.view) {  // a failed slot loads its view again
    LoadStarted(k);
    s.view->load_ad(dd::AdRequest::default_request());
    return;
  }
  s.view = net().create_banner(NETWORK_ID->*r.unit, r.size,
                               r.position ? this->*r.position : AdPosition::BottomLeft);
  std::shared_ptr<dd::BannerView> view = s.view;
  if (r.queued)
    net().run_on_main_thread(guard([this, k, view] { BindBanner(k, view); }));
  else
    BindBanner(k, view);
  Line(r.loading_line);
  LoadStarted(k);
  view->load_ad(dd::AdRequest::default_request());
  view->hide();
  if (r.shown_on_load) ShowBanner(k, this->*r.position);
}

void AdsManager::BindBanner(Kind k, const std::shared_ptr<dd::BannerView>& view) {
  const KindRules& r = kRules[k];
  view->on_loaded.add(guard([this, k, &r] {
    LoadEnded(k);
    slots_[k].status = AdsStatus::Loaded;
    Raise(r.loaded_ev);
    slots_[k].loaded = true;
    ResetRetry(k);
  }));
  view->on_load_failed.add(guard([this, k](const dd::LoadAdError& e) {
    LoadEnded(k);
    LoadFailed(k, e.to_string());
  }));
  view->on_opened.add(guard([&r] {
    Raise(r.displayed_ev);
    for (const char* line : r.opened_lines) Line(line);
  }));
  view->on_closed.add(guard([&r] { Line(r.closed_line); }));
}

void AdsManager::ShowBanner(Kind k, AdPosition pos) {
  const std::shared_ptr<dd::BannerView>& view = slots_[k].view;
  if (kRules[k].hides_before_show && view) view->hide();
  if (!GetAdsStatus() || !isNetworkInitialized || !view) return;
  try {
    Raise(kRules[k].show_ev);
    view->hide();
    view->show();
    view->set_position(pos);
  } catch (...) {
    // A network error while showing a banner is no reason to stop the game.
  }
}

void AdsManager::HideBanner(Kind k) {
  if (slots_[k].view) slots_[k].view->hide();
}

void AdsManager::Show_BannerAd1() {
  ShowBanner(kBanner1, banner1);
}
void AdsManager::Show_BannerAd2() {
  ShowBanner(kBanner2, banner2);
}
void AdsManager::Show_BannerAd_Medium(AdPosition ad_pos) {
  ShowBanner(kBannerMedium, ad_pos);
}
void AdsManager::Hide_BannerAd1() {
  HideBanner(kBanner1);
}
void AdsManager::Hide_BannerAd2() {
  HideBanner(kBanner2);
}
void AdsManager::Hide_BannerAd_Medium() {
  HideBanner(kBannerMedium);
}
