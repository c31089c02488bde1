#pragma once
// The stored form of one chunk (a blob in the store; earlier versions kept it as a file): a fixed header
// (magic, format version, chunk coordinates, voxel size, edge length, payload sizes, checksum) and the
// zstd-compressed voxels. Decoding checks every field and never trusts a size it has not bounded. Pure
// functions: any thread.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terrain/voxel_volume.hpp"

namespace dd {

inline constexpr uint32_t kChunkFileVersion = 2;  // version 1 files are still read
inline constexpr size_t kChunkFileHeaderSize = 44;
// No valid file comes near this; anything larger is refused before it is read.
inline constexpr size_t kChunkFileMaxBytes = 256 * 1024;

std::string chunk_file_name(glm::ivec3 c);  // "chunk_X_Y_Z.vox"
std::optional<glm::ivec3> parse_chunk_file_name(std::string_view name);

// zstd levels: a frame's commit encodes the chunks dug in it (a few, fast); level 9 packs tighter.
inline constexpr int kChunkCommitLevel = 3;
inline constexpr int kChunkArchiveLevel = 9;
std::string encode_chunk_file(glm::ivec3 c, float voxel_size, const VoxelChunk& chunk,
                              int level = kChunkArchiveLevel);

struct ChunkFileResult {
  VoxelChunk chunk;
  std::string problem;  // empty when the file was good
  bool ok() const { return problem.empty(); }
};
// Any bytes in, a chunk or a reason out; never reads past `bytes` (fuzzed). Any thread.
ChunkFileResult decode_chunk_file(std::string_view bytes, glm::ivec3 expected, float voxel_size);

// One stored chunk, named as chunk_file_name names it, for a volume of `chunks` chunks of
// `voxel_size`: where it goes and its voxels, or why it is skipped.
struct StoredChunkResult : ChunkFileResult {
  glm::ivec3 coord{0};
};
StoredChunkResult decode_stored_chunk(std::string_view name, std::string_view bytes, glm::ivec3 chunks,
                                      float voxel_size);

// FNV-1a, 64 bit.
uint64_t chunk_checksum(std::string_view bytes, uint64_t seed = 14695981039346656037ull);

}  // namespace dd
