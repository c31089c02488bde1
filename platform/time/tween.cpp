/*
 * Animates floats through getter and setter callbacks, one step per tick(). The Tween handle and
 * the list share one TweenState, so a setter called on the handle takes effect at the next step.
 * Killing or completing only sets a flag, which later steps test and the end of tick() uses to
 * drop the state from the list.
 */
#include "platform/time/tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/base/log.hpp"
#include "platform/time/clock.hpp"

namespace dd {

float apply_ease(Ease e, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      // The two halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      // Overshoots before settling on 1: t = 0.5 gives about 1.088.
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
    case Ease::InOutSine:
      return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
  }
  return t;
}

Ease ease_from_name(std::string_view n) {
  static const std::pair<const char*, Ease> names[] = {
      {"Linear", Ease::Linear},         {"InQuad", Ease::InQuad},   {"OutQuad", Ease::OutQuad},
      {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
      {"InOutCubic", Ease::InOutCubic}, {"OutBack", Ease::OutBack}, {"InOutSine", Ease::InOutSine}};
  for (auto& [name, e] : names)
    if (n == name) return e;
  return Ease::Linear;
}

Tween& Tween::ease(Ease e) {
  if (s_) s_->ease = e;
  return *this;
}
Tween& Tween::realtime(bool on) {
  if (s_) s_->realtime = on;
  return *this;
}
Tween& Tween::on_update(std::function<void()> fn) {
  if (s_) s_->on_update = std::move(fn);
  return *this;
}
Tween& Tween::on_complete(std::function<void()> fn) {
  if (s_) s_->on_complete = std::move(fn);
  return *this;
}
void Tween::kill() {
  if (s_) s_->killed = true;
}

Tween Tweens::to(std::shared_ptr<bool> target_alive, std::function<float()> get,
                 std::function<void(float)> set, float to, float duration) {
  auto s = std::make_shared<TweenState>();
  s->target_alive = std::move(target_alive);
  s->get = std::move(get);
  s->set = std::move(set);
  s->to = to;
  s->duration = std::max(0.0f, duration);
  tweens_.push_back(s);
  return Tween(s);
}

void Tweens::kill_target(const std::shared_ptr<bool>& alive) {
  // Compares the pointers, not the flags; an empty pointer matches the tweens made without a
  // target.
  for (auto& t : tweens_)
    if (t->target_alive == alive) t->killed = true;
}

void Tweens::tick() {
  // New tweens made by actions during this step begin on the next step.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // A copy, because a callback may add tweens and reallocate the vector.
    std::shared_ptr<TweenState> t = tweens_[i];
    if (t->killed || t->complete) continue;
    if (t->target_alive && !*t->target_alive) {
      t->killed = true;
      continue;
    }
    try {
      if (!t->started) {
        t->started = true;
        // Read at the first step rather than in to(), so the tween starts from the value the
        // target has by then.
        t->from = t->get ? t->get() : 0.0f;
      }
      t->elapsed += t->realtime ? clock_.unscaled_delta() : clock_.delta();
      // A duration of 0 finishes on the first step and avoids the division.
      float u = t->duration <= 0.0f ? 1.0f : std::min(1.0f, t->elapsed / t->duration);
      // The last step writes `to` itself, free of rounding. Before that, from 2 to 10 with InQuad
      // at u = 0.25 gives 2 + 8 * 0.0625 = 2.5.
      float v = u >= 1.0f ? t->to : t->from + (t->to - t->from) * apply_ease(t->ease, u);
      if (t->set) t->set(v);
      if (t->on_update && !t->killed) t->on_update();
      // Tested again because `set` or on_update may have killed the tween, which then skips
      // on_complete.
      if (u >= 1.0f && !t->killed) {
        t->complete = true;
        if (t->on_complete) t->on_complete();
      }
    } catch (const std::exception& e) {
      t->killed = true;
      Log::warning(std::string("tween: exception: ") + e.what());
    }
  }
  std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& t) { return t->killed || t->complete; });
}

}  // namespace dd
