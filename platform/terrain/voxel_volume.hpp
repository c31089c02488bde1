#pragma once
// VoxelVolume: the diggable ground as voxels — a quantised signed distance (negative inside ground,
// positive in the air) and a texture index per voxel, in cubic chunks of 32 voxels. A chunk where every
// voxel is equal is stored as one value; a mixed chunk costs 1.5 bytes per voxel (4-bit textures). Owned by
// the TerrainDigService; not thread-safe by itself (the service guards it with its volume mutex).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace dd {

inline constexpr int kChunkSize = 32;
inline constexpr int kChunkVoxels = kChunkSize * kChunkSize * kChunkSize;
// Quantisation of the signed distance: steps per voxel edge. int8 then spans +-127/16 ~ 8 voxels,
// enough for the surface and for every brush rim.
inline constexpr float kDistanceSteps = 16.0f;
inline constexpr int8_t kAirDistance = 127;
inline constexpr int8_t kGroundDistance = -127;
inline constexpr int kMaxTextures = 16;

inline int voxel_index(int x, int y, int z) {
  return x + kChunkSize * (y + kChunkSize * z);
}

// Distance in voxel units <-> stored value.
// Rounds half away from zero; written without branches (min, max, copysign) because the brush loops
// call it for every voxel they reach.
inline int8_t quantise_distance(float voxels) {
  float q = std::min(std::max(voxels * kDistanceSteps, -127.0f), 127.0f);
  return static_cast<int8_t>(static_cast<int>(q + std::copysign(0.5f, q)));
}
inline float distance_voxels(int8_t q) {
  return static_cast<float>(q) / kDistanceSteps;
}

class VoxelChunk {
 public:
  VoxelChunk() = default;
  VoxelChunk(VoxelChunk&&) = default;
  VoxelChunk& operator=(VoxelChunk&&) = default;
  VoxelChunk clone() const;

  bool uniform() const { return dense_ == nullptr; }
  int8_t distance(int i) const { return dense_ ? dense_->distance[i] : uniform_distance_; }
  uint8_t texture(int i) const {
    return dense_ ? static_cast<uint8_t>((dense_->texture[i >> 1] >> ((i & 1) * 4)) & 15) : uniform_texture_;
  }
  int8_t uniform_distance() const { return uniform_distance_; }
  uint8_t uniform_texture() const { return uniform_texture_; }

  void set_uniform(int8_t distance, uint8_t texture);
  // Expands a uniform chunk into per-voxel arrays (no-op when already mixed).
  void make_dense();
  // Back to one value when every voxel is equal; true when the chunk is uniform afterwards.
  bool try_compact();
  // Mixed chunks only. Distances are one byte per voxel; textures (0-15) half a byte, so they are
  // read and written through these calls (values above 15 are stored as 15).
  int8_t* distances() { return dense_->distance.data(); }
  const int8_t* distances() const { return dense_->distance.data(); }
  void set_texture(int i, uint8_t t) {
    uint8_t& b = dense_->texture[i >> 1];
    const int shift = (i & 1) * 4;
    b = static_cast<uint8_t>((b & ~(15 << shift)) | (std::min<int>(t, 15) << shift));
  }
  void texture_row(int first, int count, uint8_t* out) const;     // voxels first .. first + count - 1
  void set_texture_row(int first, int count, const uint8_t* in);  // the same, written

  // Whether every voxel is ground (true) / air (false); nullopt-like -1 when mixed in sign.
  int uniform_sign() const;  // 1 ground, 0 air, -1 both
  size_t memory_bytes() const { return sizeof(*this) + (dense_ ? sizeof(Dense) : 0); }
  // What a mixed chunk holds per voxel: 1.5 bytes (distance, and a 4-bit texture).
  static constexpr size_t kDenseBytes = kChunkVoxels + kChunkVoxels / 2;

 private:
  struct Dense {
    std::array<int8_t, kChunkVoxels> distance;
    std::array<uint8_t, kChunkVoxels / 2> texture;  // voxel i in the low (even i) or high nibble of i / 2
  };
  static_assert(sizeof(Dense) == kDenseBytes);
  int8_t uniform_distance_ = kAirDistance;
  uint8_t uniform_texture_ = 0;
  std::unique_ptr<Dense> dense_;
};

// A stored distance read by a chunk mesh lies within this many steps of zero: the mesher reads
// distances only at the corners of cells the surface crosses, which are at most a cell diagonal
// (sqrt 3 voxels) from it in the near-Euclidean fields that generation and every brush make. A change
// that stays further out on the same side of the surface leaves every mesh as it is.
inline constexpr int kSurfaceReadSteps = 2 * static_cast<int>(kDistanceSteps);
// How far (voxels) the mesher's ambient occlusion looks past a cell's corners: its rays go up, and
// sideways by as much. A chunk's mesh therefore reads the ground/air of its neighbours this far in, so
// a sign that flips there remeshes it too.
inline constexpr int kAoMargin = 4;

// The samples one chunk's mesher reads: the chunk's voxels plus one voxel of every neighbour around it
// (indices -1..32 per axis), so that two neighbouring chunks compute identical border vertices; and
// for the occlusion, which voxels are ground in the wider block the rays cross (the same answer for a
// voxel whichever chunk asks).
struct PaddedSamples {
  static constexpr int kSide = kChunkSize + 2;
  static constexpr int kCount = kSide * kSide * kSide;
  static int index(int px, int py, int pz) { return px + kSide * (py + kSide * pz); }  // padded (0..33)
  // Ground rows: padded y 0..33+kAoMargin (nothing below the chunk's own samples is looked at), padded
  // z -kAoMargin..33+kAoMargin; bit px + kAoMargin of a row is padded x px (-kAoMargin..33+kAoMargin).
  static constexpr int kGroundRowsY = kSide + kAoMargin;
  static constexpr int kGroundRowsZ = kSide + 2 * kAoMargin;
  static_assert(kSide + 2 * kAoMargin <= 64, "a ground row is one 64-bit word");
  static int ground_row(int py, int pz) { return py + kGroundRowsY * (pz + kAoMargin); }  // padded y, z
  std::array<int8_t, kCount> distance;
  std::array<uint8_t, kCount> texture;
  std::array<uint64_t, kGroundRowsY * kGroundRowsZ> ground;  // agrees with `distance` where both exist

  // Every sample the same (a uniform block of ground or air).
  void fill(int8_t d, uint8_t t);
};

class VoxelVolume {
 public:
  VoxelVolume() = default;
  VoxelVolume(glm::ivec3 chunks, float voxel_size);
  VoxelVolume(VoxelVolume&&) = default;
  VoxelVolume& operator=(VoxelVolume&&) = default;
  VoxelVolume clone() const;

  glm::ivec3 chunk_counts() const { return chunks_; }
  glm::ivec3 voxel_counts() const { return chunks_ * kChunkSize; }
  float voxel_size() const { return voxel_size_; }
  size_t chunk_total() const { return chunk_data_.size(); }
  bool contains_chunk(glm::ivec3 c) const {
    return glm::all(glm::greaterThanEqual(c, glm::ivec3(0))) && glm::all(glm::lessThan(c, chunks_));
  }
  int chunk_number(glm::ivec3 c) const { return c.x + chunks_.x * (c.y + chunks_.y * c.z); }
  glm::ivec3 chunk_coord(int number) const {
    return {number % chunks_.x, (number / chunks_.x) % chunks_.y, number / (chunks_.x * chunks_.y)};
  }
  VoxelChunk& chunk(glm::ivec3 c) { return chunk_data_[static_cast<size_t>(chunk_number(c))]; }
  const VoxelChunk& chunk(glm::ivec3 c) const { return chunk_data_[static_cast<size_t>(chunk_number(c))]; }

  // A voxel by global index; outside the volume the nearest voxel on its boundary answers, so the
  // surface runs on flat to the edges instead of closing off.
  int8_t distance_at(glm::ivec3 v) const;
  uint8_t texture_at(glm::ivec3 v) const;
  // Signed distance in metres at a point local to the volume (trilinear between voxels).
  float sample_distance(glm::vec3 local) const;

  // Copies what chunk `c`'s mesher needs. Returns false (and copies nothing) when the chunk and all
  // its neighbours are uniform with the same sign: such a chunk has no surface.
  bool gather(glm::ivec3 c, PaddedSamples& out) const;

  // Chunks changed since they were last handed to the store (dirty: what the next commit writes).
  bool modified(glm::ivec3 c) const { return modified_[static_cast<size_t>(chunk_number(c))] != 0; }
  void set_modified(glm::ivec3 c, bool on) {
    uint8_t& m = modified_[static_cast<size_t>(chunk_number(c))];
    if (on && !m) ++modified_count_;
    if (!on && m) --modified_count_;
    m = on ? 1 : 0;
  }
  std::vector<glm::ivec3> modified_chunks() const;

  size_t memory_bytes() const;
  size_t mixed_chunk_count() const;

 private:
  glm::ivec3 chunks_{0};
  float voxel_size_ = 0.25f;
  std::vector<VoxelChunk> chunk_data_;
  std::vector<uint8_t> modified_;
  size_t modified_count_ = 0;  // spares the commit of a frame without digs its walk over every chunk
  void gather_ground(glm::ivec3 c, PaddedSamples& out) const;
};

}  // namespace dd
