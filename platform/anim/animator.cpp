/*
 * Plays one clip state at a time, fires the clip's timed events into bound callbacks and switches
 * state on triggers or at a clip's end. Each frame advance() takes a trigger transition, fires the
 * events between the old and new time, then stores the new time. Callbacks may call play() and
 * change state midway, so enter() counts entries and the callers compare that count before
 * touching time_ again. States must be added before they are named in play or set_default_state.
 */
#include "platform/anim/animator.hpp"

#include <cmath>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace dd {

namespace {
const std::string kNoState;
}

void Animator::add_state(std::string name, AnimationClip clip) {
  if (clip.length <= 0.0f) clip.length = 1e-3f;  // a zero-length clip would never advance
  states_.push_back({std::move(name), std::move(clip)});
}

void Animator::set_default_state(std::string_view name) {
  int i = find_state(name);
  if (i >= 0) default_ = i;
}

void Animator::add_transition(AnimatorTransition t) {
  transitions_.push_back(std::move(t));
}

void Animator::bind(std::string function, std::function<void()> fn) {
  bindings_.push_back({std::move(function), std::move(fn), nullptr});
}

void Animator::bind(std::string function, const Lifetime& owner, std::function<void()> fn) {
  bindings_.push_back({std::move(function), std::move(fn), owner.alive_flag()});
}

void Animator::set_trigger(std::string_view name) {
  if (!is_trigger_set(name)) triggers_.emplace(name);
}

void Animator::reset_trigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it != triggers_.end()) triggers_.erase(it);
}

void Animator::play(std::string_view state) {
  int i = find_state(state);
  if (i < 0) {
    Log::warning("anim: " + object().name + " has no state \"" + std::string(state) + "\"");
    return;
  }
  enter(i);
}

const std::string& Animator::current_state() const {
  return current_ >= 0 ? states_[current_].name : kNoState;
}

float Animator::normalized_time() const {
  if (current_ < 0) return 0.0f;
  // add_state keeps lengths above zero, so this division is defined; a clip that does not loop
  // stays at 1 when it ends.
  return time_ / states_[current_].clip.length;
}

int Animator::find_state(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

void Animator::enter(int state) {
  current_ = state;
  time_ = 0.0f;
  // Makes the next interval include its start, so events at time 0 fire. The counter grows even
  // when the same state is entered again, which comparing current_ would miss.
  fresh_ = true;
  ++entries_;
}

bool Animator::take_trigger_transition() {
  for (auto& t : transitions_) {
    // The first match in insertion order wins. A trigger without a usable transition stays set and
    // waits for a state that accepts it.
    if (t.trigger.empty() || !is_trigger_set(t.trigger)) continue;
    if (!t.from.empty() && t.from != current_state()) continue;
    int to = find_state(t.to);
    if (to < 0) continue;
    reset_trigger(t.trigger);  // consumed by the transition it starts
    enter(to);
    return true;
  }
  return false;
}

bool Animator::take_exit_transition() {
  for (auto& t : transitions_) {
    // Here `from` must name the state; an empty one is no wildcard, unlike in trigger transitions.
    if (!t.trigger.empty() || t.from != current_state()) continue;
    int to = find_state(t.to);
    if (to < 0) continue;
    enter(to);
    return true;
  }
  return false;
}

void Animator::fire(const std::string& function) {
  bool found = false;
  // Copied because a callback may add bindings during the loop. A binding with a dead owner still
  // counts as found, so it brings no warning.
  auto copy = bindings_;
  for (auto& b : copy) {
    if (b.function != function) continue;
    found = true;
    if (b.owner_alive && !*b.owner_alive) continue;
    if (b.fn) b.fn();
  }
  if (!found && warned_.insert(function).second)
    Log::warning("anim: event \"" + function + "\" of " + object().name + " has no receiver");
}

void Animator::fire_between(float prev, float cur) {
  const uint64_t entry = entries_;
  const bool fresh = fresh_;
  fresh_ = false;
  // Copied too, since a callback may add states and move the clip's storage.
  auto events = states_[current_].clip.events;
  for (auto& e : events) {
    bool after_prev = fresh ? e.time >= prev : e.time > prev;
    if (!after_prev || e.time > cur) continue;
    fire(e.function);
    if (entries_ != entry) return;  // the event switched state
  }
}

void Animator::advance(float seconds) {
  if (states_.empty()) return;
  if (current_ < 0) enter(default_);
  take_trigger_transition();
  float d = seconds * speed;
  // A fresh state goes on even with a zero step, so its events at time 0 are not delayed.
  if (d <= 0.0f && !fresh_) return;
  const AnimationClip& clip = states_[current_].clip;
  float prev = time_;
  float cur = time_ + d;
  if (clip.looping) {
    // Every wrap fires the rest of the cycle, then starts the next one (events at 0 included).
    for (;;) {
      uint64_t entry = entries_;
      // With length 1.0, time 0.9 and step 0.3, cur is 1.2: events in (0.9, 1.0] fire, then those
      // in [0, 0.2], and time_ becomes 0.2.
      if (cur < clip.length) {
        fire_between(prev, cur);
        if (entries_ == entry) time_ = cur;
        return;
      }
      fire_between(prev, clip.length);
      if (entries_ != entry) return;
      cur -= clip.length;
      prev = 0.0f;
      fresh_ = true;
    }
  }
  uint64_t entry = entries_;
  float end = std::min(cur, clip.length);
  fire_between(prev, end);
  if (entries_ != entry) return;
  time_ = end;
  // A finished clip retries its exit every frame without repeating events. The second call lets a
  // trigger set during the clip start its transition in this same step.
  if (cur >= clip.length && take_exit_transition()) take_trigger_transition();
}

void Animator::on_enable() {
  if (current_ < 0 && !states_.empty()) enter(default_);
}

void Animator::on_frame() {
  advance(engine().clock().delta());
}

void add_swing(Animator& animator, const SwingSettings& s) {
  if (!animator.has_state(s.idle_state)) {
    animator.add_state(s.idle_state, AnimationClip{s.idle_state, 1.0f, true, {}});
    animator.set_default_state(s.idle_state);
  }
  // Not looping, because only such clips reach the exit transition back to idle. The event time
  // must lie between 0 and the length, or the event does not fire.
  AnimationClip swing{s.swing_state, s.length, false, {{s.event_time, s.event}}};
  animator.add_state(s.swing_state, std::move(swing));
  animator.add_transition({s.idle_state, s.swing_state, s.trigger});
  animator.add_transition({s.swing_state, s.idle_state, ""});
}

}  // namespace dd
