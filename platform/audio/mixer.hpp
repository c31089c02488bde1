#pragma once
// Mixer: every playing voice of the engine's audio sources, advanced in real time. Headless (no
// device) the frame step advances the voices by the frame's unscaled time, so is_playing() and clip
// ends behave as with sound; once a device is active, its callback drives playback through mix().
// One per engine (Mixer::of), owned by it. Threads: the main thread plays, stops and queries; the
// window's audio thread calls mix(). One small mutex guards the voices; mix() holds it only while it
// renders one device buffer (a few microseconds), so the main thread never waits longer than that.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace dd {

class Engine;

// A voice as seen from outside (tests, snapshots).
struct VoiceInfo {
  uint32_t channel;
  std::string clip;
  float volume;  // what it plays at: the channel's volume times the one-shot scale
  float pitch;   // playback rate: 1 is the clip as made, 2 an octave up
  bool one_shot;
  bool loop;
  double position_seconds;
};

class Mixer {
 public:
  using Channel = uint32_t;
  static constexpr int kSampleRate = 44100;  // the rate the synthesised clips use

  // The engine's mixer, advanced at the input step of every frame. Created on first use.
  static Mixer& of(Engine& engine);

  // ---- main thread ----
  Channel create_channel();
  void release_channel(Channel ch);  // stops its voices
  void set_volume(Channel ch, float volume);
  void set_loop(Channel ch, bool loop);  // the channel's main voice loops
  // Playback rate of what the channel starts from now on (clamped to 0.25..4); voices already
  // sounding keep theirs, so a varied pitch per one-shot does not bend the one before it.
  void set_pitch(Channel ch, float pitch);
  // Replaces the channel's main voice with `clip` from its start.
  void play(Channel ch, const AudioClip& clip);
  // An extra voice over whatever the channel plays, at the channel's volume times `volume_scale`.
  void play_one_shot(Channel ch, const AudioClip& clip, float volume_scale);
  void stop(Channel ch);  // the main voice and the one-shots
  bool is_playing(Channel ch) const;
  std::vector<VoiceInfo> voices() const;

  // Real seconds passed; ignored while a device drives playback.
  void advance(double seconds);
  void set_device_active(bool on);
  bool device_active() const;
  void set_master_volume(float v);

  // ---- audio thread ----
  // Renders `frames` interleaved stereo frames at `sample_rate` and advances the voices by them.
  void mix(float* out, int frames, int sample_rate);
  void mix(int16_t* out, int frames, int sample_rate);

 private:
  struct Voice {
    Channel channel;
    AudioClip clip;
    double pos;  // in clip frames
    float scale;
    bool one_shot;
    float gain;   // last applied gain, ramped toward the target to avoid clicks
    float pitch;  // playback rate, fixed when the voice starts
  };
  struct ChannelState {
    float volume = 1.0f;
    bool loop = false;
    float pitch = 1.0f;
  };
  // Advances one voice by `clip_frames`; false when it has finished.
  bool step(Voice& v, double clip_frames) const;
  float target_gain(const Voice& v) const;

  mutable std::mutex mutex_;
  std::map<Channel, ChannelState> channels_;
  std::vector<Voice> voices_;
  std::vector<float> scratch_;
  Channel next_channel_ = 1;
  bool device_active_ = false;
  float master_ = 0.8f;
};

}  // namespace dd
