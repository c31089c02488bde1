#pragma once
// Clock: game time (scaled by time_scale; 0 stops it) and real time of the engine. Owned by the
// Engine, advanced once per frame; main thread only.
#include <cstdint>

namespace dd {

class Clock {
 public:
  float delta() const { return delta_; }                    // game seconds of this frame
  float unscaled_delta() const { return unscaled_delta_; }  // real seconds of this frame
  double now() const { return now_; }                       // game seconds since start
  double real_now() const { return real_now_; }             // real seconds since start
  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0.0f ? 0.0f : s; }
  int64_t frame() const { return frame_; }

  // Starts a new frame that lasted `real_seconds`.
  void advance(double real_seconds) {
    unscaled_delta_ = static_cast<float>(real_seconds);
    delta_ = static_cast<float>(real_seconds * time_scale_);
    real_now_ += real_seconds;
    now_ += delta_;
    ++frame_;
  }

 private:
  float delta_ = 0.0f;
  float unscaled_delta_ = 0.0f;
  double now_ = 0.0;
  double real_now_ = 0.0;
  float time_scale_ = 1.0f;
  int64_t frame_ = 0;
};

}  // namespace dd
