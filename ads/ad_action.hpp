#pragma once
// AdAction: a parameterless action handed to the ad service (a completion or a reward). It may be
// bound to the object it acts on, `AdAction(this, [this] { ... })`: once that object is destroyed
// (a scene change while the ad was up), running the action does nothing. Value type; main thread.
#include <concepts>
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/ref.hpp"

class AdAction {
 public:
  AdAction() = default;
  AdAction(std::nullptr_t) {}
  template <class F>
  requires(std::invocable<F&> && !std::same_as<std::decay_t<F>, AdAction>) AdAction(F fn)
      : fn_(std::move(fn)) {}
  template <class F>
  requires std::invocable<F&> AdAction(const dd::Lifetime* target, F fn)
      : fn_(std::move(fn)), target_(target ? target->alive_flag() : nullptr) {
    bound_ = true;
  }

  // Set, and (when bound) its target still lives.
  explicit operator bool() const { return fn_ && (!bound_ || (target_ && *target_)); }
  void operator()() const {
    if (*this) fn_();
  }

 private:
  std::function<void()> fn_;
  std::shared_ptr<bool> target_;
  bool bound_ = false;
};
