#pragma once
// ChunkMesher: turns one chunk's padded voxel samples into its render mesh and its collision grid.
// Surface nets with empty-space skipping (sign bits per row; only cells whose corners differ in sign
// are visited). Vertices on a chunk border are computed from the same samples by both chunks, so the
// surfaces meet without gaps. Each vertex carries the texture weights of its cell's ground voxels in
// the texture-coordinate channels that belong to the material type. One mesher per thread (scratch
// buffers are reused between calls).
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/gfx/mesh.hpp"
#include "platform/physics/triangle_grid.hpp"
#include "platform/terrain/voxel_volume.hpp"

namespace dd {

// Where a chunk mesh keeps its texture weights (4 weights per vector, layer 4*i+j in component j of
// set i). Material type 2: uv channels 1-4 (16 layers); 1: uv channels 2-3 (8 layers); any other
// value: uv channels 1-3 and then the tangent (16 layers). Channel 0 holds plain texture coordinates.
struct WeightChannels {
  int count = 0;                 // number of 4-weight sets
  int uv[4] = {-1, -1, -1, -1};  // uv channel per set; -1 = the tangent
  int layers() const { return count * 4; }
};
WeightChannels weight_channels(int material_type);

// Reads the weight of every layer at vertex `v` back from a chunk mesh (layers() values).
std::vector<float> read_vertex_weights(const Mesh& mesh, int material_type, uint32_t v);

struct ChunkMeshData {
  glm::ivec3 chunk{0};
  std::shared_ptr<Mesh> mesh;                // null: the chunk has no surface
  std::shared_ptr<const TriangleGrid> grid;  // same vertices and triangle numbering as mesh submesh 0
  bool empty() const { return mesh == nullptr; }
};

class ChunkMesher {
 public:
  // The grid's cells are 2 voxels wide: a quad lands in 1-4 cells and queries visit few cells.
  static constexpr int kGridCellVoxels = 2;

  // Positions are local to the volume (global voxel coordinate x voxel size), identical for a border
  // vertex whichever chunk computes it.
  ChunkMeshData mesh(const PaddedSamples& samples, glm::ivec3 chunk, float voxel_size, int material_type);

 private:
  // Scratch reused between calls: the vertex of each cell, the quads' indices, and the grid entries
  // (cell and place in its list; quad) with the running count per grid cell.
  std::vector<int32_t> cell_vertex_;
  std::vector<uint32_t> quad_scratch_, pair_, pair_quad_, fill_;
};

}  // namespace dd
