/*
 * Turns ad formats, positions and errors into text and implements the ad objects the game holds.
 * Full-screen ads and banners keep a raw host pointer beside a shared flag that tells whether the
 * host still exists, so attach must come before a show or load, and both check the flag before
 * following the pointer. A full-screen ad hands itself to the host to be presented, while a banner
 * asks the host to load it.
 */
#include "platform/adnet/ad_network.hpp"

#include "platform/adnet/local_ad_network.hpp"

namespace dd {

// parse_format matches settings prefixes against these strings, so changing one also changes the
// accepted key, such as "rewarded" in "rewarded.fill".
const char* format_name(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::RewardedInterstitial:
      return "rewarded_interstitial";
    case AdFormat::AppOpen:
      return "app_open";
  }
  return "banner";
}

const char* position_name(AdPosition p) {
  switch (p) {
    case AdPosition::Top:
      return "Top";
    case AdPosition::Bottom:
      return "Bottom";
    case AdPosition::TopLeft:
      return "TopLeft";
    case AdPosition::TopRight:
      return "TopRight";
    case AdPosition::BottomLeft:
      return "BottomLeft";
    case AdPosition::BottomRight:
      return "BottomRight";
    case AdPosition::Center:
      return "Center";
  }
  return "Bottom";
}

std::string AdError::to_string() const {
  return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
}

AdNetwork& AdNetwork::of(Engine& engine) {
  return LocalAdNetwork::of(engine);
}

// ---- full-screen ads ----

FullScreenAd::FullScreenAd(AdFormat format, std::string unit_id, std::string response, std::string title,
                           std::string body)
    : format_(format),
      unit_id_(std::move(unit_id)),
      response_(std::move(response)),
      title_(std::move(title)),
      body_(std::move(body)) {}

// Ignored while the ad is showing: the host still holds it and moves it to Closed when the show
// ends.
void FullScreenAd::destroy() {
  if (state_ != State::Showing) state_ = State::Destroyed;
}

void FullScreenAd::attach(AdPresenter* host, std::shared_ptr<bool> host_alive) {
  host_ = host;
  host_alive_ = std::move(host_alive);
}

void FullScreenAd::present(std::function<void(const Reward&)> on_earned) {
  if (!host_alive()) return;  // the network is gone: nothing can be shown
  host_->present(*this, std::move(on_earned));
}

// ---- banners ----

BannerView::BannerView(std::string unit_id, AdSize size, AdPosition position)
    : unit_id_(std::move(unit_id)), size_(size), position_(position) {}

void BannerView::attach(BannerHost* host, std::shared_ptr<bool> host_alive,
                        std::function<void(std::function<void()>)> deliver) {
  host_ = host;
  host_alive_ = std::move(host_alive);
  deliver_ = std::move(deliver);
}

// Without a live host this returns silently, and neither on_loaded nor on_load_failed is raised.
void BannerView::load_ad(const AdRequest& request) {
  if (destroyed_ || !host_ || !host_alive_ || !*host_alive_) return;
  host_->load_banner(*this, request);
}

void BannerView::set_loaded(std::string title, std::string response) {
  loaded_ = true;
  title_ = std::move(title);
  response_ = std::move(response);
}

void BannerView::click() {
  if (destroyed_ || !visible_ || !loaded_ || !deliver_ || !host_alive_ || !*host_alive_) return;
  // Each event locks the view anew, so if the opened handler drops the last reference, the closed
  // event is skipped instead of touching a dead view.
  deliver_([self = weak_from_this()] {
    if (auto v = self.lock()) v->on_opened.invoke();
  });
  deliver_([self = weak_from_this()] {
    if (auto v = self.lock()) v->on_closed.invoke();
  });
}

}  // namespace dd
