/*
 * Keeps a flat list of voices and moves each one through its clip, either silently from the frame
 * step or while rendering stereo output for a device. Starting a sound copies the channel's pitch
 * into a new voice, while volume and loop are looked up again on each pass. Both routes work on
 * the same positions and gains under one mutex, and device_active_ turns the frame-step route off.
 * A voice's channel must exist in channels_ for as long as the voice does, because the lookups use
 * at(), which throws on a missing key.
 */
#include "platform/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"

namespace dd {

Mixer& Mixer::of(Engine& engine) {
  if (Mixer* m = engine.service<Mixer>()) return *m;
  Mixer& m = engine.emplace_service<Mixer>();
  Engine* e = &engine;
  // The hook is added only when the mixer is created, so later calls to of() cannot make the
  // voices advance twice a frame.
  engine.add_phase_hook(FramePhase::InputPoll, [p = &m, e] { p->advance(e->clock().unscaled_delta()); });
  return m;
}

Mixer::Channel Mixer::create_channel() {
  std::lock_guard lock(mutex_);
  Channel ch = next_channel_++;
  channels_[ch] = ChannelState{};
  return ch;
}

void Mixer::release_channel(Channel ch) {
  std::lock_guard lock(mutex_);
  // Both erasures happen under one lock, so no pass can meet a voice whose channel is gone.
  std::erase_if(voices_, [ch](const Voice& v) { return v.channel == ch; });
  channels_.erase(ch);
}

void Mixer::set_volume(Channel ch, float volume) {
  std::lock_guard lock(mutex_);
  if (auto it = channels_.find(ch); it != channels_.end()) it->second.volume = std::max(0.0f, volume);
}

void Mixer::set_loop(Channel ch, bool loop) {
  std::lock_guard lock(mutex_);
  if (auto it = channels_.find(ch); it != channels_.end()) it->second.loop = loop;
}

void Mixer::set_pitch(Channel ch, float pitch) {
  std::lock_guard lock(mutex_);
  if (auto it = channels_.find(ch); it != channels_.end())
    it->second.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.25f, 4.0f) : 1.0f;
}

void Mixer::play(Channel ch, const AudioClip& clip) {
  std::lock_guard lock(mutex_);
  auto it = channels_.find(ch);
  if (it == channels_.end()) return;
  // The old main voice goes even when the new clip is empty, so playing an empty clip silences it
  // and leaves the one-shots sounding.
  std::erase_if(voices_, [ch](const Voice& v) { return v.channel == ch && !v.one_shot; });
  if (clip && clip.frames() > 0) voices_.push_back({ch, clip, 0.0, 1.0f, false, -1.0f, it->second.pitch});
}

void Mixer::play_one_shot(Channel ch, const AudioClip& clip, float volume_scale) {
  std::lock_guard lock(mutex_);
  auto it = channels_.find(ch);
  if (it == channels_.end() || !clip || clip.frames() == 0) return;
  voices_.push_back({ch, clip, 0.0, std::max(0.0f, volume_scale), true, -1.0f, it->second.pitch});
}

void Mixer::stop(Channel ch) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [ch](const Voice& v) { return v.channel == ch; });
}

bool Mixer::is_playing(Channel ch) const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [ch](const Voice& v) { return v.channel == ch; });
}

std::vector<VoiceInfo> Mixer::voices() const {
  std::lock_guard lock(mutex_);
  std::vector<VoiceInfo> out;
  out.reserve(voices_.size());
  for (const Voice& v : voices_) {
    bool loop = !v.one_shot && channels_.at(v.channel).loop;
    out.push_back(
        {v.channel, v.clip.name(), target_gain(v), v.pitch, v.one_shot, loop, v.pos / v.clip.sample_rate()});
  }
  return out;
}

float Mixer::target_gain(const Voice& v) const {
  return channels_.at(v.channel).volume * v.scale;
}

bool Mixer::step(Voice& v, double clip_frames) const {
  v.pos += clip_frames;
  double n = static_cast<double>(v.clip.frames());
  if (v.pos < n) return true;
  if (v.one_shot || !channels_.at(v.channel).loop) return false;
  // A loop keeps its overshoot: at 95 of 100 frames, an advance of 30 gives 125 and wraps to 25.
  // fmod also covers an advance of several clip lengths.
  v.pos = std::fmod(v.pos, n);
  return true;
}

void Mixer::advance(double seconds) {
  if (seconds <= 0) return;
  std::lock_guard lock(mutex_);
  if (device_active_) return;
  std::erase_if(voices_, [&](Voice& v) {
    // Recording the gain here lets a device that becomes active later ramp on from the current
    // level.
    v.gain = target_gain(v);
    return !step(v, seconds * v.clip.sample_rate() * v.pitch);
  });
}

void Mixer::set_device_active(bool on) {
  std::lock_guard lock(mutex_);
  device_active_ = on;
}

bool Mixer::device_active() const {
  std::lock_guard lock(mutex_);
  return device_active_;
}

void Mixer::set_master_volume(float v) {
  std::lock_guard lock(mutex_);
  master_ = std::clamp(v, 0.0f, 1.0f);
}

void Mixer::mix(float* out, int frames, int sample_rate) {
  if (frames <= 0) return;
  std::fill(out, out + 2 * frames, 0.0f);
  if (sample_rate <= 0) return;
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](Voice& v) {
    const float* s = v.clip.samples();
    const size_t n = v.clip.frames();
    const bool loop = !v.one_shot && channels_.at(v.channel).loop;
    // Clip frames per output frame: a 44100 Hz clip at pitch 2 on a 48000 Hz device moves 1.8375
    // frames each time.
    const double rate = static_cast<double>(v.clip.sample_rate()) * v.pitch / sample_rate;
    const float target = target_gain(v);
    const float start = v.gain < 0 ? target : v.gain;  // a new voice starts at its gain
    const float dg = (target - start) / static_cast<float>(frames);
    float g = start;
    for (int i = 0; i < frames; ++i) {
      size_t k = static_cast<size_t>(v.pos);
      float frac = static_cast<float>(v.pos - static_cast<double>(k));
      // The last frame blends into the first when looping and into itself otherwise, so the read
      // stays inside the clip.
      size_t k1 = k + 1 < n ? k + 1 : (loop ? 0 : k);
      float x = (s[k] + (s[k1] - s[k]) * frac) * g;
      out[2 * i] += x;
      out[2 * i + 1] += x;
      g += dg;
      v.pos += rate;
      if (v.pos >= static_cast<double>(n)) {
        // Returning true drops the voice; the rest of the buffer holds just what the other voices
        // add.
        if (!loop) return true;
        v.pos = std::fmod(v.pos, static_cast<double>(n));
      }
    }
    v.gain = target;
    return false;
  });
  // The sum is limited once, after all voices are in, so loud voices may exceed 1 on the way and
  // still cancel out.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i] * master_, -1.0f, 1.0f);
}

void Mixer::mix(int16_t* out, int frames, int sample_rate) {
  if (frames <= 0) return;
  // The scratch buffer belongs to the audio thread: only mix() touches it.
  if (scratch_.size() < static_cast<size_t>(2 * frames)) scratch_.resize(static_cast<size_t>(2 * frames));
  mix(scratch_.data(), frames, sample_rate);
  for (int i = 0; i < 2 * frames; ++i) out[i] = static_cast<int16_t>(std::lround(scratch_[i] * 32767.0f));
}

}  // namespace dd
