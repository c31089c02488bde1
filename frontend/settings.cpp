/*
 * Keeps at most one panel open, held in `previouspanel`, and ties its opening and closing to the
 * clock, the cursor and the ads. OpenPanel closes the current panel through ClosePanel(true)
 * before activating the next, while ClosePanel(false) also ends the pause. The sliders take
 * different paths: music goes through SoundManager, effects volume straight to the preferences.
 */
#include "frontend/settings.hpp"

#include "ads/ads_manager.hpp"
#include "frontend/sound_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preference_store.hpp"
#include "state/pref_keys.hpp"

bool Settings::in_scene(const char* name) const {
  return engine().scenes().active_scene_name() == name;
}

void Settings::on_start() {
  dd::Ref<Settings> self(this);
  if (musicSlider)
    musicSlider->on_value_changed.add([self](float) {
      if (self) self->SetMusic();
    });
  if (volumeSlider)
    volumeSlider->on_value_changed.add([self](float) {
      if (self) self->SetSound();
    });
  auto& prefs = dd::PreferenceStore::of(engine());
  if (musicSlider) musicSlider->set_value(Pref::get(prefs, Pref::Music));
  if (volumeSlider) volumeSlider->set_value(Pref::get(prefs, Pref::Sound));
}

void Settings::SetMusic() {
  if (SoundManager::Instance && musicSlider) SoundManager::Instance->SetMusicVolume(musicSlider->value());
}

// Storing is enough here: SoundManager reads this value again for each effect, whereas music that
// is already playing needs its source changed too.
void Settings::SetSound() {
  if (volumeSlider) Pref::set(dd::PreferenceStore::of(engine()), Pref::Sound, volumeSlider->value());
}

void Settings::OpenPanel(int index) {
  if (index < 0 || index >= static_cast<int>(Panel.size())) return;
  if (index == 0 && in_scene("GamePlay") && AdsManager::Instance)
    AdsManager::Instance->Show_Ad_Inter(nullptr, false);
  // Must come before the banner is shown, because ClosePanel hides the banner.
  if (previouspanel) ClosePanel(true);
  if (index == 0 && AdsManager::Instance) AdsManager::Instance->Show_BannerAd_Medium(AdPosition::BottomLeft);
  play_button_click();
  previouspanel = Panel[index];
  if (previouspanel) previouspanel->set_active(true);
  if (!in_scene("MainMenu")) {
    engine().clock().set_time_scale(0.0f);
    auto& in = dd::Input::of(engine());
    in.cursor_visible = true;
    in.cursor_lock = dd::CursorLock::None;
  }
}

void Settings::ClosePanel(bool secondOpen) {
  if (AdsManager::Instance) AdsManager::Instance->Hide_BannerAd_Medium();
  play_button_click();
  if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialAd();
  // With no panel open there is nothing to deactivate; the rest still happens.
  if (previouspanel) previouspanel->set_active(false);
  previouspanel.reset();
  // When one panel replaces another, secondOpen is true and the clock stays at 0 with the cursor
  // free.
  if (!secondOpen && !in_scene("MainMenu")) {
    engine().clock().set_time_scale(1.0f);
    auto& in = dd::Input::of(engine());
    in.cursor_visible = false;
    in.cursor_lock = dd::CursorLock::Locked;
  }
}

void Settings::MainMenuExit() {
  if (terrainRuntime) terrainRuntime->persist_all();
  play_button_click();
  if (SoundManager::Instance) SoundManager::Instance->PlayMusic(false);
  if (AdsManager::Instance) AdsManager::Instance->Hide_BannerAd_Medium();
  // The continuation holds the engine pointer, not `this`, so it does not depend on this component
  // when the ad runs it.
  dd::Engine* e = &engine();
  auto go = [e] {
    // Sets the destination before "Loading" is loaded, since that screen takes its target from
    // `scenename`.
    if (SoundManager::Instance) SoundManager::Instance->scenename = "MainMenu";
    e->scenes().load("Loading");
  };
  if (AdsManager::Instance)
    AdsManager::Instance->Show_Ad_Inter(go, false);
  else
    go();
}

void Settings::on_quit() {
  if (terrainRuntime) terrainRuntime->persist_all();
}
