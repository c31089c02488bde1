/*
 * Asks SoundManager for music unless its source is already playing the Menu clip, which would
 * otherwise be interrupted.
 */
#include "frontend/menu_music.hpp"

#include "frontend/sound_manager.hpp"
#include "platform/audio/audio_source.hpp"

void MenuMusic::on_start() {
  SoundManager* sm = SoundManager::Instance.get();
  if (!sm || !sm->musicSource) return;
  if (sm->musicSource->is_playing() && sm->musicSource->clip() == sm->Menu) return;
  sm->PlayMusic(false);
}
