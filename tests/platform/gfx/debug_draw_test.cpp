/*
 * Checks how long debug lines live: one drawn without a duration is gone after the next frame, one
 * with a duration stays until its time has run out.
 */
#include "platform/gfx/debug_draw.hpp"

#include <gtest/gtest.h>

#include "tests/support/test_engine.hpp"

namespace {

TEST(DebugDraw, LineLastsItsFrameOrItsDuration) {
  dd::test::TestEngine te;
  te->run_frame();
  auto& draw = dd::DebugDraw::of(*te);
  draw.line({0, 0, 0}, {1, 0, 0}, {0, 1, 0, 1});
  draw.line({0, 0, 0}, {0, 1, 0}, {1, 0, 0, 1}, 0.1f);
  ASSERT_EQ(draw.lines().size(), 2u);
  te->run_frame();
  ASSERT_EQ(draw.lines().size(), 1u);
  EXPECT_EQ(draw.lines()[0].to, glm::vec3(0, 1, 0));
  te->run_frames(4);  // 5/60 s after it was drawn: still inside its 0.1 s
  EXPECT_EQ(draw.lines().size(), 1u);
  // 7/60 s = 0.117 s, past its 0.1 s.
  te->run_frames(2);
  EXPECT_TRUE(draw.lines().empty());
}

}  // namespace
