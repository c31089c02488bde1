#pragma once
// FramePacer: turns the real time a drawn frame took into game steps. A frame is drawn once however
// long it took; when it took longer than one step may last (a software GPU, a slow phone), the game
// catches up in several steps before that one draw, so game time follows the clock instead of
// running in slow motion. The catch-up is bounded, so one long stall does not become a burst of steps
// that makes the next frame longer still.
#include <functional>

namespace dd {

class Engine;

struct PaceConfig {
  double step_cap = 0.1;      // the longest variable step, in real seconds
  double max_catch_up = 0.5;  // the most real time one drawn frame plays; beyond it the game slows
  // Only steps of the engine's fixed step, as many as the time owed covers and at least one a frame (a
  // scripted run: it plays the same steps on every run, however often it is drawn).
  bool fixed = false;
};

class FramePacer {
 public:
  FramePacer(PaceConfig config, double fixed_step);

  struct Plan {
    int steps = 1;
    double each = 0.0;  // real seconds a step
  };
  // The steps for a drawn frame that lasted `real_seconds`.
  Plan plan(double real_seconds);

  // One drawn frame that lasted `real_seconds`, on `engine`: before each planned step `before_step`
  // runs (false: the run is over; nothing more runs, nothing is drawn, and run returns false). After a
  // step `draw_now` may cut the catch-up short (a picture of this very step is wanted, or quit was
  // asked). Then the engine draws once.
  bool run(Engine& engine, double real_seconds, const std::function<bool()>& before_step,
           const std::function<bool()>& draw_now);

 private:
  PaceConfig config_;
  double fixed_step_;
  double owed_ = 0.0;  // real time not yet played in fixed steps
};

}  // namespace dd
