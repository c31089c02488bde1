#pragma once
// Device: what the game asks of the machine it runs on: keep the screen awake, open an address with
// the system's opener, the app's package identifier and internet reachability (both settings here,
// fed by the app's flags). One per engine (Device::of), owned by it; main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dd {

class Engine;

// Values as the game compares them: none, carrier data, local area network.
enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2
};

// Screen sleep timeouts: never, or the system's own setting.
enum class SleepTimeout { SystemSetting = -2, NeverSleep = -1 };

class Device {
 public:
  // Starts the opener program with an argument vector; true when it could be started.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

  static Device& of(Engine& engine);
  explicit Device(bool headless);

  // ---- screen ----
  void set_sleep_timeout(SleepTimeout t) { sleep_timeout_ = t; }
  SleepTimeout sleep_timeout() const { return sleep_timeout_; }
  bool screen_never_sleeps() const { return sleep_timeout_ == SleepTimeout::NeverSleep; }

  // ---- opening addresses ----
  // Opens http, https and store ("market") addresses with the system's opener (xdg-open, started with
  // an argument vector, never through a shell). Anything else is refused with a log line. Headless
  // engines record the address instead of starting a program unless a launcher was set.
  bool open_url(std::string_view url);
  static bool is_openable_url(std::string_view url);
  static constexpr const char* kStoreScheme = "market";
  // The store's listing page of an app: the store scheme's address followed by the identifier.
  static std::string store_listing_url(std::string_view package_id);
  void set_launcher(Launcher launcher) { launcher_ = std::move(launcher); }
  // Starts `argv[0]` (looked up on PATH) without waiting for it; false when it cannot be started,
  // always where no programs can be started (wasm); a page opens addresses in a new tab instead.
#ifdef __EMSCRIPTEN__
  static constexpr bool kProcessesAvailable = false;
#else
  static constexpr bool kProcessesAvailable = true;
#endif
  static bool spawn_detached(const std::vector<std::string>& argv);
  const std::vector<std::string>& opened_urls() const {
    return opened_;
  }

  // ---- settings ----
  const std::string& package_identifier() const {
    return package_id_;
  }
  void set_package_identifier(std::string id) {
    package_id_ = std::move(id);
  }
  NetworkReachability reachability() const {
    return reachability_;
  }
  void set_reachability(NetworkReachability r) {
    reachability_ = r;
  }
  // Reachable through carrier data or a local area network.
  bool internet_reachable() const {
    return reachability_ != NetworkReachability::NotReachable;
  }

  static constexpr const char* kDefaultPackageId = "com.digdeep.game";

 private:
  bool headless_;
  SleepTimeout sleep_timeout_ = SleepTimeout::SystemSetting;
  std::string package_id_ = kDefaultPackageId;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  Launcher launcher_;
  std::vector<std::string> opened_;
};

}  // namespace dd
