/*
 * Stores the ground as chunks that hold either one distance and texture for all their voxels or
 * dense arrays with a signed byte and a 4-bit texture per voxel. A negative distance is ground;
 * zero and above is air. The volume finds a voxel by splitting its coordinate into chunk and local
 * part, and clamps lookups to its bounds. For meshing, gather copies a chunk with a border from
 * its neighbours into PaddedSamples, and gather_ground adds a wider border of ground bits.
 */
#include "platform/terrain/voxel_volume.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dd {

VoxelChunk VoxelChunk::clone() const {
  VoxelChunk c;
  c.uniform_distance_ = uniform_distance_;
  c.uniform_texture_ = uniform_texture_;
  if (dense_) c.dense_ = std::make_unique<Dense>(*dense_);
  return c;
}

// Drops the dense arrays, so pointers from distances() are invalid afterwards. Textures are capped
// at 15, the most a nibble holds.
void VoxelChunk::set_uniform(int8_t distance, uint8_t texture) {
  dense_.reset();
  uniform_distance_ = distance;
  uniform_texture_ = static_cast<uint8_t>(std::min<int>(texture, 15));
}

// Every voxel reads the same before and after. The arrays are allocated uninitialised, so both
// fills are needed; a texture byte holds two voxels, so texture 3 is filled as 0x33.
void VoxelChunk::make_dense() {
  if (dense_) return;
  dense_ = std::make_unique_for_overwrite<Dense>();
  dense_->distance.fill(uniform_distance_);
  const uint8_t t = static_cast<uint8_t>(std::min<int>(uniform_texture_, 15));
  dense_->texture.fill(static_cast<uint8_t>(t | (t << 4)));
}

bool VoxelChunk::try_compact() {
  if (!dense_) return true;
  const int8_t d0 = dense_->distance[0];
  const uint8_t t0 = dense_->texture[0];
  // Once both nibbles of the first byte agree, comparing whole bytes proves all textures equal:
  // 0x33 can pass, 0x32 cannot.
  if ((t0 & 15) != (t0 >> 4)) return false;
  for (int i = 1; i < kChunkVoxels; ++i)
    if (dense_->distance[i] != d0) return false;
  for (int i = 1; i < kChunkVoxels / 2; ++i)
    if (dense_->texture[i] != t0) return false;
  set_uniform(d0, static_cast<uint8_t>(t0 & 15));
  return true;
}

// Needs a dense chunk, as it reads the packed array directly. An even voxel is the low nibble of
// its byte, an odd one the high nibble. Reading 4 voxels from 5 takes voxel 5 alone, 6 and 7 from
// byte 3, then 8 from the low half of byte 4.
void VoxelChunk::texture_row(int first, int count, uint8_t* out) const {
  if (count <= 0) return;
  if (first & 1) {
    *out++ = texture(first++);
    --count;
  }
  // Whole bytes: two voxels each, 32 at a time where it can.
  const uint8_t* t = dense_->texture.data() + (first >> 1);
  const int pairs = count >> 1;
  int k = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi8(15);
  for (; k + 16 <= pairs; k += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + k));
    // SSE2 has no shift for single bytes, so the 16-bit shift drags in bits of the neighbouring
    // byte and the mask removes them. Interleaving low and high nibbles then restores voxel order.
    const __m128i lo = _mm_and_si128(b, low), hi = _mm_and_si128(_mm_srli_epi16(b, 4), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_unpacklo_epi8(lo, hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k + 16), _mm_unpackhi_epi8(lo, hi));
  }
#endif
  for (; k < pairs; ++k) {
    out[2 * k] = static_cast<uint8_t>(t[k] & 15);
    out[2 * k + 1] = static_cast<uint8_t>(t[k] >> 4);
  }
  if (count & 1) out[count - 1] = static_cast<uint8_t>(t[pairs] & 15);
}

// The reverse of texture_row, also for dense chunks only. Odd ends go through set_texture, because
// writing the whole byte would overwrite a voxel outside the row.
void VoxelChunk::set_texture_row(int first, int count, const uint8_t* in) {
  if (count <= 0) return;
  if (first & 1) {
    set_texture(first++, *in++);
    --count;
  }
  uint8_t* t = dense_->texture.data() + (first >> 1);
  const int pairs = count >> 1;
  for (int k = 0; k < pairs; ++k)
    t[k] = static_cast<uint8_t>(std::min<int>(in[2 * k], 15) | (std::min<int>(in[2 * k + 1], 15) << 4));
  if (count & 1) set_texture(first + count - 1, in[count - 1]);
}

// Gives 1 for all ground, 0 for all air and -1 for mixed, stopping at the first voxel that proves
// the mix.
int VoxelChunk::uniform_sign() const {
  if (!dense_) return uniform_distance_ < 0 ? 1 : 0;
  bool ground = false, air = false;
  for (int8_t d : dense_->distance) {
    (d < 0 ? ground : air) = true;
    if (ground && air) return -1;
  }
  return ground ? 1 : 0;
}

// At least one chunk per axis and a positive voxel size, so clamping to the last voxel and
// dividing by the size work for any arguments.
VoxelVolume::VoxelVolume(glm::ivec3 chunks, float voxel_size)
    : chunks_(glm::max(chunks, glm::ivec3(1))), voxel_size_(voxel_size > 0 ? voxel_size : 0.25f) {
  size_t n = static_cast<size_t>(chunks_.x) * chunks_.y * chunks_.z;
  chunk_data_.resize(n);
  modified_.assign(n, 0);
}

VoxelVolume VoxelVolume::clone() const {
  VoxelVolume v;
  v.chunks_ = chunks_;
  v.voxel_size_ = voxel_size_;
  v.chunk_data_.reserve(chunk_data_.size());
  for (auto& c : chunk_data_) v.chunk_data_.push_back(c.clone());
  v.modified_ = modified_;
  v.modified_count_ = modified_count_;
  return v;
}

int8_t VoxelVolume::distance_at(glm::ivec3 v) const {
  // Clamping comes first because / and % round towards zero for negative values. Outside the
  // volume the nearest boundary voxel answers; x = 40 is chunk 1, local 8.
  v = glm::clamp(v, glm::ivec3(0), voxel_counts() - 1);
  glm::ivec3 l = v % kChunkSize;
  return chunk(v / kChunkSize).distance(voxel_index(l.x, l.y, l.z));
}

uint8_t VoxelVolume::texture_at(glm::ivec3 v) const {
  v = glm::clamp(v, glm::ivec3(0), voxel_counts() - 1);
  glm::ivec3 l = v % kChunkSize;
  return chunk(v / kChunkSize).texture(voxel_index(l.x, l.y, l.z));
}

// Blends the eight voxels around a point given in metres from the volume's min corner; bits 0, 1
// and 2 of the corner number step along x, y and z. At 0.25 m voxels, x = 0.3 is 1.2 voxels:
// corners 1 and 2, weight 0.2. The floor keeps weights within 0..1 for negative positions too.
float VoxelVolume::sample_distance(glm::vec3 local) const {
  glm::vec3 g = local / voxel_size_;
  glm::vec3 f = glm::floor(g);
  glm::vec3 t = g - f;
  glm::ivec3 b(f);
  float c[8];
  for (int i = 0; i < 8; ++i)
    c[i] = distance_voxels(distance_at(b + glm::ivec3(i & 1, (i >> 1) & 1, (i >> 2) & 1)));
  auto lerp = [](float a, float b2, float s) { return a + (b2 - a) * s; };
  float x00 = lerp(c[0], c[1], t.x), x10 = lerp(c[2], c[3], t.x), x01 = lerp(c[4], c[5], t.x),
        x11 = lerp(c[6], c[7], t.x);
  return lerp(lerp(x00, x10, t.y), lerp(x01, x11, t.y), t.z) * voxel_size_;
}

void PaddedSamples::fill(int8_t d, uint8_t t) {
  distance.fill(d);
  texture.fill(t);
  constexpr uint64_t kBits = (uint64_t{1} << (kSide + 2 * kAoMargin)) - 1;
  ground.fill(d < 0 ? kBits : 0);
}

namespace {
// Ground bits of voxels x = 0..31 of one row of a chunk (bit x).
inline uint64_t ground_bits(const VoxelChunk& ch, int row) {
  if (ch.uniform()) return ch.uniform_distance() < 0 ? 0xffffffffull : 0;
  const int8_t* d = ch.distances() + row;
#if defined(__SSE2__)
  const uint32_t a =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d))));
  const uint32_t b =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 16))));
  return uint64_t{a | (b << 16)};
#else
  uint64_t m = 0;
  for (int x = 0; x < kChunkSize; ++x) m |= static_cast<uint64_t>(d[x] < 0) << x;
  return m;
#endif
}
}  // namespace

void VoxelVolume::gather_ground(glm::ivec3 c, PaddedSamples& out) const {
  // Row bits: kAoMargin + 1 voxels of the chunk on the left, the chunk's 32, as many of the chunk on the
  // right. Past the volume's side the boundary voxel's bit is repeated, as distance_at answers there.
  constexpr int M = kAoMargin;
  constexpr uint64_t kSideBits = (uint64_t{1} << (M + 1)) - 1;
  const glm::ivec3 vmax = voxel_counts() - 1;
  // The voxel one step before the chunk on each axis, which is padded position 0; the z loop
  // starts M rows earlier still.
  const glm::ivec3 base = c * kChunkSize - 1;
  const bool has_left = c.x > 0, has_right = c.x + 1 < chunks_.x;
  for (int pz = -M; pz < PaddedSamples::kSide + M; ++pz) {
    const int gz = std::clamp(base.z + pz, 0, vmax.z);
    const int cz = gz / kChunkSize;
    for (int py = 0; py < PaddedSamples::kGroundRowsY; ++py) {
      const int gy = std::clamp(base.y + py, 0, vmax.y);
      const int row = voxel_index(0, gy % kChunkSize, gz % kChunkSize);
      const int cy = gy / kChunkSize;
      const uint64_t mid = ground_bits(chunk({c.x, cy, cz}), row);
      // The shift leaves the left chunk's last M + 1 voxels in the lowest bits; with M = 2 it is
      // 29, keeping voxels 29 to 31. Multiplying a single bit by kSideBits repeats it across the
      // margin.
      const uint64_t left = has_left ? ground_bits(chunk({c.x - 1, cy, cz}), row) >> (kChunkSize - M - 1)
                                     : (mid & 1) * kSideBits;
      const uint64_t right = has_right ? ground_bits(chunk({c.x + 1, cy, cz}), row) & kSideBits
                                       : ((mid >> (kChunkSize - 1)) & 1) * kSideBits;
      out.ground[static_cast<size_t>(PaddedSamples::ground_row(py, pz))] =
          left | (mid << (M + 1)) | (right << (kChunkSize + M + 1));
    }
  }
}

// Returns false with `out` untouched when there is nothing to mesh, so the caller must not read
// the samples then.
bool VoxelVolume::gather(glm::ivec3 c, PaddedSamples& out) const {
  // A uniform chunk among uniform neighbours of the same sign has no surface anywhere near it.
  const VoxelChunk& self = chunk(c);
  if (self.uniform()) {
    bool ground = self.uniform_distance() < 0, trivial = true;
    for (int dz = -1; dz <= 1 && trivial; ++dz)
      for (int dy = -1; dy <= 1 && trivial; ++dy)
        for (int dx = -1; dx <= 1 && trivial; ++dx) {
          glm::ivec3 n = c + glm::ivec3(dx, dy, dz);
          // Beyond the volume the boundary voxels are repeated, so an absent neighbour cannot
          // bring in a change of sign.
          if (!contains_chunk(n)) continue;
          const VoxelChunk& o = chunk(n);
          trivial = o.uniform() && (o.uniform_distance() < 0) == ground;
        }
    if (trivial) return false;
  }
  // Per padded row: the chunk's own 32 voxels and one voxel of the chunks left and right of it (outside
  // the volume the boundary voxel again).
  const glm::ivec3 vmax = voxel_counts() - 1;
  const glm::ivec3 base = c * kChunkSize - 1;
  // At the volume's side the chunk stands in for its missing neighbour, with its own outermost
  // voxel.
  const int left_cx = c.x > 0 ? c.x - 1 : c.x, left_lx = c.x > 0 ? kChunkSize - 1 : 0;
  const int right_cx = c.x + 1 < chunks_.x ? c.x + 1 : c.x,
            right_lx = c.x + 1 < chunks_.x ? 0 : kChunkSize - 1;
  for (int pz = 0; pz < PaddedSamples::kSide; ++pz) {
    const int gz = std::clamp(base.z + pz, 0, vmax.z);
    for (int py = 0; py < PaddedSamples::kSide; ++py) {
      const int gy = std::clamp(base.y + py, 0, vmax.y);
      const int cy = gy / kChunkSize, cz = gz / kChunkSize;
      const int row = voxel_index(0, gy % kChunkSize, gz % kChunkSize);
      int8_t* d = &out.distance[static_cast<size_t>(PaddedSamples::index(0, py, pz))];
      uint8_t* t = &out.texture[static_cast<size_t>(PaddedSamples::index(0, py, pz))];
      const VoxelChunk& left = chunk({left_cx, cy, cz});
      const VoxelChunk& mid = chunk({c.x, cy, cz});
      const VoxelChunk& right = chunk({right_cx, cy, cz});
      d[0] = left.distance(row + left_lx);
      t[0] = left.texture(row + left_lx);
      // A uniform chunk has no arrays to copy from, and texture_row would read through a null
      // pointer.
      if (mid.uniform()) {
        std::memset(d + 1, mid.uniform_distance(), kChunkSize);
        std::memset(t + 1, mid.uniform_texture(), kChunkSize);
      } else {
        std::memcpy(d + 1, mid.distances() + row, kChunkSize);
        mid.texture_row(row, kChunkSize, t + 1);
      }
      d[kChunkSize + 1] = right.distance(row + right_lx);
      t[kChunkSize + 1] = right.texture(row + right_lx);
    }
  }
  gather_ground(c, out);
  return true;
}

std::vector<glm::ivec3> VoxelVolume::modified_chunks() const {
  std::vector<glm::ivec3> out;
  if (modified_count_ == 0) return out;
  for (size_t i = 0; i < modified_.size(); ++i)
    if (modified_[i]) out.push_back(chunk_coord(static_cast<int>(i)));
  return out;
}

size_t VoxelVolume::memory_bytes() const {
  size_t n = sizeof(*this) + modified_.size();
  for (auto& c : chunk_data_) n += c.memory_bytes();
  return n;
}

size_t VoxelVolume::mixed_chunk_count() const {
  size_t n = 0;
  for (auto& c : chunk_data_) n += c.uniform() ? 0 : 1;
  return n;
}

}  // namespace dd
