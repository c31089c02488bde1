#include "ads/inter_ad_calling.hpp"

#include "ads/ads_manager.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"

void InterAd_Calling::OpenFake_Loading() {
  if (!AdsManager::GetAdsStatus()) {
    if (Notify) Notify();
    return;
  }
  Opening opening{Notify, IsFakeLoading};
  if (!is_active_and_enabled()) {
    // Nothing here could run the pause: carry on without the overlay rather than leave the caller hanging.
    if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialAd();
    HandBack(opening);
    return;
  }
  if (Loading) Loading->set_active(true);
  ++pending_;
  start_routine(ShowInt(std::move(opening)));
}

dd::Routine InterAd_Calling::ShowInt(Opening opening) {
  dd::Log::line("ShowInt");
  ++paused_;
  engine().clock().set_time_scale(0.0f);
  co_await dd::wait_seconds_realtime(kPauseRealSeconds);
  // An earlier opening's pause ending must not start the game under a later one's overlay.
  if (--paused_ == 0) engine().clock().set_time_scale(1.0f);
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialAd();
  invoke_after_fn(kHandBackGameSeconds, [this, opening = std::move(opening)] {
    if (pending_ > 0) --pending_;
    HandBack(opening);
  });
}

void InterAd_Calling::ShowNextScreen() {
  HandBack({Notify, IsFakeLoading});
}

void InterAd_Calling::HandBack(const Opening& opening) {
  if (opening.fake)
    Fake_Load();
  else if (opening.notify)
    opening.notify();
  if (pending_ == 0 && Loading) Loading->set_active(false);
}

void InterAd_Calling::Fake_Load() {
  if (FakeLoading) FakeLoading->set_active(true);
  if (AdsManager::Instance) {
    AdsManager::Instance->Show_BannerAd_Medium(AdPosition::BottomLeft);
    AdsManager::Instance->Hide_BannerAd1();
  }
}

void InterAd_Calling::on_disable() {
  // The pause routine stops with this component; the game must not stay frozen behind it.
  pending_ = 0;
  if (paused_ > 0) {
    paused_ = 0;
    engine().clock().set_time_scale(1.0f);
  }
}
