/*
 * Keeps a single player alive across scene loads and routes each effect through PlaySoundEffect,
 * which reads the stored volume at that moment. Music volume is instead set on the source, once at
 * start and again on each SetMusicVolume call.
 */
#include "frontend/sound_manager.hpp"

#include "platform/base/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/prefs/preference_store.hpp"
#include "state/pref_keys.hpp"

dd::Ref<SoundManager> SoundManager::Instance;

void SoundManager::on_create() {
  if (Instance && Instance.get() != this) {
    object().destroy();  // the copy that came with a reloaded scene; the first one stays in charge
    return;
  }
  Instance = this;
  object().keep_across_loads();
}

void SoundManager::on_start() {
  // Goes through the setter, so the value just read is also written back unchanged.
  SetMusicVolume(Pref::get(dd::PreferenceStore::of(engine()), Pref::Music));
}

void SoundManager::on_destroy() {
  // A duplicate destroyed in on_create also ends up here; the check stops it from clearing the
  // reference to the surviving instance.
  if (Instance.get() == this) Instance.reset();
}

float SoundManager::GetSoundvolume() {
  return Pref::get(dd::PreferenceStore::of(engine()), Pref::Sound);
}

void SoundManager::PlaySoundEffect(const dd::AudioClip& clip, const dd::Ref<dd::AudioSource>& source,
                                   bool isCheckPlay) {
  dd::AudioSource* s = source.get();
  if (!s) return;
  if (isCheckPlay && s->is_playing()) return;
  s->play_one_shot(clip, GetSoundvolume());
}

void SoundManager::PlayEffect(const dd::AudioClip& clip) {
  PlaySoundEffect(clip, btnClickSource, false);
}

void SoundManager::PlaybtnSound() {
  PlaySoundEffect(btnclick, btnClickSource, false);
}

void play_button_click() {
  if (SoundManager::Instance) SoundManager::Instance->PlaybtnSound();
}

void SoundManager::PlayMusic(bool isGamePlay) {
  dd::AudioSource* s = musicSource.get();
  if (!s) return;
  s->set_clip(isGamePlay ? GamePlay : Menu);
  s->set_loop(true);
  s->play();
}

void SoundManager::SetMusicVolume(float volume) {
  dd::Log::line("Set Music");
  // Without a music source the volume is still stored, and on_start applies it in a later run.
  if (dd::AudioSource* s = musicSource.get()) s->set_volume(volume);
  Pref::set(dd::PreferenceStore::of(engine()), Pref::Music, volume);
}
