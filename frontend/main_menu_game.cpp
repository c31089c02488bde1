/*
 * Switches menu panels through Openpanel, which BackBtn also uses, so going back counts towards
 * the interstitial as well. Leaving for the game goes through the "Loading" scene, which reads its
 * target from SoundManager.
 */
#include "frontend/main_menu_game.hpp"

#include "ads/ads_manager.hpp"
#include "frontend/sound_manager.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/device/device.hpp"

void MainMenuGame::Openpanel(int index) {
  // Counts before the index is checked, so a request for a panel that does not exist counts too.
  if (++adcheck == 3) {
    if (AdsManager::Instance) AdsManager::Instance->Show_Ad_Inter(nullptr, false);
    adcheck = 0;
  }
  play_button_click();
  if (index < 0 || index >= static_cast<int>(Panels.size())) {
    dd::Log::warning("menu: no panel " + std::to_string(index));
    return;
  }
  // The old panel is hidden before the new one is shown; if both are the same, the reverse order
  // would leave it hidden.
  if (currentPanel >= 0 && currentPanel < static_cast<int>(Panels.size()) && Panels[currentPanel])
    Panels[currentPanel]->set_active(false);
  currentPanel = index;
  if (Panels[index]) Panels[index]->set_active(true);
}

void MainMenuGame::PlatBtnSound() {
  play_button_click();
}

void MainMenuGame::BackBtn() {
  // Panel 0 has nothing below it: back does nothing there.
  if (currentPanel <= 0) return;
  dd::Ref<MainMenuGame> self(this);
  auto open_lower = [self] {
    // The ad may call this later, so both the menu and its current panel are checked again.
    if (self && self->currentPanel > 0) self->Openpanel(self->currentPanel - 1);
  };
  if (AdsManager::Instance)
    AdsManager::Instance->Show_Ad_Inter(open_lower, false);
  else
    open_lower();
}

void MainMenuGame::LoadScene() {
  play_button_click();
  // The target must be set before the load, because Loading takes the name from here.
  if (SoundManager::Instance) SoundManager::Instance->scenename = "runtime-scene";
  engine().scenes().load("Loading");
}

void MainMenuGame::RateUs() {
  play_button_click();
  dd::Device& d = dd::Device::of(engine());
  d.open_url(dd::Device::store_listing_url(d.package_identifier()));
}

void MainMenuGame::Url(const std::string& url) {
  play_button_click();
  dd::Device::of(engine()).open_url(url);
}
