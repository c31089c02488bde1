#pragma once
// The file of one persisted chunk: a fixed header (magic, format version, chunk coordinates, voxel
// size, edge length, payload sizes, checksum) and the zstd-compressed voxels. Decoding checks every
// field and never trusts a size it has not bounded. Pure functions: any thread.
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

std::string encode_chunk_file(glm::ivec3 c, float voxel_size, const VoxelChunk& chunk);

struct ChunkFileResult {
  VoxelChunk chunk;
  std::string problem;  // empty when the file was good
  bool ok() const { return problem.empty(); }
};
ChunkFileResult decode_chunk_file(std::string_view bytes, glm::ivec3 expected, float voxel_size);

// FNV-1a, 64 bit.
uint64_t chunk_checksum(std::string_view bytes, uint64_t seed = 14695981039346656037ull);

}  // namespace dd
