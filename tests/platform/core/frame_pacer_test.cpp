#include "platform/core/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

constexpr double kStep = 1.0 / 60.0;

TEST(FramePacer, VariableStepsSplitASlowFrameUpToTheBound) {
  struct Case {
    double real;
    int steps;
    double each;
  };
  for (const Case& c : std::vector<Case>{
           {1.0 / 60.0, 1, 1.0 / 60.0},  // a frame within the cap is one step of its own length
           {0.1, 1, 0.1},
           {0.25, 3, 0.25 / 3},  // no step longer than the cap
           {0.5, 5, 0.1},
           {4.0, 5, 0.1},  // a stall plays only the bound
           {0.0, 1, 0.0},
           {-1.0, 1, 0.0},
       }) {
    FramePacer p(PaceConfig{}, kStep);
    FramePacer::Plan plan = p.plan(c.real);
    EXPECT_EQ(plan.steps, c.steps) << c.real;
    EXPECT_NEAR(plan.each, c.each, 1e-12) << c.real;
  }
}

TEST(FramePacer, FixedStepsFollowTheClockCarryingTheRemainder) {
  FramePacer p(PaceConfig{.fixed = true}, kStep);
  // Fast frames play one step each, as ever: the run goes ahead of the clock and owes nothing after.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.plan(0.001).steps, 1);
  // 25 ms frames: one step, then two, as the remainders add up.
  std::vector<int> steps;
  for (int i = 0; i < 4; ++i) steps.push_back(p.plan(0.025).steps);
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(p.plan(0.3).steps, 18);
  EXPECT_EQ(p.plan(10.0).steps, 30);  // the bound, half a second of steps
  EXPECT_EQ(p.plan(0.0).steps, 1);    // and nothing was carried beyond it
}

// An engine that counts its phases, with a key pressed before the frame.
struct Counted {
  test::TestEngine t;
  int polls = 0, draws = 0, key_downs = 0;
  Counted() {
    Input& in = Input::of(*t);
    t->add_phase_hook(FramePhase::InputPoll, [this, &in] {
      ++polls;
      if (in.key_down(Key::E)) ++key_downs;
    });
    t->add_phase_hook(FramePhase::Draw, [this] { ++draws; });
  }
};

TEST(FramePacer, ASlowFramePlaysItsTimeInStepsThatSeeInputOnceAndDrawsOnce) {
  for (bool fixed : {false, true}) {
    Counted c;
    FramePacer pacer(PaceConfig{.fixed = fixed}, kStep);
    Input::of(*c.t).press_key(Key::E);
    const double before = c.t->clock().now();
    int before_steps = 0;
    EXPECT_TRUE(pacer.run(
        *c.t, 0.3, [&] { return ++before_steps, true; }, [] { return false; }));
    EXPECT_NEAR(c.t->clock().now() - before, 0.3, 1e-5) << fixed;
    EXPECT_EQ(c.polls, fixed ? 18 : 3);
    EXPECT_EQ(before_steps, c.polls);
    EXPECT_EQ(c.key_downs, 1) << "the press is an edge of the first step only";
    EXPECT_EQ(c.draws, 1);
  }
}

TEST(FramePacer, AStepWantedInAPictureIsDrawnAtOnceAndAnEndedRunIsNotDrawn) {
  Counted c;
  FramePacer pacer(PaceConfig{.fixed = true}, kStep);
  int steps = 0;
  // The fourth step asks for a picture: it is the one drawn, and the rest is played on the next frame.
  EXPECT_TRUE(pacer.run(
      *c.t, 0.1, [&] { return ++steps, true; }, [&] { return steps == 4; }));
  EXPECT_EQ(c.polls, 4);
  EXPECT_EQ(c.draws, 1);
  EXPECT_EQ(pacer.plan(0.0).steps, 2);

  // The run ends before its third step: two steps were played and nothing is drawn.
  steps = 0;
  EXPECT_FALSE(pacer.run(
      *c.t, 0.1, [&] { return ++steps < 3; }, [] { return false; }));
  EXPECT_EQ(c.polls, 6);
  EXPECT_EQ(c.draws, 1);
}

}  // namespace
}  // namespace dd
