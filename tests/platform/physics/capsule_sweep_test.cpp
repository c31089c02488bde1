#include "platform/physics/capsule_sweep.hpp"

#include <gtest/gtest.h>

#include <random>

namespace dd {
namespace {

// The gap between the capsule's core and the triangle when it has moved by `t` of `delta`.
float gap(glm::vec3 p0, glm::vec3 p1, glm::vec3 delta, float t, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  glm::vec3 s, q;
  return std::sqrt(tri::segment_triangle_distance2(p0 + delta * t, p1 + delta * t, a, b, c, s, q));
}

TEST(CapsuleSweep, TheFirstTouchOfNamedCases) {
  const glm::vec3 a(-1, 0, -1), b(0, 0, 1), c(1, 0, -1);   // floor at y = 0, facing up
  const glm::vec3 wa(2, 0, -1), wb(2, 2, 0), wc(2, 0, 1);  // wall at x = 2, facing -x
  struct Case {
    const char* name;
    glm::vec3 centre, delta;
    glm::vec3 ta, tb, tc;
    bool hit;
    float t;  // when it hits
  };
  const Case cases[] = {
      {"falls onto the floor", {0, 2, 0}, {0, -2, 0}, a, b, c, true, (2.0f - 0.5f - 0.4f) / 2.0f},
      {"walks into the wall", {0, 1, 0}, {2, 0, 0}, wa, wb, wc, true, (2.0f - 0.4f) / 2.0f},
      {"meets the floor's edge with its side", {0, 0.5f, 3}, {0, 0, -3}, a, b, c, true, -1.0f},
      {"stops short", {0, 2, 0}, {0, -0.5f, 0}, a, b, c, false, 0},
      {"moves away", {0, 1, 0}, {0, 1, 0}, a, b, c, false, 0},
      {"resting and walking along", {0, 0.9f, 0}, {0.5f, 0, 0}, a, b, c, false, 0},
      {"passes beside", {0, 1, 3}, {4, 0, 0}, a, b, c, false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const glm::vec3 p0 = k.centre - glm::vec3(0, 0.5f, 0), p1 = k.centre + glm::vec3(0, 0.5f, 0);
    float t = -1;
    glm::vec3 n, p;
    ASSERT_EQ(tri::capsule_time_of_impact(p0, p1, 0.4f, k.delta, k.ta, k.tb, k.tc, t, n, p), k.hit);
    if (!k.hit) continue;
    if (k.t >= 0) {
      EXPECT_NEAR(t, k.t, 1e-4f);
    }
    EXPECT_NEAR(gap(p0, p1, k.delta, t, k.ta, k.tb, k.tc), 0.4f, 1e-4f);
    EXPECT_LT(glm::dot(n, k.delta), 0.0f);  // the normal meets the motion
  }
}

// Against a fine walk along the path: the touch is found, at the first time the gap closes.
TEST(CapsuleSweep, AgreesWithAFineWalkAlongThePathForRandomTriangles) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.5f, 1.5f);
  int hits = 0;
  for (int i = 0; i < 400; ++i) {
    const glm::vec3 a(u(rng), u(rng), u(rng)), b(u(rng), u(rng), u(rng)), c(u(rng), u(rng), u(rng));
    // Mostly towards the triangle, often past it, some glancing.
    const glm::vec3 centre(u(rng) * 2, u(rng) * 2, u(rng) * 2);
    const glm::vec3 delta = ((a + b + c) / 3.0f - centre) * 1.3f + glm::vec3(u(rng), u(rng), u(rng)) * 0.6f;
    const glm::vec3 axis = glm::normalize(glm::vec3(u(rng), u(rng), u(rng))) * 0.5f;
    const glm::vec3 p0 = centre - axis, p1 = centre + axis;
    const float r = 0.3f;
    if (gap(p0, p1, delta, 0, a, b, c) <= r) continue;  // starts touching: another case
    float first = -1;
    for (int k = 0; k <= 4000 && first < 0; ++k)
      if (gap(p0, p1, delta, k / 4000.0f, a, b, c) <= r) first = k / 4000.0f;
    float t;
    glm::vec3 n, p;
    const bool hit = tri::capsule_time_of_impact(p0, p1, r, delta, a, b, c, t, n, p);
    SCOPED_TRACE(i);
    // A touch counts within a millimetre short of the radius: then the gap is that close.
    if (hit) {
      const float g = gap(p0, p1, delta, t, a, b, c);
      EXPECT_GE(g, r - 1e-4f);
      EXPECT_LE(g, r + tri::kTouchTolerance + 1e-4f);
    }
    if (first < 0) continue;  // a graze between two samples may be found
    ASSERT_TRUE(hit);
    ++hits;
    EXPECT_LE(t, first + 1e-4f);  // never past the first touch (and no sooner than 1 mm short of it)
  }
  EXPECT_GT(hits, 40);
}

}  // namespace
}  // namespace dd
