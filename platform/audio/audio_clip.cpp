/*
 * Stores a clip's data once for its copies to share, raising a sample rate below 1 to 1.
 */
#include "platform/audio/audio_clip.hpp"

namespace dd {

AudioClip::AudioClip(std::string name, int sample_rate, std::vector<float> samples)
    : data_(std::make_shared<const Data>(
          Data{std::move(name), sample_rate > 0 ? sample_rate : 1, std::move(samples)})) {}

const std::string& AudioClip::name() const {
  // Static, so the reference returned for an empty handle stays valid.
  static const std::string kNone;
  return data_ ? data_->name : kNone;
}

}  // namespace dd
