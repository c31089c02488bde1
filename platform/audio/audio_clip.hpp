#pragma once
// AudioClip: a named, immutable mono sound (float samples at a sample rate). A cheap shared handle:
// copies share the samples. Made by the clip synthesis at start-up or by tests; safe to read from any
// thread (the mixer's audio thread reads it while the main thread holds copies).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace dd {

class AudioClip {
 public:
  AudioClip() = default;  // no clip: plays nothing
  AudioClip(std::string name, int sample_rate, std::vector<float> samples);

  explicit operator bool() const { return data_ != nullptr; }
  const std::string& name() const;
  int sample_rate() const { return data_ ? data_->rate : 0; }
  size_t frames() const { return data_ ? data_->samples.size() : 0; }
  double length_seconds() const { return data_ && data_->rate > 0 ? double(frames()) / data_->rate : 0.0; }
  const float* samples() const { return data_ ? data_->samples.data() : nullptr; }
  // The same clip (shared samples), not merely equal samples.
  bool operator==(const AudioClip& o) const { return data_ == o.data_; }

 private:
  struct Data {
    std::string name;
    int rate;
    std::vector<float> samples;
  };
  std::shared_ptr<const Data> data_;
};

}  // namespace dd
