#pragma once
// SoundManager: the game's music and sound-effect player. Plays the menu or gameplay music in a loop
// on `musicSource`, the button click and other effects once at the stored effects volume, and carries
// the name of the scene the next loading screen loads. One live instance (`Instance`), kept across
// scene loads; main thread only.
#include <string>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

class SoundManager : public dd::Component {
 public:
  static dd::Ref<SoundManager> Instance;

  dd::Ref<dd::AudioSource> musicSource;
  dd::Ref<dd::AudioSource> btnClickSource;
  dd::AudioClip btnclick;
  dd::AudioClip GamePlay;
  dd::AudioClip Menu;
  std::string scenename = "MainMenu";

  // Plays `clip` once on `source` at the effects volume; skipped when isCheckPlay and source is busy.
  void PlaySoundEffect(const dd::AudioClip& clip, const dd::Ref<dd::AudioSource>& source, bool isCheckPlay);
  void PlayEffect(const dd::AudioClip& clip);
  void PlaybtnSound();
  // Gameplay or menu music, looping, from its start.
  void PlayMusic(bool isGamePlay);
  // Applies the music volume and stores it under "Music".
  void SetMusicVolume(float volume);

 protected:
  void on_create() override;
  void on_start() override;
  void on_destroy() override;

 private:
  float GetSoundvolume();  // read afresh for every effect: a slider change applies to the next one
};

// The button click on the live instance; nothing while no SoundManager is up (a test scene).
void play_button_click();
