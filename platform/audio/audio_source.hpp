#pragma once
// AudioSource: a component that plays clips through the engine's Mixer: a main clip (play, loop,
// volume) and one-shot clips over it with a volume scale. Settings may be set before the component is
// created (scene builders); playback stops when it is disabled or destroyed. Main thread only.
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/core/component.hpp"

namespace dd {

class AudioSource : public Component {
 public:
  const AudioClip& clip() const { return clip_; }
  void set_clip(AudioClip clip) { clip_ = std::move(clip); }
  bool loop() const { return loop_; }
  void set_loop(bool on);
  float volume() const { return volume_; }
  void set_volume(float v);  // clamped to 0..1; applies at once to what is playing
  float pitch() const { return pitch_; }
  // Playback rate (0.25..4) of the clips started from now on; what already sounds keeps its own.
  void set_pitch(float p);

  // Plays the main clip from its start, replacing what the main voice played.
  void play();
  void stop();  // the main clip and the one-shots
  // Plays `clip` once over whatever plays, at volume() * volume_scale.
  void play_one_shot(const AudioClip& clip, float volume_scale = 1.0f);
  // True while the main clip or any one-shot sounds.
  bool is_playing() const;

 protected:
  void on_disable() override;
  void on_destroy() override;

 private:
  Mixer::Channel channel();  // made on first use
  AudioClip clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  Mixer* mixer_ = nullptr;
  Mixer::Channel channel_ = 0;
};

}  // namespace dd
