/*
 * Drives tweens for a counted number of frames and samples the easing curves directly. A helper
 * registers its tween with the test engine, run_frames advances it, and the assertions read what
 * the setter or the transform received. The expected numbers rest on sixty frames to the second.
 */
#include "platform/core/tween_helpers.hpp"

#include <gtest/gtest.h>

#include "platform/time/tween.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

TEST(TweenHelpers, IntStepsThroughWholeValuesToItsTarget) {
  test::TestEngine t;
  Scene& s = t.load("tw", [](Scene&) {});
  SceneObject* o = s.create("Counter");
  int shown = 0;
  std::vector<int> seen;
  tween_int(
      t->tweens(), o->alive_flag(), [&] { return shown; },
      [&](int v) {
        shown = v;
        seen.push_back(v);
      },
      10, 0.5f);
  t->run_frames(40);
  EXPECT_EQ(shown, 10);
  // The setter runs on every step, even when the rounded integer has not changed, so repeats are
  // expected and is_sorted lets them pass.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.size(), 30u);  // one step per frame for half a second
}

TEST(TweenHelpers, PositionStartsWhereTheObjectIsAndDiesWithIt) {
  test::TestEngine t;
  Scene& s = t.load("tw", [](Scene&) {});
  SceneObject* coin = s.create("Coin");
  bool landed = false;
  tween_position(*coin, {0, 0, 0}, 0.5f).ease(Ease::Linear).on_complete([&] { landed = true; });
  coin->transform().set_position({10, 0, 0});  // moved before the tween's first step: it starts here
  // Fifteen frames are 0.25 s, half the duration, so the linear path from x = 10 to 0 stands at 5.
  t->run_frames(15);
  EXPECT_NEAR(coin->transform().position().x, 5, 1e-3);
  t->run_frames(20);
  EXPECT_TRUE(landed);
  EXPECT_EQ(coin->transform().position(), glm::vec3(0));

  SceneObject* other = s.create("Other");
  tween_position(*other, {0, 9, 0}, 1.0f);
  other->destroy();
  // The tween had a full second to run, so its removal within five frames comes from the destroyed
  // object.
  t->run_frames(5);
  EXPECT_EQ(t->tweens().count(), 0u);
}

TEST(Tween, NamedEasingsStartAndEndOnTheirTargetsAndBendTheirWay) {
  struct Case {
    const char* name;
    Ease ease;
    float quarter, half;
  } cases[] = {
      {"Linear", Ease::Linear, 0.25f, 0.5f},           {"InQuad", Ease::InQuad, 0.0625f, 0.25f},
      {"OutQuad", Ease::OutQuad, 0.4375f, 0.75f},      {"InOutQuad", Ease::InOutQuad, 0.125f, 0.5f},
      {"InCubic", Ease::InCubic, 0.015625f, 0.125f},   {"OutCubic", Ease::OutCubic, 0.578125f, 0.875f},
      {"InOutCubic", Ease::InOutCubic, 0.0625f, 0.5f}, {"OutBack", Ease::OutBack, 0.8174f, 1.0877f},
      {"InOutSine", Ease::InOutSine, 0.1464f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ease_from_name(c.name), c.ease);
    EXPECT_NEAR(apply_ease(c.ease, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(apply_ease(c.ease, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(apply_ease(c.ease, 0.25f), c.quarter, 1e-3f);
    // The midpoint tells the families apart: InQuad gives 0.25, OutQuad 0.75 and InOutQuad 0.5,
    // while OutBack is already beyond its target at 1.0877.
    EXPECT_NEAR(apply_ease(c.ease, 0.5f), c.half, 1e-3f);
    EXPECT_NEAR(apply_ease(c.ease, 2.0f), 1.0f, 1e-6f);  // past the end stays at the end
  }
  EXPECT_EQ(ease_from_name("Bouncy"), Ease::Linear);
}

}  // namespace
}  // namespace dd
