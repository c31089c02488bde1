#pragma once
// PackedVertex: the compact vertex that terrain chunks carry beside their float positions (28 bytes
// against 92 for the same attributes as floats). The layout is what the window uploads as it stands:
// the normal as signed 10:10:10:2 (GL_INT_2_10_10_10_REV), the texture coordinates as half floats,
// up to 16 texture-layer weights as normalized bytes, and an ambient-occlusion byte. Both GL 3.3 core
// and WebGL 2 read every one of these formats directly. Plain data; any thread.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>

namespace dd {

struct PackedVertex {
  static constexpr int kWeights = 16;
  static constexpr uint8_t kUnoccluded = 255;

  uint32_t normal = 0;             // signed 10:10:10:2, x in the low bits, w unused
  uint16_t uv[2] = {0, 0};         // texture coordinates, IEEE half floats
  uint8_t weights[kWeights] = {};  // weight of texture layer l in weights[l], 0-255 for 0-1
  uint8_t ao = kUnoccluded;        // ambient occlusion: 255 unoccluded, 0 fully occluded
  uint8_t spare[3] = {0, 0, 0};    // free for a later per-vertex term; keeps the 4-byte stride
};
static_assert(sizeof(PackedVertex) == 28, "the window uploads PackedVertex as it is laid out");

namespace packed {

// Component in [-1, 1] to a 10-bit signed normalized value (two's complement).
// Rounds half away from zero without a library call (the mesher packs every vertex's normal).
inline int32_t round_nearest(float v) {
  return static_cast<int32_t>(v + (v < 0.0f ? -0.5f : 0.5f));
}

inline uint32_t snorm10(float v) {
  const float c = std::clamp(std::isfinite(v) ? v : 0.0f, -1.0f, 1.0f);
  return static_cast<uint32_t>(round_nearest(c * 511.0f)) & 0x3ffu;
}
inline float from_snorm10(uint32_t bits) {
  int32_t s = static_cast<int32_t>(bits & 0x3ffu);
  if (s & 0x200) s -= 0x400;
  return std::max(static_cast<float>(s) / 511.0f, -1.0f);
}
inline uint32_t pack_normal(const glm::vec3& n) {
  return snorm10(n.x) | (snorm10(n.y) << 10) | (snorm10(n.z) << 20);
}
inline glm::vec3 unpack_normal(uint32_t p) {
  return {from_snorm10(p), from_snorm10(p >> 10), from_snorm10(p >> 20)};
}

// Round-to-nearest-even float to half; out of range saturates to infinity, NaN stays NaN.
inline uint16_t to_half(float f) {
  uint32_t x;
  std::memcpy(&x, &f, 4);
  const uint32_t sign = (x >> 16) & 0x8000u;
  const uint32_t abs = x & 0x7fffffffu;
  if (abs >= 0x7f800000u) return static_cast<uint16_t>(sign | 0x7c00u | (abs > 0x7f800000u ? 0x200u : 0u));
  if (abs >= 0x477ff000u) return static_cast<uint16_t>(sign | 0x7c00u);  // rounds past 65504
  if (abs < 0x38800000u) {                                               // a subnormal half, or 0
    if (abs < 0x33000000u) return static_cast<uint16_t>(sign);
    const uint32_t mant = (abs & 0x7fffffu) | 0x800000u;
    const int shift = 126 - static_cast<int>(abs >> 23);  // 14..24
    uint32_t h = mant >> shift;
    const uint32_t rest = mant & ((1u << shift) - 1), half = 1u << (shift - 1);
    if (rest > half || (rest == half && (h & 1u))) ++h;
    return static_cast<uint16_t>(sign | h);
  }
  uint32_t h = ((abs - 0x38000000u) >> 13);
  const uint32_t rest = abs & 0x1fffu;
  if (rest > 0x1000u || (rest == 0x1000u && (h & 1u))) ++h;
  return static_cast<uint16_t>(sign | h);
}
inline float from_half(uint16_t h) {
  const uint32_t sign = (static_cast<uint32_t>(h) & 0x8000u) << 16;
  uint32_t e = (h >> 10) & 0x1fu, m = h & 0x3ffu, x;
  if (e == 0) {
    if (m == 0) {
      x = sign;
    } else {  // subnormal: normalise
      int shift = 0;
      while (!(m & 0x400u)) m <<= 1, ++shift;
      x = sign | ((113u - static_cast<uint32_t>(shift)) << 23) | ((m & 0x3ffu) << 13);
    }
  } else if (e == 31) {
    x = sign | 0x7f800000u | (m << 13);
  } else {
    x = sign | ((e + 112u) << 23) | (m << 13);
  }
  float f;
  std::memcpy(&f, &x, 4);
  return f;
}

// Weight in [0, 1] to a byte and back.
inline uint8_t unorm8(float w) {
  return static_cast<uint8_t>(round_nearest(std::clamp(std::isfinite(w) ? w : 0.0f, 0.0f, 1.0f) * 255.0f));
}
inline float from_unorm8(uint8_t b) {
  return static_cast<float>(b) * (1.0f / 255.0f);
}

}  // namespace packed
}  // namespace dd
