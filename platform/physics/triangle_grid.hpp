#pragma once
// TriangleGrid: a triangle mesh with a uniform cell grid that lists, for every cell, the triangles
// touching it. Terrain chunks produce one while meshing (the cells are the meshing cells), so their
// collider needs no tree build; any other mesh can be bucketed with build(). Immutable once handed to
// a MeshCollider (shared_ptr<const>); built on any thread.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/base/shared_array.hpp"

namespace dd {

struct TriangleGrid {
  // Shared with the mesh the grid was made for, where there is one (a terrain chunk's render mesh).
  SharedArray<glm::vec3> positions;  // local to the collider's object
  SharedArray<uint32_t> indices;     // 3 per triangle; triangle i is indices[3i..3i+2]
  glm::vec3 origin{0.0f};            // local position of the min corner of cell (0,0,0)
  float cell_size = 1.0f;
  glm::ivec3 dims{0};                // cells per axis
  std::vector<uint32_t> cell_start;  // dims.x*dims.y*dims.z + 1 offsets into cell_triangles
  // Entries grouped by cell (cell index x + dims.x*(y + dims.y*z)); entry e stands for the triangles
  // e*entry_triangles .. e*entry_triangles + entry_triangles-1. A mesh of quads (a terrain chunk) lists
  // each quad once with 2 triangles an entry, which halves the lists.
  std::vector<uint32_t> cell_triangles;
  uint32_t entry_triangles = 1;                  // 1 or 2
  glm::vec3 bounds_min{0.0f}, bounds_max{0.0f};  // of the positions

  size_t triangle_count() const { return indices.size() / 3; }
  // The bytes of the tables it holds, and of the cell tables alone (the positions and indices may be
  // shared with a mesh).
  size_t memory_bytes() const {
    return positions.size() * sizeof(glm::vec3) + indices.size() * sizeof(uint32_t) + cell_memory_bytes();
  }
  size_t cell_memory_bytes() const { return (cell_start.size() + cell_triangles.size()) * sizeof(uint32_t); }
  int cell_index(int x, int y, int z) const { return x + dims.x * (y + dims.y * z); }

  // Buckets an arbitrary mesh into cells of `cell_size` (a triangle goes into every cell its box touches).
  static TriangleGrid build(std::vector<glm::vec3> positions, std::vector<uint32_t> indices, float cell_size);
};

}  // namespace dd
