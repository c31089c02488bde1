#pragma once
// Exact capsule tests against single triangles: the closest points between a segment and a
// triangle, and the time of impact of a capsule (a segment with a radius) moving in a straight line.
// The distance between a convex shape moving along a line and a fixed convex shape is a convex
// function of time, so Newton's method from t = 0 approaches the first touch from below and never
// passes it. Pure functions; any thread.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/physics/triangle_tests.hpp"

namespace dd::tri {

// Closest points between segments p0-p1 and q0-q1 (written to `on_p`, `on_q`).
inline void closest_between_segments(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& q0,
                                     const glm::vec3& q1, glm::vec3& on_p, glm::vec3& on_q) {
  const glm::vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0.0f, t = 0.0f;
  if (a <= 1e-12f && e <= 1e-12f) {
    on_p = p0;
    on_q = q0;
    return;
  }
  if (a <= 1e-12f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= 1e-12f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2), denom = a * e - b * b;
      s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  on_p = p0 + d1 * s;
  on_q = q0 + d2 * t;
}

// Squared distance between segment p0-p1 and triangle abc, with the closest points. A segment that
// passes through the triangle is at distance 0 (both points where it crosses).
inline float segment_triangle_distance2(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& a,
                                        const glm::vec3& b, const glm::vec3& c, glm::vec3& on_seg,
                                        glm::vec3& on_tri) {
  const glm::vec3 n = glm::cross(b - a, c - a);
  const float d0 = glm::dot(p0 - a, n), d1 = glm::dot(p1 - a, n);
  if ((d0 < 0.0f) != (d1 < 0.0f) && d0 != d1) {
    const glm::vec3 x = p0 + (p1 - p0) * (d0 / (d0 - d1));
    // Inside the triangle: the same side of all three edges.
    const float u = glm::dot(glm::cross(b - a, x - a), n), v = glm::dot(glm::cross(c - b, x - b), n),
                w = glm::dot(glm::cross(a - c, x - c), n);
    if (u >= 0.0f && v >= 0.0f && w >= 0.0f) {
      on_seg = on_tri = x;
      return 0.0f;
    }
  }
  float best = INFINITY;
  auto keep = [&](const glm::vec3& s, const glm::vec3& t) {
    const glm::vec3 d = s - t;
    const float d2 = glm::dot(d, d);
    if (d2 < best) best = d2, on_seg = s, on_tri = t;
  };
  keep(p0, closest_point(p0, a, b, c));
  keep(p1, closest_point(p1, a, b, c));
  glm::vec3 s(0.0f), t(0.0f);
  closest_between_segments(p0, p1, a, b, s, t);
  keep(s, t);
  closest_between_segments(p0, p1, b, c, s, t);
  keep(s, t);
  closest_between_segments(p0, p1, c, a, s, t);
  keep(s, t);
  return best;
}

// Metres short of the touch that count as touching: the millimetre Bullet's convex casts stop
// within, so a character rests where it did when Bullet swept it (and the Newton steps below are the
// same as its conservative advance).
inline constexpr float kTouchTolerance = 1e-3f;

// The first time t in [0, 1] at which the capsule (core p0-p1, radius r) moving by `delta` comes
// within `r` of triangle abc, and the contact normal there (from the triangle towards the capsule).
// False when it never does, or when it is already within reach and moving no closer (a capsule
// resting on the ground is free to walk off it).
inline bool capsule_time_of_impact(const glm::vec3& p0, const glm::vec3& p1, float r, const glm::vec3& delta,
                                   const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float& t_hit,
                                   glm::vec3& normal, glm::vec3& point) {
  const float along =
      -1e-4f * glm::length(delta);  // a touch whose normal meets the motion no steeper runs along it
  float t = 0.0f;
  for (int i = 0; i < 64; ++i) {
    const glm::vec3 off = delta * t;
    glm::vec3 s(0.0f), q(0.0f);
    const float d2 = segment_triangle_distance2(p0 + off, p1 + off, a, b, c, s, q);
    const float d = std::sqrt(d2);
    glm::vec3 n;
    if (d > 1e-7f) {
      n = (s - q) / d;
    } else {
      // Through the triangle: its face normal, turned against the motion.
      n = glm::cross(b - a, c - a);
      const float l = glm::length(n);
      if (!(l > 0.0f)) return false;
      n /= l;
      if (glm::dot(n, delta) > 0.0f) n = -n;
    }
    const float slope = glm::dot(n, delta);  // how fast the gap changes per unit of t
    if (d - r <= kTouchTolerance) {
      if (slope >= along) return false;  // touching but moving away or along
      t_hit = t;
      normal = n;
      point = q;
      return true;
    }
    if (slope >= -1e-9f) return false;  // the gap only grows from here on
    float next = t - (d - r) / slope;
    if (next > 1.0f) {
      // A motion that ends just touching (a step's way back down onto the ground it left) must
      // not miss by a rounding error: look at the end itself once.
      if (t >= 1.0f || next > 1.0f + 1e-4f) return false;
      next = 1.0f;
    }
    t = next;
  }
  return false;
}

}  // namespace dd::tri
