/*
 * Keeps a looping wind source at the current effects volume and counts down game time to the next
 * bird call.
 */
#include "frontend/ambience.hpp"

#include "frontend/sound_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "state/pref_keys.hpp"

float Ambience::effects_volume() const {
  return Pref::get(dd::PreferenceStore::of(engine()), Pref::Sound);
}

void Ambience::on_start() {
  // The first wait is drawn from half the usual range, 2 to 5.5 seconds with the default gaps, so
  // a bird is heard early.
  until_bird_ = random_.range(minBirdGap * 0.5f, maxBirdGap * 0.5f);
  if (dd::AudioSource* s = windSource.get(); s && wind) {
    s->set_clip(wind);
    s->set_loop(true);
    s->set_volume(effects_volume());
    s->play();
  }
}

void Ambience::on_frame() {
  if (dd::AudioSource* s = windSource.get()) s->set_volume(effects_volume());
  until_bird_ -= engine().clock().delta();
  if (until_bird_ > 0.0f) return;
  // The timer is set again before the checks below, so a missing clip or source skips one turn
  // instead of retrying every frame.
  until_bird_ = random_.range(minBirdGap, maxBirdGap);
  if (birds.empty() || !birdSource || !SoundManager::Instance) return;
  ++calls_;
  birdSource->set_pitch(random_.range(0.9f, 1.15f));
  const auto k = static_cast<size_t>(random_.range(0, static_cast<int>(birds.size())));
  SoundManager::Instance->PlaySoundEffect(birds[k], birdSource, false);
}

void Ambience::on_disable() {
  if (dd::AudioSource* s = windSource.get()) s->stop();
}
