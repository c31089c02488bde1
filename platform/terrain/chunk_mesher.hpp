#pragma once
// ChunkMesher: turns one chunk's padded voxel samples into its render mesh and its collision grid.
// Surface nets with empty-space skipping (sign bits per row; only cells whose corners differ in sign
// are visited). Vertices on a chunk border are computed from the same samples by both chunks, so the
// surfaces meet without gaps. Each vertex is a PackedVertex beside its float position: the normal,
// texture coordinates, the texture weights of its cell's ground voxels (read back through the
// texture-coordinate channels that belong to the material type) and its ambient occlusion. One mesher
// per thread (scratch buffers are reused between calls).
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
// The packed layout of a chunk mesh of `material_type`: the weight sets behind each channel.
PackedLayout packed_layout(int material_type);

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
  static constexpr int kSide = PaddedSamples::kSide;  // samples per axis
  static constexpr int kCells = kSide - 1;            // cells per axis (chunk-local -1..31)

  // The phases of mesh(), in order; each reads what the ones before it left in the scratch.
  // Sign rows and the cells whose corners differ in sign; false when the chunk has no surface.
  bool classify(const uint64_t* ground);
  // For every voxel of the rows with a vertex: how many of its occlusion rays reach the sky.
  void count_open_rays(const uint64_t* ground);
  // One vertex per such cell: its position and its packed attributes (normal, texture coordinates,
  // the texture weights of its cell's ground corners, its occlusion); each is written once, whole.
  void place_vertices(const PaddedSamples& samples, glm::ivec3 base, float voxel_size, int layers);
  // Two triangles around every sign-changing edge the chunk owns, and the grid cells they lie in.
  // Returns the number of quads.
  uint32_t emit_quads();
  // The grid and the mesh from the scratch.
  ChunkMeshData assemble(glm::ivec3 chunk, glm::ivec3 base, float voxel_size, int material_type,
                         uint32_t quads);

  // Sign bits per sample row (y, z); cells with a vertex per cell row; the rows of cells with one.
  uint64_t masks_[kSide * kSide];
  uint64_t change_[kCells * kCells];
  uint64_t open_[3 * kSide * kSide];  // per sample row (y, z): the open-ray count, bit-sliced
  size_t vertex_count_ = 0;
  int cell_y0_ = 0, cell_y1_ = 0;
  // Per vertex: position (one spare element: read as 4 floats) and packed attributes.
  std::vector<glm::vec3> positions_;
  std::vector<PackedVertex> packed_;
  // The vertex of each cell, the quads' indices, and the grid entries (cell and place in its list;
  // quad) with the running count per grid cell.
  std::vector<int32_t> cell_vertex_;
  std::vector<uint32_t> quad_scratch_, pair_, pair_quad_, fill_;
  uint32_t* quad_end_ = nullptr;
  uint32_t* pair_end_ = nullptr;
  int grid_y0_ = 0, grid_layers_ = 0;
};

}  // namespace dd
