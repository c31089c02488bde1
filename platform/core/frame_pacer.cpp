#include "platform/core/frame_pacer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"

namespace dd {

FramePacer::FramePacer(PaceConfig config, double fixed_step) : config_(config), fixed_step_(fixed_step) {}

FramePacer::Plan FramePacer::plan(double real_seconds) {
  const double t = std::clamp(real_seconds, 0.0, config_.max_catch_up);
  if (config_.fixed) {
    // A fast frame still plays one step (the game then runs ahead of the clock, as a scripted run
    // always has); a slow one plays what it owes, and the remainder waits for the next frame.
    owed_ = std::min(owed_ + t, config_.max_catch_up);
    const int n = std::max(1, static_cast<int>(std::floor(owed_ / fixed_step_ + 1e-9)));
    owed_ = std::max(0.0, owed_ - n * fixed_step_);
    return {n, fixed_step_};
  }
  const int n = std::max(1, static_cast<int>(std::ceil(t / config_.step_cap - 1e-9)));
  return {n, t / n};
}

bool FramePacer::run(Engine& engine, double real_seconds, const std::function<bool()>& before_step,
                     const std::function<bool()>& draw_now) {
  const Plan p = plan(real_seconds);
  for (int i = 0; i < p.steps; ++i) {
    if (!before_step()) return false;
    // Fixed steps go through the engine's own step, bit for bit the headless one.
    engine.update(config_.fixed ? -1.0 : p.each);
    if (i + 1 < p.steps && draw_now()) {
      if (config_.fixed) owed_ = std::min(owed_ + (p.steps - 1 - i) * fixed_step_, config_.max_catch_up);
      break;
    }
  }
  engine.draw();
  return true;
}

}  // namespace dd
