#include "frontend/loading.hpp"

#include "ads/ads_manager.hpp"
#include "frontend/sound_manager.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/ui/ui_tweens.hpp"

void Loading::on_start() {
  // The in-game exit can arrive here with game time stopped; the wait and the bar's tween run in
  // game time and must finish.
  engine().clock().set_time_scale(1.0f);
  dd::Ref<Loading> self(this);
  auto begin = [self] {
    if (self) self->start_routine(self->LoadRoutine());
  };
  if (AdsManager::Instance)
    AdsManager::Instance->Show_Ad_Inter(begin, false);
  else
    begin();
}

dd::Routine Loading::LoadRoutine() {
  if (AdsManager::Instance) AdsManager::Instance->Show_BannerAd_Medium(AdPosition::BottomLeft);
  co_await dd::wait_seconds(0.5);
  std::string next = SoundManager::Instance ? SoundManager::Instance->scenename : std::string("MainMenu");
  if (engine().scenes().is_loading(next)) co_return;  // another Loading already brings it
  load_ = engine().scenes().load_async(next);
  if (!load_) {
    // Not a scene of the build: go back to the menu rather than hang here.
    engine().scenes().load("MainMenu");
    co_return;
  }
  // One read a frame: the preparation runs on a worker, and a second read could already see it done
  // and put 0.9 on the bar, which only the tween may fill beyond the preparation's share.
  for (float progress = load_->progress(); progress < 0.9f; progress = load_->progress()) {
    if (fillBar) fillBar->set_fill_amount(progress);
    co_await dd::next_frame();
  }
  dd::Log::line("Loading");
  std::shared_ptr<dd::AsyncLoad> load = load_;
  auto finish = [load] {
    dd::Log::line("Complete Load");
    load->allow_activation();
    if (AdsManager::Instance) AdsManager::Instance->Hide_BannerAd_Medium();
  };
  if (fillBar)
    dd::tween_fill_amount(*fillBar, 1.0f, 4.0f).ease(dd::Ease::Linear).on_complete(finish);
  else
    invoke_after_fn(4.0, finish);
}
