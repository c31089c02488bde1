#include "platform/device/device.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>  // environ

#include <cctype>
#include <thread>

#include "platform/base/log.hpp"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/engine.hpp"

namespace dd {

Device& Device::of(Engine& engine) {
  if (Device* d = engine.service<Device>()) return *d;
  return engine.emplace_service<Device>(engine.headless());
}

Device::Device(bool headless) : headless_(headless) {}

namespace {
bool starts_with_scheme(std::string_view url, std::string_view scheme) {
  if (url.size() <= scheme.size() + 3) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return url.substr(scheme.size(), 3) == "://";
}

#ifdef __EMSCRIPTEN__
// A page starts no programs: an address opens in a new tab. A browser has no store app, so a store
// address opens the store's web page for the same listing.
constexpr bool kOpensInBrowser = true;
bool open_in_new_tab(std::string url) {
  const std::string store = std::string(Device::kStoreScheme) + "://";
  if (starts_with_scheme(url, Device::kStoreScheme))
    url = "https://play.google.com/store/apps/" + url.substr(store.size());
  // The new page gets no handle on the game's (opener cleared).
  return EM_ASM_INT(
             {
               var w = window.open(UTF8ToString($0), '_blank');
               if (!w) return 0;
               w.opener = null;
               return 1;
             },
             url.c_str()) != 0;
}
#else
constexpr bool kOpensInBrowser = false;
bool open_in_new_tab(const std::string&) {
  return false;
}
#endif
}  // namespace

bool Device::is_openable_url(std::string_view url) {
  if (url.empty() || url.size() > 2048) return false;
  // No blanks or control characters: the opener gets one argument that means one address.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return starts_with_scheme(url, "http") || starts_with_scheme(url, "https") ||
         starts_with_scheme(url, kStoreScheme);
}

std::string Device::store_listing_url(std::string_view package_id) {
  return std::string(kStoreScheme) + "://details?id=" + std::string(package_id);
}

bool Device::open_url(std::string_view url) {
  if (!is_openable_url(url)) {
    Log::line("device: refused to open \"" + std::string(url.substr(0, 200)) +
              "\": only http, https and market addresses are opened");
    return false;
  }
  std::vector<std::string> argv{"xdg-open", std::string(url)};
  bool started = false;
  if (launcher_) {
    started = launcher_(argv);
  } else if (headless_) {
    started = true;  // nothing to show it on; recorded below
  } else {
    started = kOpensInBrowser ? open_in_new_tab(std::string(url)) : spawn_detached(argv);
  }
  if (!started) {
    Log::line("device: could not start xdg-open for " + std::string(url));
    return false;
  }
  opened_.emplace_back(url);
  return true;
}

bool Device::spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || !kProcessesAvailable) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
#ifndef __EMSCRIPTEN__
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // The opener hands the address to the desktop and exits; reap it off the main thread so that
  // neither a zombie stays nor the frame waits for it.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
#endif
  return true;
}

}  // namespace dd
