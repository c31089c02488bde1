#include "platform/physics/mesh_collider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/base/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/triangle_tests.hpp"

namespace dd {
namespace {

// A grid whose tables do not fit together is refused whole. Entries are checked where they are read
// (a bad triangle or corner number skips that triangle), so this costs nothing per triangle.
bool consistent(const TriangleGrid& g) {
  if (glm::any(glm::lessThan(g.dims, glm::ivec3(0))) || !(g.cell_size > 0.0f)) return false;
  if (g.entry_triangles != 1 && g.entry_triangles != 2) return false;
  size_t cells = static_cast<size_t>(g.dims.x) * g.dims.y * g.dims.z;
  if (g.indices.size() % 3 != 0) return false;
  if (cells == 0) return g.indices.empty();
  return g.cell_start.size() == cells + 1 && g.cell_start.back() == g.cell_triangles.size();
}

// Corners of triangle t, or false when the grid's numbers point outside its tables.
bool corners(const TriangleGrid& g, uint32_t t, const glm::vec3*& a, const glm::vec3*& b,
             const glm::vec3*& c) {
  if (t >= g.triangle_count()) return false;
  uint32_t i0 = g.indices[3 * t], i1 = g.indices[3 * t + 1], i2 = g.indices[3 * t + 2];
  size_t n = g.positions.size();
  if (i0 >= n || i1 >= n || i2 >= n) return false;
  a = &g.positions[i0];
  b = &g.positions[i1];
  c = &g.positions[i2];
  return true;
}

}  // namespace

void MeshCollider::set_grid(std::shared_ptr<const TriangleGrid> grid) {
  if (grid && !consistent(*grid)) {
    Log::warning("physics: " + object().name + ": inconsistent triangle grid ignored");
    grid = nullptr;
  }
  grid_ = std::move(grid);
  grid_changed_ = true;
  if (PhysicsWorld* w = in_world() ? &PhysicsWorld::of(engine()) : nullptr) w->mark_dirty();
}

void MeshCollider::set_mesh(std::vector<glm::vec3> positions, std::vector<uint32_t> indices,
                            float cell_size) {
  for (uint32_t& i : indices)
    if (i >= positions.size()) i = 0;  // a bad index becomes a degenerate triangle
  set_grid(std::make_shared<TriangleGrid>(
      TriangleGrid::build(std::move(positions), std::move(indices), cell_size)));
}

void MeshCollider::set_mesh(const Mesh& mesh, float cell_size) {
  set_mesh(mesh.vertices(), mesh.triangles(), cell_size);
}

bool MeshCollider::settings_changed() {
  bool c = grid_changed_;
  grid_changed_ = false;
  return c;
}

Bounds MeshCollider::local_bounds() const {
  if (!grid_) return {};
  return {grid_->bounds_min, grid_->bounds_max};
}

bool MeshCollider::for_each_triangle(glm::vec3 lo, glm::vec3 hi, glm::vec3 first, TriangleVisitor& v) const {
  if (empty()) return false;
  const TriangleGrid& g = *grid_;
  glm::vec3 grid_hi = g.origin + glm::vec3(g.dims) * g.cell_size;
  if (glm::any(glm::greaterThan(lo, grid_hi)) || glm::any(glm::lessThan(hi, g.origin))) return false;
  glm::ivec3 top = g.dims - 1;
  glm::ivec3 a = glm::clamp(glm::ivec3(glm::floor((lo - g.origin) / g.cell_size)), glm::ivec3(0), top);
  glm::ivec3 b = glm::clamp(glm::ivec3(glm::floor((hi - g.origin) / g.cell_size)), glm::ivec3(0), top);
  const size_t tri_count = g.triangle_count();
  const uint32_t per = g.entry_triangles;
  uint32_t s = next_stamp(tri_count);
  auto end = static_cast<uint32_t>(g.cell_triangles.size());
  auto cell = [&](int x, int y, int z) {
    int i = g.cell_index(x, y, z);
    for (uint32_t k = g.cell_start[i], e = std::min<uint32_t>(g.cell_start[i + 1], end); k < e; ++k) {
      const uint64_t first = uint64_t{g.cell_triangles[k]} * per;
      for (uint64_t n = first; n < first + per; ++n) {
        const auto t = static_cast<uint32_t>(n);
        const glm::vec3 *p0, *p1, *p2;
        // The stamp first: a triangle met again in a neighbouring cell costs one load.
        if (n >= tri_count || !stamp(t, s) || !corners(g, t, p0, p1, p2)) continue;
        if (v.visit(static_cast<int>(t), *p0, *p1, *p2)) return true;
      }
    }
    return false;
  };
  // The cell around `first` first: that is where a touching triangle most likely is.
  glm::ivec3 f = glm::clamp(glm::ivec3(glm::floor((first - g.origin) / g.cell_size)), a, b);
  if (cell(f.x, f.y, f.z)) return true;
  // A triangle is listed in every cell it touches, so a cell wholly outside the visitor's ball can
  // hold no triangle that touches the ball: each row keeps only the cells the ball reaches.
  const bool ball = std::isfinite(v.reach_radius);
  const float r2 = v.reach_radius * v.reach_radius;
  const glm::vec3 rc = v.reach_centre;
  const float slack = g.cell_size * 1e-4f;  // cell corners are sums of floats
  // The distance from the ball's centre to cell row i along one axis.
  auto gap = [&](int i, int axis) {
    float lo_edge = g.origin[axis] + static_cast<float>(i) * g.cell_size - slack;
    float hi_edge = lo_edge + g.cell_size + 2.0f * slack;
    return std::max(std::max(lo_edge - rc[axis], rc[axis] - hi_edge), 0.0f);
  };
  for (int z = a.z; z <= b.z; ++z) {
    const float dz = ball ? gap(z, 2) : 0.0f;
    for (int y = a.y; y <= b.y; ++y) {
      int x0 = a.x, x1 = b.x;
      if (ball) {
        const float dy = gap(y, 1);
        const float rest = r2 - dz * dz - dy * dy;
        if (rest < 0.0f) continue;
        const float half = std::sqrt(rest);
        // Clamped as floats first: a huge ball must not overflow the conversion.
        const float lo_x = (rc.x - half - g.origin.x) / g.cell_size - 1e-4f;
        const float hi_x = (rc.x + half - g.origin.x) / g.cell_size + 1e-4f;
        x0 = std::max(
            x0,
            static_cast<int>(std::floor(std::clamp(lo_x, static_cast<float>(a.x), static_cast<float>(b.x)))));
        x1 = std::min(
            x1,
            static_cast<int>(std::floor(std::clamp(hi_x, static_cast<float>(a.x), static_cast<float>(b.x)))));
      }
      for (int x = x0; x <= x1; ++x)
        if (cell(x, y, z)) return true;
    }
  }
  return false;
}

bool MeshCollider::raycast_local(glm::vec3 o, glm::vec3 d, float max_t, float& t, glm::vec3& normal,
                                 int& triangle) const {
  if (empty()) return false;
  const TriangleGrid& g = *grid_;
  float t0 = 0.0f, t1 = max_t;
  glm::vec3 grid_hi = g.origin + glm::vec3(g.dims) * g.cell_size;
  if (!tri::clip_ray(o, d, g.origin, grid_hi, t0, t1)) return false;
  const size_t tri_count = g.triangle_count();
  const uint32_t per = g.entry_triangles;
  uint32_t s = next_stamp(tri_count);
  auto end = static_cast<uint32_t>(g.cell_triangles.size());
  float best = max_t;
  int found = -1;
  tri::walk_cells(o, d, t0, t1, g.origin, glm::vec3(g.cell_size), g.dims, [&](glm::ivec3 c, float t_exit) {
    int i = g.cell_index(c.x, c.y, c.z);
    for (uint32_t k = g.cell_start[i], e = std::min<uint32_t>(g.cell_start[i + 1], end); k < e; ++k) {
      const uint64_t first = uint64_t{g.cell_triangles[k]} * per;
      for (uint64_t n = first; n < first + per; ++n) {
        const auto tr = static_cast<uint32_t>(n);
        const glm::vec3 *p0, *p1, *p2;
        if (n >= tri_count || !corners(g, tr, p0, p1, p2) || !stamp(tr, s)) continue;
        float tt;
        if (tri::ray_hits(o, d, *p0, *p1, *p2, best, tt) && (found < 0 || tt < best)) {
          best = tt;
          found = static_cast<int>(tr);
        }
      }
    }
    return found >= 0 && best <= t_exit;
  });
  if (found < 0) return false;
  const glm::vec3& a = g.positions[g.indices[3 * found]];
  glm::vec3 n =
      glm::cross(g.positions[g.indices[3 * found + 1]] - a, g.positions[g.indices[3 * found + 2]] - a);
  normal = glm::normalize(n);
  t = best;
  triangle = found;
  return true;
}

}  // namespace dd
