/*
 * Keeps the settings locally and forwards them to a mixer channel made by the first play() or
 * play_one_shot(). Before that the setters only store and stop() does nothing; channel() hands the
 * stored values over when it makes the channel. on_destroy() gives the channel back and clears
 * mixer_, so later guarded calls do nothing.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"

namespace dd {

Mixer::Channel AudioSource::channel() {
  if (!mixer_) {
    mixer_ = &Mixer::of(engine());
    channel_ = mixer_->create_channel();
    mixer_->set_volume(channel_, volume_);
    mixer_->set_loop(channel_, loop_);
    mixer_->set_pitch(channel_, pitch_);
  }
  return channel_;
}

void AudioSource::set_loop(bool on) {
  loop_ = on;
  if (mixer_) mixer_->set_loop(channel_, on);
}

void AudioSource::set_volume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  if (mixer_) mixer_->set_volume(channel_, volume_);
}

void AudioSource::set_pitch(float p) {
  // Clamping would let NaN through, so a non-finite pitch becomes 1.
  pitch_ = std::isfinite(p) ? std::clamp(p, 0.25f, 4.0f) : 1.0f;
  if (mixer_) mixer_->set_pitch(channel_, pitch_);
}

void AudioSource::play() {
  // Otherwise a call after on_destroy() would make a new channel that nothing here releases.
  if (is_destroying()) return;
  Mixer::Channel ch = channel();
  mixer_->play(ch, clip_);
}

void AudioSource::stop() {
  if (mixer_) mixer_->stop(channel_);
}

void AudioSource::play_one_shot(const AudioClip& clip, float volume_scale) {
  if (is_destroying()) return;
  Mixer::Channel ch = channel();
  mixer_->play_one_shot(ch, clip, volume_scale);
}

bool AudioSource::is_playing() const {
  return mixer_ && mixer_->is_playing(channel_);
}

void AudioSource::on_disable() {
  stop();
}

void AudioSource::on_destroy() {
  if (mixer_) mixer_->release_channel(channel_);
  mixer_ = nullptr;
}

}  // namespace dd
