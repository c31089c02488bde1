#pragma once
// AdNetwork: the ad network the game's ad service talks to. Initialisation with adapter states,
// application-state notifications, banner views, the four full-screen ad kinds with load completions
// and events, a main-thread executor and the consent service. Values and names follow what the ad
// service compares (AdPosition 4 is bottom left, adapter states NotReady 0 / Ready 1, app states
// background 0 / foreground 1). The engine owns the network (AdNetwork::of); main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/event.hpp"

namespace dd {

class Engine;
class ConsentService;

enum class AdFormat { Banner = 0, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr int kAdFormatCount = 5;
// "banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open".
const char* format_name(AdFormat f);

enum class AdPosition {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6
};
// "Top", "Bottom", "TopLeft", ...
const char* position_name(AdPosition p);

enum class ScreenOrientation {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5
};

enum class AppState { Background = 0, Foreground = 1 };

struct AdSize {
  int width = 320;
  int height = 50;
  static AdSize banner() { return {320, 50}; }
  static AdSize medium_rectangle() { return {300, 250}; }
  bool operator==(const AdSize&) const = default;
};

// What a load asks for. The local network only reads the non-personalised flag.
struct AdRequest {
  std::vector<std::string> keywords;
  bool non_personalized = false;
  static AdRequest default_request() { return {}; }
};

// A load error or a full-screen ad error.
struct AdError {
  int code = 0;
  std::string domain = "dd.adnet";
  std::string message;
  // The text form: "Code: 3, Message: No fill., Domain: dd.adnet".
  std::string to_string() const;
};
using LoadAdError = AdError;

struct Reward {
  std::string type = "Reward";
  double amount = 1;
};

enum class AdapterState { NotReady = 0, Ready = 1 };
struct AdapterStatus {
  AdapterState initialization_state = AdapterState::NotReady;
  std::string description;
  int latency_ms = 0;
};
// The adapter map handed to the initialisation completion, in the network's order.
struct InitializationStatus {
  std::vector<std::pair<std::string, AdapterStatus>> adapters;
  const std::vector<std::pair<std::string, AdapterStatus>>& adapter_status_map() const { return adapters; }
};

// The network side of a full-screen ad: put it on screen (or fail to).
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual void present(class FullScreenAd& ad, std::function<void(const Reward&)> on_earned) = 0;
};

// One loaded full-screen ad. Shown at most once; destroyed or shown ads report can_show() false.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  enum class State { Loaded, Showing, Closed, Destroyed };
  FullScreenAd(AdFormat format, std::string unit_id, std::string response, std::string title,
               std::string body);
  virtual ~FullScreenAd() = default;
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  AdFormat format() const { return format_; }
  const std::string& unit_id() const { return unit_id_; }
  bool can_show() const { return state_ == State::Loaded && host_alive(); }
  State state() const { return state_; }
  // The text describing the response that filled this ad.
  const std::string& response_info() const { return response_; }
  const std::string& title() const { return title_; }
  const std::string& body() const { return body_; }
  void destroy();

  Event<> on_opened;  // its full-screen content appeared
  Event<> on_closed;  // its full-screen content went away
  Event<const AdError&> on_failed_to_open;

  // Network side.
  void attach(AdPresenter* host, std::shared_ptr<bool> host_alive);
  void set_state(State s) { state_ = s; }

 protected:
  void present(std::function<void(const Reward&)> on_earned);

 private:
  bool host_alive() const { return host_alive_ && *host_alive_; }
  AdFormat format_;
  std::string unit_id_;
  std::string response_;
  std::string title_;
  std::string body_;
  State state_ = State::Loaded;
  AdPresenter* host_ = nullptr;
  std::shared_ptr<bool> host_alive_;
};

class InterstitialAd : public FullScreenAd {
 public:
  using FullScreenAd::FullScreenAd;
  void show() { present(nullptr); }
};
class AppOpenAd : public FullScreenAd {
 public:
  using FullScreenAd::FullScreenAd;
  void show() { present(nullptr); }
};
// Rewarded kinds grant their reward (on_earned) when watched to the end.
class RewardedAd : public FullScreenAd {
 public:
  using FullScreenAd::FullScreenAd;
  void show(std::function<void(const Reward&)> on_earned) { present(std::move(on_earned)); }
};
class RewardedInterstitialAd : public FullScreenAd {
 public:
  using FullScreenAd::FullScreenAd;
  void show(std::function<void(const Reward&)> on_earned) { present(std::move(on_earned)); }
};

// The network side of a banner view: load it.
class BannerHost {
 public:
  virtual ~BannerHost() = default;
  virtual void load_banner(class BannerView& view, const AdRequest& request) = 0;
};

// A banner: a view with a unit, a size, a position and a visible flag that the window draws. Created
// visible; it shows its house ad once one has loaded, an empty frame before.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(std::string unit_id, AdSize size, AdPosition position);
  const std::string& unit_id() const { return unit_id_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  bool visible() const { return visible_ && !destroyed_; }
  bool loaded() const { return loaded_; }
  bool destroyed() const { return destroyed_; }
  const std::string& title() const { return title_; }
  const std::string& response_info() const { return response_; }

  void load_ad(const AdRequest& request);
  void show() { visible_ = true; }
  void hide() { visible_ = false; }
  void set_position(AdPosition p) { position_ = p; }
  void destroy() { destroyed_ = true; }
  // A tap (the window): the banner opens its full-screen content and returns.
  void click();

  Event<> on_loaded;
  Event<const LoadAdError&> on_load_failed;
  Event<> on_opened;  // full-screen content opened
  Event<> on_closed;  // full-screen content closed

  // Network side.
  void attach(BannerHost* host, std::shared_ptr<bool> host_alive,
              std::function<void(std::function<void()>)> deliver);
  void set_loaded(std::string title, std::string response);
  void set_failed() { loaded_ = false; }

 private:
  std::string unit_id_;
  AdSize size_;
  AdPosition position_;
  bool visible_ = true;
  bool loaded_ = false;
  bool destroyed_ = false;
  std::string title_;
  std::string response_;
  BannerHost* host_ = nullptr;
  std::shared_ptr<bool> host_alive_;
  std::function<void(std::function<void()>)> deliver_;
};

// The test unit identifiers the network publishes, one per format.
struct TestUnitIds {
  std::string interstitial;
  std::string rewarded;
  std::string rewarded_interstitial;
  std::string app_open;
  std::string banner;
};

template <class Ad>
using LoadCompletion = std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)>;

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  // The engine's network: the local house-ad network (created on first use).
  static AdNetwork& of(Engine& engine);

  // `done` runs once with the adapter map; never when initialisation does not complete.
  virtual void initialize(std::function<void(const InitializationStatus&)> done) = 0;
  // Events and completions raised through the main thread's queue (on) or at once (off).
  virtual void set_raise_events_on_main_thread(bool on) = 0;
  virtual bool raises_events_on_main_thread() const = 0;
  // Runs `fn` on the main thread at the next frame update.
  virtual void run_on_main_thread(std::function<void()> fn) = 0;
  virtual Event<AppState>& app_state_changed() = 0;

  virtual std::shared_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size,
                                                    AdPosition position) = 0;
  virtual void load_interstitial(const std::string& unit_id, const AdRequest& request,
                                 LoadCompletion<InterstitialAd> done) = 0;
  virtual void load_rewarded(const std::string& unit_id, const AdRequest& request,
                             LoadCompletion<RewardedAd> done) = 0;
  virtual void load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                          LoadCompletion<RewardedInterstitialAd> done) = 0;
  virtual void load_app_open(const std::string& unit_id, ScreenOrientation orientation,
                             const AdRequest& request, LoadCompletion<AppOpenAd> done) = 0;

  virtual const TestUnitIds& test_unit_ids() const = 0;
  virtual ConsentService& consent() = 0;
};

}  // namespace dd
