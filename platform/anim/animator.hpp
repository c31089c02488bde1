#pragma once
// Animator: a small state machine of animation clips driven by named triggers, in game time. A clip
// has a length, may loop, and fires named events at set times; each event calls the function bound
// under its name (a shovel binds "ThrowMud"). A set trigger stays set until a transition consumes it
// or reset_trigger clears it, so resetting cancels a requested clip that has not started, while a clip
// already playing runs on to its events. The window poses models from current_state() and
// normalized_time(). Component of the animated object; main thread only.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"

namespace dd {

struct AnimationEvent {
  float time = 0.0f;  // seconds from the clip's start
  std::string function;
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds
  bool looping = false;
  std::vector<AnimationEvent> events;
};

struct AnimatorTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::string trigger;  // empty: taken when `from` reaches the end of its clip
};

class Animator : public Component {
 public:
  float speed = 1.0f;

  // The first state added is the default (idle) state unless set_default_state says otherwise.
  void add_state(std::string name, AnimationClip clip);
  void set_default_state(std::string_view name);
  void add_transition(AnimatorTransition t);
  bool has_state(std::string_view name) const { return find_state(name) >= 0; }

  // Binds an event name to a function; with an owner, the call is skipped once the owner is gone.
  void bind(std::string function, std::function<void()> fn);
  void bind(std::string function, const Lifetime& owner, std::function<void()> fn);

  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  bool is_trigger_set(std::string_view name) const { return triggers_.find(name) != triggers_.end(); }

  // Jumps to a state at its start.
  void play(std::string_view state);
  const std::string& current_state() const;
  float state_time() const { return time_; }
  // Time in the current clip over its length (grows past 1 only for looping clips' cycles: 0..1).
  float normalized_time() const;

  // Advances by `seconds` of game time (on_frame does this with the frame's delta).
  void advance(float seconds);

 protected:
  void on_enable() override;
  void on_frame() override;

 private:
  struct State {
    std::string name;
    AnimationClip clip;
  };
  struct Binding {
    std::string function;
    std::function<void()> fn;
    std::shared_ptr<bool> owner_alive;  // null: no owner to check
  };
  int find_state(std::string_view name) const;
  void enter(int state);
  bool take_trigger_transition();
  bool take_exit_transition();
  void fire(const std::string& function);
  // Fires the events of the current clip with prev < time <= cur (>= prev on a fresh entry).
  void fire_between(float prev, float cur);

  std::vector<State> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<Binding> bindings_;
  std::set<std::string, std::less<>> triggers_;
  std::set<std::string, std::less<>> warned_;
  int default_ = 0;
  int current_ = -1;
  float time_ = 0.0f;
  bool fresh_ = false;
  uint64_t entries_ = 0;  // bumped on every state entry, so an event that switches state stops the rest
};

// A swing on a trigger: an idle default state (added when the animator has none), a one-shot state
// entered when `trigger` is set and left for idle when it ends, and one event inside it.
struct SwingSettings {
  std::string trigger = "isDig";
  std::string idle_state = "Idle";
  std::string swing_state = "Swing";
  float length = 0.6f;  // seconds per swing: sets the rate of repeated swings
  float event_time = 0.35f;
  std::string event = "ThrowMud";
};
void add_swing(Animator& animator, const SwingSettings& settings);

}  // namespace dd
