/*
 * Buckets triangles into cells in two passes: the first counts the entries of each cell, the
 * second writes triangle numbers into the slots those counts lay out. Both use cell_range, so they
 * agree on every cell.
 */
#include "platform/physics/triangle_grid.hpp"

#include <algorithm>
#include <cmath>

namespace dd {

TriangleGrid TriangleGrid::build(std::vector<glm::vec3> positions, std::vector<uint32_t> indices,
                                 float cell_size) {
  TriangleGrid g;
  indices.resize(indices.size() / 3 * 3);
  g.positions = std::move(positions);
  g.indices = std::move(indices);
  g.cell_size = cell_size > 0 ? cell_size : 1.0f;
  if (g.positions.empty()) {
    g.cell_start.assign(1, 0);
    return g;
  }
  g.bounds_min = g.bounds_max = g.positions[0];
  for (auto& p : g.positions) {
    g.bounds_min = glm::min(g.bounds_min, p);
    g.bounds_max = glm::max(g.bounds_max, p);
  }
  g.origin = g.bounds_min;
  glm::vec3 ext = g.bounds_max - g.bounds_min;
  // Rounds up so that the last partial cell counts: an extent of 2.5 with cells of 1 gives 3. A
  // flat axis gives 0 and is raised to 1.
  g.dims = glm::max(glm::ivec3(1), glm::ivec3(glm::ceil(ext / g.cell_size)) + glm::ivec3(0));
  g.dims = glm::max(g.dims, glm::ivec3(1));
  size_t ncells = static_cast<size_t>(g.dims.x) * g.dims.y * g.dims.z;
  std::vector<uint32_t> counts(ncells + 1, 0);
  auto cell_range = [&](size_t t, glm::ivec3& lo, glm::ivec3& hi) {
    glm::vec3 a = g.positions[g.indices[3 * t]], b = g.positions[g.indices[3 * t + 1]],
              c = g.positions[g.indices[3 * t + 2]];
    glm::vec3 mn = glm::min(a, glm::min(b, c)), mx = glm::max(a, glm::max(b, c));
    // A corner on the far face would fall one cell outside: at 2.0 with 2 cells of size 1 the
    // floor is 2, clamped to 1.
    lo = glm::clamp(glm::ivec3(glm::floor((mn - g.origin) / g.cell_size)), glm::ivec3(0), g.dims - 1);
    hi = glm::clamp(glm::ivec3(glm::floor((mx - g.origin) / g.cell_size)), glm::ivec3(0), g.dims - 1);
  };
  size_t ntri = g.triangle_count();
  for (size_t t = 0; t < ntri; ++t) {
    glm::ivec3 lo, hi;
    cell_range(t, lo, hi);
    for (int z = lo.z; z <= hi.z; ++z)
      for (int y = lo.y; y <= hi.y; ++y)
        for (int x = lo.x; x <= hi.x; ++x) ++counts[g.cell_index(x, y, z) + 1];
  }
  // Counts sit one slot late, so the running sum yields start offsets: 0, 2, 0, 3 becomes 0, 2, 2,
  // 5.
  for (size_t i = 1; i <= ncells; ++i) counts[i] += counts[i - 1];
  g.cell_start = counts;
  g.cell_triangles.resize(counts[ncells]);
  std::vector<uint32_t> fill(counts.begin(), counts.end() - 1);
  for (size_t t = 0; t < ntri; ++t) {
    glm::ivec3 lo, hi;
    cell_range(t, lo, hi);
    for (int z = lo.z; z <= hi.z; ++z)
      for (int y = lo.y; y <= hi.y; ++y)
        for (int x = lo.x; x <= hi.x; ++x)
          g.cell_triangles[fill[g.cell_index(x, y, z)]++] = static_cast<uint32_t>(t);
  }
  return g;
}

}  // namespace dd
