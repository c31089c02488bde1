#pragma once
// LocalAdNetwork: a complete, self-contained house-ad network. It serves the game's own house ads from
// a small inventory, with per-format fill probability, load latency, show errors and on-screen
// duration, an initialisation outcome with an adapter list (settings string of --ads). Load latency
// and full-screen durations count real (unscaled) engine time, so loads finish and ads close while the
// game is paused; a load may outlive the scene that asked for it. A full-screen ad is an overlay that
// the window draws and that closes by close_overlay / watch_overlay (scenario, bot, window) or by
// itself when its duration is over; rewarded kinds grant their reward only when watched to the end.
// The network has no threads: "events on the main thread" means delivered through the engine's
// main-thread queue at the next frame; otherwise they are raised at once from the network's step.
// One per engine (LocalAdNetwork::of), owned by it; main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adnet/ad_network.hpp"
#include "platform/adnet/local_consent_service.hpp"
#include "platform/core/random.hpp"
#include "platform/core/ref.hpp"

namespace dd {

class Engine;

struct AdFormatSettings {
  double fill = 1.0;        // chance that a load gets an ad, 0 to 1
  double latency = 0.5;     // real seconds from a load request to its completion
  double show_error = 0.0;  // chance that a show fails to open, 0 to 1
  double duration = 5.0;    // real seconds a full-screen ad stays up (the watch time of a rewarded ad)
};

struct AdapterSpec {
  std::string class_name;
  AdapterState state = AdapterState::Ready;
  std::string description;
};

enum class InitOutcome { Ok, Fail, Never };

struct LocalAdSettings {
  static constexpr const char* kDefaultAdapter = "dd.adnet.LocalMobileAdsAdapter";
  std::array<AdFormatSettings, kAdFormatCount> formats{};
  InitOutcome init = InitOutcome::Ok;
  double init_latency = 0.2;  // real seconds
  std::vector<AdapterSpec> adapters{{kDefaultAdapter, AdapterState::Ready, "Local house ads"}};

  AdFormatSettings& of(AdFormat f) { return formats[static_cast<int>(f)]; }
  const AdFormatSettings& of(AdFormat f) const { return formats[static_cast<int>(f)]; }

  // "key=value,key=value". Keys: fill, latency, show_error, duration (every format, or one with a
  // format prefix: "rewarded.fill=0"), init=ok|fail|never, init_latency, and
  // adapters=NAME:ready|not_ready[:DESCRIPTION]+NAME:... . Nothing on a bad string (reason in `error`).
  static std::optional<LocalAdSettings> parse(std::string_view text, std::string* error = nullptr);
};

// What covers the screen: a full-screen ad of one format, or the consent form.
enum class OverlayKind { Interstitial, Rewarded, RewardedInterstitial, AppOpen, ConsentForm };
// "interstitial", "rewarded", "rewarded_interstitial", "app_open" (the format names), "consent_form".
const char* overlay_kind_name(OverlayKind k);
OverlayKind overlay_kind_of(AdFormat f);  // a full-screen format; Banner is never an overlay

// The full-screen thing on screen, as the window, the scenario and the snapshot see it.
struct AdOverlay {
  OverlayKind kind = OverlayKind::Interstitial;
  std::string title;
  std::string body;
  double seconds_left = 0;  // until it closes by itself (0 for the consent form, which waits)
  bool rewarded = false;
};

class LocalAdNetwork : public AdNetwork, public AdPresenter, public BannerHost, public Lifetime {
 public:
  // The engine's network (created with default settings, its frame step and app-state feed on first use).
  static LocalAdNetwork& of(Engine& engine);
  explicit LocalAdNetwork(Engine& engine);
  ~LocalAdNetwork() override;

  void configure(const LocalAdSettings& s) { settings_ = s; }
  const LocalAdSettings& settings() const { return settings_; }
  LocalAdSettings& settings() { return settings_; }

  // ---- AdNetwork ----
  void initialize(std::function<void(const InitializationStatus&)> done) override;
  void set_raise_events_on_main_thread(bool on) override { main_thread_events_ = on; }
  bool raises_events_on_main_thread() const override { return main_thread_events_; }
  void run_on_main_thread(std::function<void()> fn) override;
  Event<AppState>& app_state_changed() override { return app_state_; }
  std::shared_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size,
                                            AdPosition position) override;
  void load_interstitial(const std::string& unit_id, const AdRequest& request,
                         LoadCompletion<InterstitialAd> done) override;
  void load_rewarded(const std::string& unit_id, const AdRequest& request,
                     LoadCompletion<RewardedAd> done) override;
  void load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                  LoadCompletion<RewardedInterstitialAd> done) override;
  void load_app_open(const std::string& unit_id, ScreenOrientation orientation, const AdRequest& request,
                     LoadCompletion<AppOpenAd> done) override;
  const TestUnitIds& test_unit_ids() const override { return test_ids_; }
  ConsentService& consent() override { return consent_; }
  LocalConsentService& local_consent() { return consent_; }

  // ---- overlays (window, scenario, bot, snapshot) ----
  std::optional<AdOverlay> overlay() const;
  // Closes the ad on screen early: no reward. False when no ad is up.
  bool close_overlay();
  // Watches the ad on screen to its end: a rewarded kind grants its reward, then it closes.
  bool watch_overlay();
  // Live banner views, in creation order.
  std::vector<std::shared_ptr<BannerView>> banners() const;

  bool initialized() const { return initialized_; }
  bool internet_reachable() const;
  // Counters for tests and tools.
  int loads_requested(AdFormat f) const { return loads_[static_cast<int>(f)]; }
  int ads_shown(AdFormat f) const { return shown_[static_cast<int>(f)]; }

  // Frame step: completes what is due and closes overlays whose time is up.
  void tick();

  // Raised at once, or through the main-thread queue (see set_raise_events_on_main_thread).
  void deliver(std::function<void()> fn);
  // Runs `fn` after `real_seconds` of real engine time, from the network's step.
  void schedule(double real_seconds, std::function<void()> fn);
  double real_now() const;

  // For the consent form overlay.
  void set_form_overlay(bool up) { form_up_ = up; }
  bool full_screen_busy() const { return current_ != nullptr || form_up_; }

 private:
  void present(FullScreenAd& ad, std::function<void(const Reward&)> on_earned) override;
  void load_banner(BannerView& view, const AdRequest& request) override;

  struct Creative {
    const char* title;
    const char* body;
  };
  // Decides one load: nothing on success (and the creative to use), or the error.
  std::optional<AdError> decide_load(AdFormat f, const std::string& unit_id, Creative& creative);
  std::string response_text(AdFormat f, const std::string& unit_id, const Creative& c,
                            const AdRequest& req) const;
  template <class Ad>
  void load_full_screen(AdFormat f, const std::string& unit_id, const AdRequest& request,
                        LoadCompletion<Ad> done);
  void finish_overlay(bool watched);

  Engine& engine_;
  LocalAdSettings settings_;
  LocalConsentService consent_;
  TestUnitIds test_ids_;
  Random rng_;
  bool main_thread_events_ = false;
  bool init_started_ = false;
  bool initialized_ = false;
  Event<AppState> app_state_;
  uint64_t app_state_sub_ = 0;
  uint64_t tick_hook_ = 0;

  struct Task {
    double due;
    uint64_t seq;
    std::function<void()> fn;
  };
  std::vector<Task> tasks_;
  uint64_t next_seq_ = 1;
  size_t next_creative_ = 0;
  std::array<int, kAdFormatCount> loads_{};
  std::array<int, kAdFormatCount> shown_{};

  // The full-screen ad on screen.
  std::shared_ptr<FullScreenAd> current_;
  std::function<void(const Reward&)> current_earned_;
  double current_until_ = 0;
  bool form_up_ = false;
  std::vector<std::weak_ptr<BannerView>> banners_;
};

}  // namespace dd
