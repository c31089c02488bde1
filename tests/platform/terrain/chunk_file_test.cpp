/*
 * Digs a hole in generated ground, encodes the chunk it lies in as a chunk file, decodes the bytes
 * and compares the result voxel by voxel. The second test builds the older layout by hand on a
 * header borrowed from the current encoder, so both layouts pass through the same decoder and
 * comparison. Both tests need the chunk's coordinate as well as its voxels, because encoding and
 * decoding take it too.
 */
#include "platform/terrain/chunk_file.hpp"

#include <gtest/gtest.h>
#include <zstd.h>

#include <cstring>

#include "platform/terrain/terrain_brush.hpp"
#include "platform/terrain/terrain_generator.hpp"

namespace dd {
namespace {

// A chunk of the game's hilly ground with a shovel-sized hole in it, textures in all their bands.
VoxelChunk dug_game_chunk(glm::ivec3& coord) {
  auto l = game_terrain_layout();
  auto h = std::make_shared<const HeightTerrainData>(generate_game_height_terrain());
  VoxelVolume v(l.volume.chunks, l.volume.voxel_size);
  generate_volume(v, l.volume, {h, l.terrain_position, 0});
  glm::vec3 p(20.0f, 0, 28.0f);  // local to the volume, in the middle of a chunk column
  // height_at works in the terrain's own frame, so x and z go from volume to world to terrain, and
  // the height comes back the same way to centre the brush on the surface.
  p.y = l.terrain_position.y +
        h->height_at(p.x + l.volume.origin.x - l.terrain_position.x,
                     p.z + l.volume.origin.z - l.terrain_position.z) -
        l.volume.origin.y;
  EditResult r = apply_modification(v, {.point = p, .opacity = 0.5f});
  EXPECT_EQ(r.changed.size(), 1u);
  coord = r.changed.at(0);
  return v.chunk(coord).clone();
}

void expect_same_voxels(const VoxelChunk& a, const VoxelChunk& b) {
  for (int i = 0; i < kChunkVoxels; ++i) {
    ASSERT_EQ(a.distance(i), b.distance(i)) << i;
    ASSERT_EQ(a.texture(i), b.texture(i)) << i;
  }
}

TEST(ChunkFile, DugChunkRoundTripsInAtMost8KiB) {
  glm::ivec3 c;
  VoxelChunk chunk = dug_game_chunk(c);
  ASSERT_FALSE(chunk.uniform());
  std::string file = encode_chunk_file(c, 0.25f, chunk);
  EXPECT_LE(file.size(), 8u * 1024u);
  ChunkFileResult r = decode_chunk_file(file, c, 0.25f);
  ASSERT_TRUE(r.ok()) << r.problem;
  expect_same_voxels(chunk, r.chunk);
}

TEST(ChunkFile, VersionOneFilesStillLoad) {
  // Version 1: the same header, the two arrays in voxel order.
  glm::ivec3 c;
  VoxelChunk chunk = dug_game_chunk(c);
  std::string raw(1 + 2 * kChunkVoxels, '\1');
  std::memcpy(raw.data() + 1, chunk.distances(), kChunkVoxels);
  chunk.texture_row(0, kChunkVoxels, reinterpret_cast<uint8_t*>(raw.data()) + 1 + kChunkVoxels);
  std::string packed(ZSTD_compressBound(raw.size()), '\0');
  packed.resize(ZSTD_compress(packed.data(), packed.size(), raw.data(), raw.size(), 3));
  std::string file = encode_chunk_file(c, 0.25f, chunk).substr(0, kChunkFileHeaderSize);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
  put32(4, 1);
  put32(32, static_cast<uint32_t>(packed.size()));
  // Version and size must be written before this: the sum runs over header bytes 0 to 35 and then
  // the packed data. It is stored at 36 to 43, outside the range it covers.
  uint64_t sum = chunk_checksum(packed, chunk_checksum(std::string_view(file).substr(0, 36)));
  std::memcpy(file.data() + 36, &sum, 8);
  ChunkFileResult r = decode_chunk_file(file + packed, c, 0.25f);
  ASSERT_TRUE(r.ok()) << r.problem;
  expect_same_voxels(chunk, r.chunk);
}

}  // namespace
}  // namespace dd
