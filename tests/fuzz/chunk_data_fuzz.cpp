// Persisted terrain chunk data: whatever the bytes, decoding never crashes or reads out of bounds.
// The input is tried as it stands and again with a correct checksum, so the fuzzer also reaches the
// decompression and the voxels behind it; what decodes encodes and decodes to the same chunk.
#include <cstring>

#include "platform/terrain/chunk_file.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

template <class T>
T field(std::string_view b, size_t at) {
  T v{};
  if (b.size() >= at + sizeof(T)) std::memcpy(&v, b.data() + at, sizeof(T));
  return v;
}

void check(std::string_view bytes) {
  // The coordinates and voxel size the file claims, so the decoder's own checks are passed when sound.
  const glm::ivec3 c(field<int32_t>(bytes, 8), field<int32_t>(bytes, 12), field<int32_t>(bytes, 16));
  const float voxel_size = field<float>(bytes, 20);
  dd::ChunkFileResult r = dd::decode_chunk_file(bytes, c, voxel_size);
  if (!r.ok()) return;
  dd::ChunkFileResult again =
      dd::decode_chunk_file(dd::encode_chunk_file(c, voxel_size, r.chunk), c, voxel_size);
  dd::fuzz::require(again.ok());
  for (int i = 0; i < dd::kChunkVoxels; i += 97)
    dd::fuzz::require(again.chunk.distance(i) == r.chunk.distance(i) &&
                      again.chunk.texture(i) == r.chunk.texture(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(dd::fuzz::text(data, size));
  check(bytes);
  if (bytes.size() >= dd::kChunkFileHeaderSize) {
    const uint64_t sum = dd::chunk_checksum(std::string_view(bytes).substr(dd::kChunkFileHeaderSize),
                                            dd::chunk_checksum(std::string_view(bytes).substr(0, 36)));
    std::memcpy(bytes.data() + 36, &sum, sizeof sum);
    check(bytes);
  }
  return 0;
}
