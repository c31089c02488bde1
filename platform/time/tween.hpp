#pragma once
// Tweens: animate a value over time with an easing, per-step and completion actions. A tween is tied
// to a target's alive flag and dies with it. Owned by the Engine (Tweens), stepped in the frame's tween
// step in game time unless real time is asked for; main thread only.
// Typed helpers for UI widgets and positions live beside those types (ui/, core/tween_helpers).
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace dd {

class Clock;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack, InOutSine };
float apply_ease(Ease e, float t);
// Parses "Linear", "InQuad", ... ; Linear for an unknown name.
Ease ease_from_name(std::string_view name);

struct TweenState {
  std::shared_ptr<bool> target_alive;
  std::function<float()> get;      // read once when the tween starts
  std::function<void(float)> set;  // written every step
  float from = 0, to = 0, duration = 0, elapsed = 0;
  Ease ease = Ease::Linear;
  bool realtime = false;
  bool started = false;
  bool killed = false;
  bool complete = false;
  std::function<void()> on_update;
  std::function<void()> on_complete;
};

// Handle returned by Tweens::to; setters chain. Copyable; the tween lives in Tweens.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}
  Tween& ease(Ease e);
  Tween& realtime(bool on = true);
  Tween& on_update(std::function<void()> fn);
  Tween& on_complete(std::function<void()> fn);
  void kill();
  bool active() const { return s_ && !s_->killed && !s_->complete; }

 private:
  std::shared_ptr<TweenState> s_;
};

class Tweens {
 public:
  explicit Tweens(const Clock& clock) : clock_(clock) {}
  // Tweens the value read by `get` to `to` over `duration` seconds, writing through `set`.
  Tween to(std::shared_ptr<bool> target_alive, std::function<float()> get, std::function<void(float)> set,
           float to, float duration);
  // Kills every tween on the target (by alive flag).
  void kill_target(const std::shared_ptr<bool>& target_alive);
  void tick();
  size_t count() const { return tweens_.size(); }

 private:
  const Clock& clock_;
  std::vector<std::shared_ptr<TweenState>> tweens_;
};

}  // namespace dd
