#include "ads/inter_ad_calling.hpp"

#include "ads/ads_manager.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"

void InterAd_Calling::OpenFake_Loading() {
  if (!AdsManager::GetAdsStatus()) {
    if (Notify) Notify();
    return;
  }
  if (!is_active_and_enabled()) {
    // Nothing here could run the pause: carry on without the overlay rather than leave the caller hanging.
    if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialAd();
    ShowNextScreen();
    return;
  }
  if (Loading) Loading->set_active(true);
  start_routine(ShowInt());
}

dd::Routine InterAd_Calling::ShowInt() {
  dd::Log::line("ShowInt");
  ++paused_;
  engine().clock().set_time_scale(0.0f);
  co_await dd::wait_seconds_realtime(kPauseRealSeconds);
  --paused_;
  engine().clock().set_time_scale(1.0f);
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialAd();
  invoke_after(kHandBackGameSeconds, &InterAd_Calling::ShowNextScreen);
}

void InterAd_Calling::ShowNextScreen() {
  if (IsFakeLoading)
    Fake_Load();
  else if (Notify)
    Notify();
  if (Loading) Loading->set_active(false);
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
  if (paused_ > 0) {
    paused_ = 0;
    engine().clock().set_time_scale(1.0f);
  }
}
