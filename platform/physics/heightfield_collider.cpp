/*
 * Stores a grid of heights and answers triangle, ray and height queries on it in object space.
 * set_heights() prepares the steps and height range that the queries rely on for early rejection,
 * and raises a flag that settings_changed() hands on once. Triangles are not stored: each query
 * computes them from the samples, so all of them share the same diagonal and numbering.
 */
#include "platform/physics/heightfield_collider.hpp"

#include <algorithm>

#include "platform/physics/triangle_tests.hpp"

namespace dd {

void HeightfieldCollider::set_heights(int samples_x, int samples_z, std::vector<float> heights,
                                      glm::vec3 size) {
  bool ok = samples_x >= 2 && samples_z >= 2 &&
            heights.size() == static_cast<size_t>(samples_x) * samples_z && size.x > 0.0f && size.z > 0.0f &&
            std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z);
  if (!ok) {
    nx_ = nz_ = 0;
    heights_.clear();
  } else {
    nx_ = samples_x;
    nz_ = samples_z;
    heights_ = std::move(heights);
    // Non-finite samples become 0, so the range below and the queries never meet a NaN.
    for (float& h : heights_) h = std::isfinite(h) ? std::clamp(h, 0.0f, 1.0f) : 0.0f;
    size_ = size;
    step_x_ = size.x / static_cast<float>(nx_ - 1);
    step_z_ = size.z / static_cast<float>(nz_ - 1);
    auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    // size.y may be negative, which swaps the two ends, hence the min and max of both products.
    min_h_ = std::min(*lo * size.y, *hi * size.y);
    max_h_ = std::max(*lo * size.y, *hi * size.y);
  }
  changed_ = true;
  if (in_world()) PhysicsWorld::of(engine()).mark_dirty();
}

bool HeightfieldCollider::settings_changed() {
  bool c = changed_;
  changed_ = false;
  return c;
}

glm::vec3 HeightfieldCollider::vertex(int x, int z) const {
  return {x * step_x_, heights_[static_cast<size_t>(x) + static_cast<size_t>(nx_) * z] * size_.y,
          z * step_z_};
}

// Both triangles are wound so that their cross product points up (+y) when size.y is positive or
// the ground is flat.
void HeightfieldCollider::cell_triangles(int x, int z, glm::vec3 t[2][3]) const {
  glm::vec3 v00 = vertex(x, z), v01 = vertex(x, z + 1), v10 = vertex(x + 1, z), v11 = vertex(x + 1, z + 1);
  t[0][0] = v00;
  t[0][1] = v01;
  t[0][2] = v10;
  t[1][0] = v10;
  t[1][1] = v01;
  t[1][2] = v11;
}

Bounds HeightfieldCollider::local_bounds() const {
  if (empty()) return {};
  return {{0.0f, min_h_, 0.0f}, {size_.x, max_h_, size_.z}};
}

float HeightfieldCollider::height_at(float x, float z) const {
  // Written as a negated range test so that NaN coordinates also return 0.
  if (empty() || !(x >= 0.0f && x <= size_.x && z >= 0.0f && z <= size_.z)) return 0.0f;
  float fx = x / step_x_, fz = z / step_z_;
  // A point on the far edge falls in the last cell with u or w at 1, not in a cell past the grid.
  int cx = std::min(static_cast<int>(fx), nx_ - 2), cz = std::min(static_cast<int>(fz), nz_ - 2);
  float u = fx - cx, w = fz - cz;
  float h00 = vertex(cx, cz).y, h01 = vertex(cx, cz + 1).y, h10 = vertex(cx + 1, cz).y,
        h11 = vertex(cx + 1, cz + 1).y;
  // The diagonal is u + w = 1. With h00 = h01 = 0, h10 = h11 = 1, u = 0.75 and w = 0.5 the second
  // plane applies: 1 - 0.25 + 0 = 0.75.
  if (u + w <= 1.0f) return h00 + (h10 - h00) * u + (h01 - h00) * w;
  return h11 + (h01 - h11) * (1.0f - u) + (h10 - h11) * (1.0f - w);
}

bool HeightfieldCollider::for_each_triangle(glm::vec3 lo, glm::vec3 hi, glm::vec3 first,
                                            TriangleVisitor& v) const {
  if (empty()) return false;
  if (hi.x < 0.0f || hi.z < 0.0f || lo.x > size_.x || lo.z > size_.z || hi.y < min_h_ || lo.y > max_h_)
    return false;
  int x0 = std::clamp(static_cast<int>(std::floor(lo.x / step_x_)), 0, nx_ - 2);
  int x1 = std::clamp(static_cast<int>(std::floor(hi.x / step_x_)), 0, nx_ - 2);
  int z0 = std::clamp(static_cast<int>(std::floor(lo.z / step_z_)), 0, nz_ - 2);
  int z1 = std::clamp(static_cast<int>(std::floor(hi.z / step_z_)), 0, nz_ - 2);
  auto cell = [&](int x, int z) {
    glm::vec3 t[2][3];
    cell_triangles(x, z, t);
    float cmin = std::min(std::min(t[0][0].y, t[0][1].y), std::min(t[0][2].y, t[1][2].y));
    float cmax = std::max(std::max(t[0][0].y, t[0][1].y), std::max(t[0][2].y, t[1][2].y));
    if (cmin > hi.y || cmax < lo.y) return false;
    int base = 2 * (x + (nx_ - 1) * z);
    return v.visit(base, t[0][0], t[0][1], t[0][2]) || v.visit(base + 1, t[1][0], t[1][1], t[1][2]);
  };
  // The cell under `first` is visited before the others, so a visitor that stops at its first hit
  // can end early; the loop then skips it.
  int fx = std::clamp(static_cast<int>(std::floor(first.x / step_x_)), x0, x1);
  int fz = std::clamp(static_cast<int>(std::floor(first.z / step_z_)), z0, z1);
  if (cell(fx, fz)) return true;
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x)
      if ((x != fx || z != fz) && cell(x, z)) return true;
  return false;
}

bool HeightfieldCollider::raycast_local(glm::vec3 o, glm::vec3 d, float max_t, float& t, glm::vec3& normal,
                                        int& triangle) const {
  if (empty()) return false;
  // One unit of room above and below gives flat ground a box with thickness for the ray to be
  // clipped against.
  glm::vec3 lo(0.0f, min_h_ - 1.0f, 0.0f), hi(size_.x, max_h_ + 1.0f, size_.z);
  float t0 = 0.0f, t1 = max_t;
  if (!tri::clip_ray(o, d, lo, hi, t0, t1)) return false;
  float best = max_t;
  int found = -1;
  glm::vec3 found_n(0.0f);
  // Cells span the full height, making the walk a two-dimensional one over columns.
  glm::vec3 cell(step_x_, hi.y - lo.y, step_z_);
  tri::walk_cells(o, d, t0, t1, lo, cell, glm::ivec3(nx_ - 1, 1, nz_ - 1), [&](glm::ivec3 c, float t_exit) {
    glm::vec3 tr[2][3];
    cell_triangles(c.x, c.z, tr);
    for (int k = 0; k < 2; ++k) {
      float tt;
      if (tri::ray_hits(o, d, tr[k][0], tr[k][1], tr[k][2], best, tt) && (found < 0 || tt < best)) {
        best = tt;
        found = 2 * (c.x + (nx_ - 1) * c.z) + k;
        found_n = glm::cross(tr[k][1] - tr[k][0], tr[k][2] - tr[k][0]);
      }
    }
    // A hit before the ray leaves this column cannot be beaten by a later one, so the walk stops.
    return found >= 0 && best <= t_exit;
  });
  if (found < 0) return false;
  t = best;
  normal = glm::normalize(found_n);
  triangle = found;
  return true;
}

}  // namespace dd
