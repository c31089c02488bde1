#pragma once
// Exact primitive tests against single triangles and a cell walker along a ray, shared by the surface
// colliders and their benchmarks. Pure functions; any thread.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <limits>

namespace dd::tri {

inline glm::vec3 closest_point(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b,
                               const glm::vec3& c) {
  glm::vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  glm::vec3 bp = p - b;
  float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  glm::vec3 cp = p - c;
  float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

inline bool sphere_touches(const glm::vec3& centre, float radius, const glm::vec3& a, const glm::vec3& b,
                           const glm::vec3& c) {
  glm::vec3 d = closest_point(centre, a, b, c) - centre;
  return glm::dot(d, d) <= radius * radius;
}

// Separating axes between the box [-h, h] and the triangle (corners in the box's frame).
inline bool box_touches(const glm::vec3& h, const glm::vec3& v0, const glm::vec3& v1, const glm::vec3& v2) {
  for (int i = 0; i < 3; ++i) {
    if (std::min(v0[i], std::min(v1[i], v2[i])) > h[i]) return false;
    if (std::max(v0[i], std::max(v1[i], v2[i])) < -h[i]) return false;
  }
  const glm::vec3 e[3] = {v1 - v0, v2 - v1, v0 - v2};
  glm::vec3 n = glm::cross(e[0], e[1]);
  float d = glm::dot(n, v0);
  if (std::abs(d) > glm::dot(h, glm::abs(n))) return false;
  for (const glm::vec3& edge : e) {
    for (int i = 0; i < 3; ++i) {
      glm::vec3 unit(0.0f);
      unit[i] = 1.0f;
      glm::vec3 axis = glm::cross(unit, edge);
      float p0 = glm::dot(v0, axis), p1 = glm::dot(v1, axis), p2 = glm::dot(v2, axis);
      float r = glm::dot(h, glm::abs(axis));
      if (std::min(p0, std::min(p1, p2)) > r || std::max(p0, std::max(p1, p2)) < -r) return false;
    }
  }
  return true;
}

// Front faces only: the side cross(b - a, c - a) points to. t in [0, max_t].
inline bool ray_hits(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b,
                     const glm::vec3& c, float max_t, float& t) {
  glm::vec3 e1 = b - a, e2 = c - a;
  glm::vec3 p = glm::cross(d, e2);
  float det = glm::dot(e1, p);  // = -dot(d, normal): positive when the ray meets the front
  if (!(det > 1e-12f)) return false;
  float inv = 1.0f / det;
  glm::vec3 s = o - a;
  float u = glm::dot(s, p) * inv;
  constexpr float kEdge = 1e-6f;  // closes cracks between neighbours
  if (u < -kEdge || u > 1.0f + kEdge) return false;
  glm::vec3 q = glm::cross(s, e1);
  float v = glm::dot(d, q) * inv;
  if (v < -kEdge || u + v > 1.0f + kEdge) return false;
  float tt = glm::dot(e2, q) * inv;
  if (tt < 0.0f || tt > max_t) return false;
  t = tt;
  return true;
}

// Clips origin + t * d (t in [t0, t1]) to the box [lo, hi]; false when it misses.
inline bool clip_ray(const glm::vec3& o, const glm::vec3& d, const glm::vec3& lo, const glm::vec3& hi,
                     float& t0, float& t1) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float a = (lo[i] - o[i]) * inv, b = (hi[i] - o[i]) * inv;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

// Visits the cells of a grid (origin, cell size per axis, dims) that the ray passes through between t0
// and t1, in order. fn(cell, t_exit) returns true to stop. The ray must already be clipped to the grid.
template <class Fn>
void walk_cells(const glm::vec3& o, const glm::vec3& d, float t0, float t1, const glm::vec3& origin,
                const glm::vec3& cell, const glm::ivec3& dims, Fn&& fn) {
  glm::vec3 p = o + d * t0;
  glm::ivec3 c = glm::clamp(glm::ivec3(glm::floor((p - origin) / cell)), glm::ivec3(0), dims - 1);
  glm::ivec3 step(0);
  glm::vec3 t_max(std::numeric_limits<float>::infinity()), t_delta(std::numeric_limits<float>::infinity());
  for (int i = 0; i < 3; ++i) {
    if (d[i] > 0.0f) {
      step[i] = 1;
      t_max[i] = (origin[i] + (c[i] + 1) * cell[i] - o[i]) / d[i];
      t_delta[i] = cell[i] / d[i];
    } else if (d[i] < 0.0f) {
      step[i] = -1;
      t_max[i] = (origin[i] + c[i] * cell[i] - o[i]) / d[i];
      t_delta[i] = -cell[i] / d[i];
    }
  }
  for (int guard = 0; guard < 1 << 20; ++guard) {
    float t_exit = std::min(t_max.x, std::min(t_max.y, t_max.z));
    if (fn(c, t_exit)) return;
    if (t_exit >= t1) return;
    int axis = t_max.x <= t_max.y ? (t_max.x <= t_max.z ? 0 : 2) : (t_max.y <= t_max.z ? 1 : 2);
    c[axis] += step[axis];
    if (c[axis] < 0 || c[axis] >= dims[axis]) return;
    t_max[axis] += t_delta[axis];
  }
}

}  // namespace dd::tri
