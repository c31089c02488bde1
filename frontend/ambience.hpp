#pragma once
// Ambience: the sound of the open air in the game scene: a wind loop that runs as long as the scene
// does, and birds calling now and then from a random variant at a random pitch. Both follow the
// effects volume ("Sound"), read afresh every frame so the settings slider applies at once. The birds
// keep game time, so they stop while the game is paused. Component of the game scene; main thread.
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/random.hpp"
#include "platform/core/ref.hpp"

class Ambience : public dd::Component {
 public:
  // ---- scene settings ----
  dd::AudioClip wind;
  std::vector<dd::AudioClip> birds;
  dd::Ref<dd::AudioSource> windSource;
  dd::Ref<dd::AudioSource> birdSource;
  float minBirdGap = 4.0f;  // seconds of game time between two calls
  float maxBirdGap = 11.0f;

  int birds_called() const { return calls_; }

 protected:
  void on_start() override;
  void on_frame() override;
  void on_disable() override;

 private:
  float effects_volume() const;
  float until_bird_ = 0.0f;
  int calls_ = 0;
  dd::Random random_{0xA3B1E};  // its own stream: the birds must not shift the game's random draws
};
