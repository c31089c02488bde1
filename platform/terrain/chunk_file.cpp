/*
 * Packs one chunk's voxels into a compressed blob and unpacks it again. Encoding builds a raw
 * buffer (a tag byte, then either one distance and one texture or both full arrays), compresses it
 * and puts the header in front. Decoding compares the header with what the caller expects, then
 * checks the length and the checksum, and only then decompresses. Both directions must agree on
 * field offsets and column order.
 */
#include "platform/terrain/chunk_file.hpp"

#include <zstd.h>

#include <charconv>
#include <cstring>
#include <vector>

namespace dd {

namespace {
constexpr char kMagic[4] = {'D', 'D', 'T', 'C'};
constexpr uint32_t kRawUniform = 3;
constexpr uint32_t kRawDense = 1 + 2 * kChunkVoxels;

template <class T>
void put(std::string& s, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  s.append(b, sizeof(T));
}
// Version 2 lays a mixed chunk out by columns (y fastest, then x, then z) and stores each column as
// differences from the voxel below: the distance grows steadily through the surface and the texture
// changes only at its bands, so nearly every byte repeats and the file is about half the size.
// Version 1 (still read) stored both arrays in voxel order.
void columns_out(const uint8_t* voxels, char* out) {
  for (int z = 0; z < kChunkSize; ++z)
    for (int x = 0; x < kChunkSize; ++x) {
      // Each column starts from 0, so its first byte is the voxel itself. Differences wrap at 256:
      // voxels 250 and 4 are stored as 250 and 10, and columns_in gets 4 back from 260.
      uint8_t prev = 0;
      for (int y = 0; y < kChunkSize; ++y) {
        uint8_t v = voxels[voxel_index(x, y, z)];
        *out++ = static_cast<char>(static_cast<uint8_t>(v - prev));
        prev = v;
      }
    }
}
void columns_in(const char* in, uint8_t* voxels) {
  for (int z = 0; z < kChunkSize; ++z)
    for (int x = 0; x < kChunkSize; ++x) {
      uint8_t v = 0;
      for (int y = 0; y < kChunkSize; ++y) {
        v = static_cast<uint8_t>(v + static_cast<uint8_t>(*in++));
        voxels[voxel_index(x, y, z)] = v;
      }
    }
}

// The caller must have checked that the value lies inside s. Copying allows any offset: the 8-byte
// checksum sits at 36, which is not a multiple of 8.
template <class T>
T get(std::string_view s, size_t at) {
  T v;
  std::memcpy(&v, s.data() + at, sizeof(T));
  return v;
}
}  // namespace

// Passing one call's result as the next call's h gives the checksum of both pieces joined, so
// header and payload share one sum.
uint64_t chunk_checksum(std::string_view bytes, uint64_t h) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string chunk_file_name(glm::ivec3 c) {
  return "chunk_" + std::to_string(c.x) + "_" + std::to_string(c.y) + "_" + std::to_string(c.z) + ".vox";
}

std::optional<glm::ivec3> parse_chunk_file_name(std::string_view n) {
  constexpr std::string_view pre = "chunk_", suf = ".vox";
  // At least 11 characters are needed, so the prefix and suffix cannot overlap and something is
  // left between them.
  if (n.size() <= pre.size() + suf.size() || n.substr(0, pre.size()) != pre ||
      n.substr(n.size() - suf.size()) != suf)
    return std::nullopt;
  n = n.substr(pre.size(), n.size() - pre.size() - suf.size());
  glm::ivec3 c;
  for (int k = 0; k < 3; ++k) {
    // For 3_-1_12 the passes take 3, -1 and 12, dropping an underscore after the first two. A
    // number too large for an int fails here, but a negative one parses, so the range is the
    // caller's to check.
    auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), c[k]);
    if (ec != std::errc()) return std::nullopt;
    n.remove_prefix(static_cast<size_t>(p - n.data()));
    if (k < 2) {
      if (n.empty() || n[0] != '_') return std::nullopt;
      n.remove_prefix(1);
    }
  }
  if (!n.empty()) return std::nullopt;
  return c;
}

// Level 9 packs a dug chunk of the game's ground into about 4.3 KiB (level 3: about 6.5 KiB) at
// about a millisecond per chunk.
std::string encode_chunk_file(glm::ivec3 c, float voxel_size, const VoxelChunk& ch, int level) {
  std::string raw;
  if (ch.uniform()) {
    raw = {'\0', static_cast<char>(ch.uniform_distance()), static_cast<char>(ch.uniform_texture())};
  } else {
    raw.resize(kRawDense);
    raw[0] = 1;
    columns_out(reinterpret_cast<const uint8_t*>(ch.distances()), raw.data() + 1);
    std::vector<uint8_t> textures(kChunkVoxels);
    ch.texture_row(0, kChunkVoxels, textures.data());
    columns_out(textures.data(), raw.data() + 1 + kChunkVoxels);
  }
  std::string packed(ZSTD_compressBound(raw.size()), '\0');
  size_t n = ZSTD_compress(packed.data(), packed.size(), raw.data(), raw.size(), level);
  packed.resize(ZSTD_isError(n) ? 0 : n);
  std::string out;
  out.reserve(kChunkFileHeaderSize + packed.size());
  // The order and widths below fix the offsets decoding reads: version 4, coordinates 8, 12 and
  // 16, voxel size 20, edge 24, raw size 28, packed size 32, checksum 36, payload 44.
  out.append(kMagic, 4);
  put<uint32_t>(out, kChunkFileVersion);
  put<int32_t>(out, c.x), put<int32_t>(out, c.y), put<int32_t>(out, c.z);
  put<float>(out, voxel_size);
  put<uint32_t>(out, kChunkSize);
  put<uint32_t>(out, static_cast<uint32_t>(raw.size()));
  put<uint32_t>(out, static_cast<uint32_t>(packed.size()));
  // The checksum covers the header before it and the compressed payload.
  uint64_t sum = chunk_checksum(packed, chunk_checksum(out));
  put<uint64_t>(out, sum);
  out += packed;
  return out;
}

ChunkFileResult decode_chunk_file(std::string_view b, glm::ivec3 expected, float voxel_size) {
  ChunkFileResult r;
  // Every use comes before r.chunk is written, so a failed result holds a default chunk and the
  // reason.
  auto fail = [&](std::string why) {
    r.problem = std::move(why);
    return std::move(r);
  };
  if (b.size() < kChunkFileHeaderSize) return fail("truncated");
  if (std::memcmp(b.data(), kMagic, 4) != 0) return fail("not a terrain chunk file");
  uint32_t version = get<uint32_t>(b, 4);
  if (version != kChunkFileVersion && version != 1)
    return fail("unsupported format version " + std::to_string(version));
  glm::ivec3 c(get<int32_t>(b, 8), get<int32_t>(b, 12), get<int32_t>(b, 16));
  if (c != expected) return fail("wrong chunk coordinates");
  float vs = get<float>(b, 20);
  uint32_t side = get<uint32_t>(b, 24), raw_size = get<uint32_t>(b, 28), packed_size = get<uint32_t>(b, 32);
  if (vs != voxel_size) return fail("wrong voxel size");
  // Allowing just two raw sizes bounds the buffer allocated below, and the cap on the packed size
  // keeps the length sums from wrapping.
  if (side != kChunkSize || (raw_size != kRawUniform && raw_size != kRawDense) ||
      packed_size > kChunkFileMaxBytes)
    return fail("absurd size");
  if (b.size() < kChunkFileHeaderSize + packed_size) return fail("truncated");
  if (b.size() > kChunkFileHeaderSize + packed_size) return fail("absurd size");
  std::string_view packed = b.substr(kChunkFileHeaderSize, packed_size);
  uint64_t want = get<uint64_t>(b, 36);
  if (chunk_checksum(packed, chunk_checksum(b.substr(0, 36))) != want) return fail("wrong checksum");
  std::string raw(raw_size, '\0');
  size_t n = ZSTD_decompress(raw.data(), raw.size(), packed.data(), packed.size());
  if (ZSTD_isError(n) || n != raw_size) return fail("corrupt data");
  // Tag and size must agree: a 3-byte buffer tagged as dense would otherwise be read far past its
  // end.
  if (raw[0] == 0 && raw_size == kRawUniform) {
    r.chunk.set_uniform(static_cast<int8_t>(raw[1]), static_cast<uint8_t>(raw[2]));
  } else if (raw[0] == 1 && raw_size == kRawDense) {
    r.chunk.make_dense();
    std::vector<uint8_t> textures(kChunkVoxels);
    if (version == 1) {
      std::memcpy(r.chunk.distances(), raw.data() + 1, kChunkVoxels);
      std::memcpy(textures.data(), raw.data() + 1 + kChunkVoxels, kChunkVoxels);
    } else {
      columns_in(raw.data() + 1, reinterpret_cast<uint8_t*>(r.chunk.distances()));
      columns_in(raw.data() + 1 + kChunkVoxels, textures.data());
    }
    r.chunk.set_texture_row(0, kChunkVoxels, textures.data());  // a texture above 15 is kept as 15
  } else {
    return fail("corrupt data");
  }
  return r;
}

StoredChunkResult decode_stored_chunk(std::string_view name, std::string_view bytes, glm::ivec3 chunks,
                                      float voxel_size) {
  StoredChunkResult r;
  auto c = parse_chunk_file_name(name);
  // For 4 chunks along an axis, 0 to 3 pass and -1 or 4 is refused.
  if (!c || glm::any(glm::lessThan(*c, glm::ivec3(0))) || glm::any(glm::greaterThanEqual(*c, chunks))) {
    r.problem = "wrong chunk coordinates";
    return r;
  }
  // Set before the payload is looked at, so a damaged blob still tells which chunk it belongs to.
  // After a bad name coord stays 0 and means nothing.
  r.coord = *c;
  if (bytes.size() > kChunkFileMaxBytes) {
    r.problem = "absurd size";
    return r;
  }
  // Assigns the base part alone, which leaves coord as set above.
  static_cast<ChunkFileResult&>(r) = decode_chunk_file(bytes, *c, voxel_size);
  return r;
}

}  // namespace dd
