#include "platform/terrain/chunk_mesher.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dd {

WeightChannels weight_channels(int material_type) {
  WeightChannels w;
  if (material_type == 2) {
    w.count = 4;
    w.uv[0] = 1, w.uv[1] = 2, w.uv[2] = 3, w.uv[3] = 4;
  } else if (material_type == 1) {
    w.count = 2;
    w.uv[0] = 2, w.uv[1] = 3;
  } else {
    w.count = 4;
    w.uv[0] = 1, w.uv[1] = 2, w.uv[2] = 3, w.uv[3] = -1;
  }
  return w;
}

std::vector<float> read_vertex_weights(const Mesh& mesh, int material_type, uint32_t v) {
  WeightChannels wc = weight_channels(material_type);
  std::vector<float> out;
  for (int i = 0; i < wc.count; ++i) {
    glm::vec4 q = wc.uv[i] < 0 ? mesh.tangent_at(v) : mesh.uv_at(wc.uv[i], v);
    for (int j = 0; j < 4; ++j) out.push_back(q[j]);
  }
  return out;
}

namespace {
constexpr int S = PaddedSamples::kSide;  // 34 samples per axis
constexpr int C = S - 1;                 // 33 cells per axis (chunk-local -1..31)
constexpr int SS = S * S;
constexpr uint64_t kCellBits = (uint64_t{1} << C) - 1;
constexpr uint64_t kRowBits = (uint64_t{1} << S) - 1;

// Bit counting without relying on a popcount instruction (the build targets plain x86-64).
inline uint32_t bit_count(uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<uint32_t>((v * 0x0101010101010101ull) >> 56);
}

// Corner k of a cell sits at (k & 1, k >> 1 & 1, k >> 2 & 1).
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// For each of the 256 sign patterns of a cell's corners: the number of edges whose ends differ in
// sign, the number of ground corners, and the part of the crossing points' sum that
// does not depend on the distances (an edge along x at corner (0, y, z) crosses at (t, y, z)).
struct PatternTable {
  uint8_t count[256];
  uint8_t solid[256];
  float inv_count[256];
  float fixed[256][4];  // 4th lane 0
  PatternTable() {
    for (int m = 0; m < 256; ++m) {
      count[m] = 0;
      solid[m] = 0;
      fixed[m][0] = fixed[m][1] = fixed[m][2] = fixed[m][3] = 0.0f;
      for (int k = 0; k < 8; ++k) solid[m] = static_cast<uint8_t>(solid[m] + ((m >> k) & 1));
      for (int e = 0; e < 12; ++e) {
        const int a = kEdges[e][0], b = kEdges[e][1];
        if (((m >> a) & 1) == ((m >> b) & 1)) continue;
        ++count[m];
        for (int k = 0; k < 3; ++k) fixed[m][k] += static_cast<float>((a >> k) & 1);
      }
      inv_count[m] = count[m] ? 1.0f / static_cast<float>(count[m]) : 0.0f;
    }
  }
};
const PatternTable kPatterns;

// Whether splitting quad p0..p3 along p0-p2 bends the surface no more than along p1-p3: compares the
// cosines between the two triangles' normals without a square root (x|x| keeps the order). With
// e_k = p_k - p0 the four normals need three cross products: (p2-p1)x(p3-p1) = a1 + a2 - b1.
inline bool bends_less(float da, float la1, float la2, float db, float lb1, float lb2) {
  const float la = la1 * la2 + 1e-30f, lb = lb1 * lb2 + 1e-30f;
  return da * std::abs(da) * lb >= db * std::abs(db) * la;
}
#if defined(__SSE2__)
inline __m128 cross4(__m128 a, __m128 b) {
  // a x b = (a * b.yzx - a.yzx * b).yzx
  const __m128 a_yzx = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 b_yzx = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 c = _mm_sub_ps(_mm_mul_ps(a, b_yzx), _mm_mul_ps(a_yzx, b));
  return _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 2, 1));
}
// The positions are read as 4 floats (the array keeps one spare element); the 4th lane is masked off.
inline bool first_diagonal(const glm::vec3* pos, uint32_t q0, uint32_t q1, uint32_t q2, uint32_t q3) {
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 p0 = _mm_loadu_ps(&pos[q0].x);
  const __m128 e1 = _mm_and_ps(xyz, _mm_sub_ps(_mm_loadu_ps(&pos[q1].x), p0));
  const __m128 e2 = _mm_and_ps(xyz, _mm_sub_ps(_mm_loadu_ps(&pos[q2].x), p0));
  const __m128 e3 = _mm_and_ps(xyz, _mm_sub_ps(_mm_loadu_ps(&pos[q3].x), p0));
  const __m128 a1 = cross4(e1, e2), a2 = cross4(e2, e3), b1 = cross4(e1, e3);
  const __m128 b2 = _mm_sub_ps(_mm_add_ps(a1, a2), b1);
  __m128 r0 = _mm_mul_ps(a1, a2), r1 = _mm_mul_ps(a1, a1), r2 = _mm_mul_ps(a2, a2), r3 = _mm_mul_ps(b1, b2);
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  alignas(16) float d[4], l[4];
  _mm_store_ps(d, _mm_add_ps(_mm_add_ps(r0, r1), _mm_add_ps(r2, r3)));  // da, |a1|^2, |a2|^2, db
  __m128 u0 = _mm_mul_ps(b1, b1), u1 = _mm_mul_ps(b2, b2), u2 = _mm_setzero_ps(), u3 = _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(u0, u1, u2, u3);
  _mm_store_ps(l, _mm_add_ps(_mm_add_ps(u0, u1), _mm_add_ps(u2, u3)));  // |b1|^2, |b2|^2
  return bends_less(d[0], d[1], d[2], d[3], l[0], l[1]);
}
#else
inline bool first_diagonal(const glm::vec3* pos, uint32_t q0, uint32_t q1, uint32_t q2, uint32_t q3) {
  const glm::vec3 e1 = pos[q1] - pos[q0], e2 = pos[q2] - pos[q0], e3 = pos[q3] - pos[q0];
  const glm::vec3 a1 = glm::cross(e1, e2), a2 = glm::cross(e2, e3), b1 = glm::cross(e1, e3);
  const glm::vec3 b2 = a1 + a2 - b1;
  return bends_less(glm::dot(a1, a2), glm::dot(a1, a1), glm::dot(a2, a2), glm::dot(b1, b2), glm::dot(b1, b1),
                    glm::dot(b2, b2));
}
#endif

// One cell's vertex (the mean of the points where the surface crosses its edges, in metres) and unit
// normal (the distance gradient) from its eight corner distances; `c` points at corner 0 in the
// padded samples and `cell` is that corner's global voxel. The same corners always give the same
// bits, so two chunks agree on every border vertex. Writes 4 floats at `pos` and at `nrm` (the last
// one is scratch).
#if defined(__SSE2__)
inline __m128 corners4(const int8_t* c, int step) {
  // Corners (0,0), (1,0), (0,1), (1,1) of one cell face: c[0], c[1], c[step], c[step + 1].
  uint16_t a, b;
  std::memcpy(&a, c, 2);
  std::memcpy(&b, c + step, 2);
  __m128i v = _mm_cvtsi32_si128(static_cast<int>(uint32_t{a} | (uint32_t{b} << 16)));
  v = _mm_unpacklo_epi8(v, v);
  v = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 24);  // sign-extend each byte
  return _mm_cvtepi32_ps(v);
}
// Lanes where a and b differ in sign get -a / (b - a) (the crossing's offset from a); others 0.
inline __m128 crossing(__m128 a, __m128 b, __m128 d) {
  const __m128 mask = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(_mm_xor_ps(a, b)), 31));
  const __m128 den = _mm_or_ps(_mm_and_ps(mask, d), _mm_andnot_ps(mask, _mm_set1_ps(1.0f)));
  return _mm_and_ps(mask, _mm_div_ps(_mm_sub_ps(_mm_setzero_ps(), a), den));
}
// (sum of a, sum of b, sum of c, 0)
inline __m128 sums3(__m128 a, __m128 b, __m128 c) {
  __m128 d = _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(a, b, c, d);
  return _mm_add_ps(_mm_add_ps(a, b), _mm_add_ps(c, d));
}
// Float lanes to IEEE halves (the low 16 bits of each 32-bit lane), rounded to nearest even; values
// under the smallest normal half (6e-5) become 0. For texture coordinates, which stay far from the
// half range's top.
inline __m128i halves(__m128 v) {
  const __m128i x = _mm_castps_si128(v);
  const __m128i sign = _mm_and_si128(_mm_srli_epi32(x, 16), _mm_set1_epi32(0x8000));
  const __m128i abs = _mm_and_si128(x, _mm_set1_epi32(0x7fffffff));
  const __m128i odd = _mm_and_si128(_mm_srli_epi32(abs, 13), _mm_set1_epi32(1));
  const __m128i h =
      _mm_srli_epi32(_mm_add_epi32(_mm_sub_epi32(abs, _mm_set1_epi32(0x38000000 - 0xfff)), odd), 13);
  const __m128i normal = _mm_cmpgt_epi32(abs, _mm_set1_epi32(0x387fffff));
  return _mm_or_si128(sign, _mm_and_si128(h, normal));
}
// One cell's vertex: its position (4 floats at `pos`, the last one scratch), and its packed normal and
// texture coordinates.
inline void cell_vertex(const int8_t* c, int pattern, const glm::ivec3& cell, float vs, float* pos,
                        PackedVertex& out) {
  const __m128 lo = corners4(c, S), hi = corners4(c + SS, S);         // corners 0-3 and 4-7
  const __m128 ax = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));  // 0 2 4 6
  const __m128 bx = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));  // 1 3 5 7
  const __m128 ay = _mm_movelh_ps(lo, hi);                            // 0 1 4 5
  const __m128 by = _mm_movehl_ps(hi, lo);                            // 2 3 6 7
  const __m128 dx = _mm_sub_ps(bx, ax), dy = _mm_sub_ps(by, ay), dz = _mm_sub_ps(hi, lo);
  const __m128 t = sums3(crossing(ax, bx, dx), crossing(ay, by, dy), crossing(lo, hi, dz));
  const __m128 g = sums3(dx, dy, dz);
  const __m128 corner = _mm_cvtepi32_ps(_mm_set_epi32(0, cell.z, cell.y, cell.x));
  const __m128 mean = _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(kPatterns.fixed[pattern]), t),
                                 _mm_set1_ps(kPatterns.inv_count[pattern]));
  const __m128 p = _mm_mul_ps(_mm_add_ps(corner, mean), _mm_set1_ps(vs));
  _mm_storeu_ps(pos, p);
  // The normal: the gradient over its length (an approximate reciprocal square root is finer than the
  // 10 bits each component keeps), as signed 10-bit integers.
  const __m128 g2 = _mm_mul_ps(g, g);
  const __m128 len2 = _mm_add_ss(g2, _mm_add_ss(_mm_shuffle_ps(g2, g2, 1), _mm_movehl_ps(g2, g2)));
  __m128 n;
  if (_mm_cvtss_f32(len2) > 0.0f) {
    const __m128 inv = _mm_rsqrt_ss(len2);
    n = _mm_mul_ps(g, _mm_shuffle_ps(inv, inv, 0));
    n = _mm_min_ps(_mm_max_ps(n, _mm_set1_ps(-1.0f)), _mm_set1_ps(1.0f));
  } else {
    n = _mm_set_ps(0, 0, 1, 0);
  }
  const __m128i q = _mm_and_si128(_mm_cvtps_epi32(_mm_mul_ps(n, _mm_set1_ps(511.0f))), _mm_set1_epi32(0x3ff));
  out.normal =
      static_cast<uint32_t>(_mm_cvtsi128_si32(q)) |
      (static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(q, _MM_SHUFFLE(1, 1, 1, 1)))) << 10) |
      (static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(q, _MM_SHUFFLE(2, 2, 2, 2)))) << 20);
  // Texture coordinates: x and z over 2 m.
  const __m128i h = halves(_mm_mul_ps(p, _mm_set1_ps(0.5f)));
  out.uv[0] = static_cast<uint16_t>(_mm_cvtsi128_si32(h));
  out.uv[1] = static_cast<uint16_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(h, _MM_SHUFFLE(2, 2, 2, 2))));
}
#else
inline void cell_vertex(const int8_t* c, int pattern, const glm::ivec3& cell, float vs, float* pos,
                        PackedVertex& out) {
  float d[8];
  for (int k = 0; k < 8; ++k) d[k] = c[(k & 1) + S * ((k >> 1) & 1) + SS * (k >> 2)];
  float t[3] = {0, 0, 0}, g[3] = {0, 0, 0};
  for (int e = 0; e < 12; ++e) {
    const float a = d[kEdges[e][0]], b = d[kEdges[e][1]];
    const int axis = e / 4;
    g[axis] += b - a;
    if ((a < 0) != (b < 0)) t[axis] += -a / (b - a);
  }
  const float inv = kPatterns.inv_count[pattern];
  for (int k = 0; k < 3; ++k)
    pos[k] = (static_cast<float>(cell[k]) + (kPatterns.fixed[pattern][k] + t[k]) * inv) * vs;
  const float len2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
  const float s = len2 > 0 ? 1.0f / std::sqrt(len2) : 0.0f;
  out.normal = packed::pack_normal(len2 > 0 ? glm::vec3(g[0], g[1], g[2]) * s : glm::vec3(0, 1, 0));
  out.uv[0] = packed::to_half(pos[0] * 0.5f);
  out.uv[1] = packed::to_half(pos[2] * 0.5f);
}
#endif

// Box of n >= 1 positions (read as 4 floats: the array keeps one spare element).
inline void bounds(const glm::vec3* p, size_t n, glm::vec3& lo, glm::vec3& hi) {
#if defined(__SSE2__)
  __m128 a = _mm_loadu_ps(&p[0].x), b = a;
  for (size_t i = 1; i < n; ++i) {
    const __m128 q = _mm_loadu_ps(&p[i].x);
    a = _mm_min_ps(a, q);
    b = _mm_max_ps(b, q);
  }
  alignas(16) float fa[4], fb[4];
  _mm_store_ps(fa, a);
  _mm_store_ps(fb, b);
  lo = glm::vec3(fa[0], fa[1], fa[2]);
  hi = glm::vec3(fb[0], fb[1], fb[2]);
#else
  lo = hi = p[0];
  for (size_t i = 1; i < n; ++i) lo = glm::min(lo, p[i]), hi = glm::max(hi, p[i]);
#endif
}

// Each sign pattern's ground corners as a byte mask (0xff per ground corner).
struct ByteMasks {
  uint64_t m[256];
  ByteMasks() {
    for (int p = 0; p < 256; ++p) {
      m[p] = 0;
      for (int k = 0; k < 8; ++k)
        if ((p >> k) & 1) m[p] |= uint64_t{0xff} << (8 * k);
    }
  }
};
const ByteMasks kGroundBytes;

inline uint64_t textures8(const uint8_t* t) {
  uint16_t a, b, c, d;
  std::memcpy(&a, t, 2);
  std::memcpy(&b, t + S, 2);
  std::memcpy(&c, t + SS, 2);
  std::memcpy(&d, t + SS + S, 2);
  return uint64_t{a} | (uint64_t{b} << 16) | (uint64_t{c} << 32) | (uint64_t{d} << 48);
}

// Bit-sliced sums: bit x of word b is bit b of lane x's value. `out` gets N + 1 words.
template <int N>
inline void add_sliced(const uint64_t* a, const uint64_t* b, uint64_t* out) {
  uint64_t carry = 0;
  for (int i = 0; i < N; ++i) {
    const uint64_t x = a[i] ^ b[i];
    out[i] = x ^ carry;
    carry = (a[i] & b[i]) | (carry & x);
  }
  out[N] = carry;
}

// Occlusion of a vertex from the open rays summed over its cell's air corners: kAo.of[air][open]
// grows with the share of those corners' rays that reach the sky. Even a shut-in vertex keeps some
// light (kAoFloor), so the bottom of a shaft in the sun's shadow reads as deep earth, not as a hole
// in the picture.
constexpr int kAoRays = 5;
constexpr float kAoFloor = 0.3f;
struct AoTable {
  uint8_t of[9][8 * kAoRays + 1];
  AoTable() {
    for (int air = 0; air <= 8; ++air)
      for (int open = 0; open <= 8 * kAoRays; ++open) {
        const float sky = air == 0 ? 1.0f : static_cast<float>(open) / static_cast<float>(kAoRays * air);
        of[air][open] = packed::unorm8(kAoFloor + (1.0f - kAoFloor) * sky);
      }
  }
};
const AoTable kAo;
}  // namespace

ChunkMeshData ChunkMesher::mesh(const PaddedSamples& s, glm::ivec3 chunk, float vs, int material_type) {
  ChunkMeshData out;
  out.chunk = chunk;
  if (!classify(s.ground.data())) return out;
  const glm::ivec3 base = chunk * kChunkSize - 1;  // global voxel of padded sample 0
  count_open_rays(s.ground.data());
  place_vertices(s, base, vs, weight_channels(material_type).layers());
  const uint32_t quads = emit_quads();
  if (quads == 0) return out;
  return assemble(chunk, base, vs, material_type, quads);
}

bool ChunkMesher::classify(const uint64_t* ground) {
  uint64_t any_ground = 0, all_ground = ~uint64_t{0};
  for (int z = 0; z < S; ++z) {
    const uint64_t* g = ground + PaddedSamples::ground_row(0, z);
    for (int y = 0; y < S; ++y) {
      const uint64_t m = (g[y] >> kAoMargin) & kRowBits;
      masks_[y + S * z] = m;
      any_ground |= m;
      all_ground &= m;
    }
  }
  if (any_ground == 0 || (all_ground & kRowBits) == kRowBits) return false;

  // Cells whose corners differ in sign, per (y, z) row; each gets one vertex, so their number sizes
  // every per-vertex array exactly.
  size_t nv = 0;
  cell_y0_ = C, cell_y1_ = -1;  // rows of cells with a vertex (every quad lies in them)
  for (int z = 0; z < C; ++z)
    for (int y = 0; y < C; ++y) {
      const uint64_t m00 = masks_[y + S * z], m10 = masks_[y + 1 + S * z], m01 = masks_[y + S * (z + 1)],
                     m11 = masks_[y + 1 + S * (z + 1)];
      const uint64_t any = m00 | m10 | m01 | m11, all = m00 & m10 & m01 & m11;
      const uint64_t c = ((any | (any >> 1)) & ~(all & (all >> 1))) & kCellBits;
      change_[y + C * z] = c;
      nv += bit_count(c);
      if (c) cell_y0_ = std::min(cell_y0_, y), cell_y1_ = std::max(cell_y1_, y);
    }
  vertex_count_ = nv;
  return nv != 0;
}

void ChunkMesher::count_open_rays(const uint64_t* ground) {
  // Rays from every voxel of the rows that cells with a vertex use (y from cell_y0_ to cell_y1_ + 1):
  // straight up, and up at 45 degrees towards -x, +x, -z and +z, each kAoMargin voxels long. One ground
  // row holds a whole x row of voxels, so a row's rays are traced all at once with shifts; a ray is
  // open when it meets no ground, and a ground voxel has none. The count (0-5) is kept bit-sliced.
  constexpr int M = kAoMargin;
  auto row = [ground](int py, int pz) { return ground[PaddedSamples::ground_row(py, pz)]; };
  for (int pz = 0; pz < S; ++pz)
    for (int py = cell_y0_; py <= cell_y1_ + 1; ++py) {
      uint64_t up = 0, px = 0, mx = 0, pzr = 0, mzr = 0;
      for (int k = 1; k <= M; ++k) {
        const uint64_t a = row(py + k, pz);
        up |= a;
        px |= a >> k;
        mx |= a << k;
        pzr |= row(py + k, pz + k);
        mzr |= row(py + k, pz - k);
      }
      const uint64_t air = ~row(py, pz);
      const uint64_t o0 = air & ~up, o1 = air & ~px, o2 = air & ~mx, o3 = air & ~pzr, o4 = air & ~mzr;
      // Two full adders and a half adder: the five bits' sum in three words.
      const uint64_t s1 = o0 ^ o1 ^ o2, c1 = (o0 & o1) | (o2 & (o0 ^ o1));
      const uint64_t s2 = s1 ^ o3 ^ o4, c2 = (s1 & o3) | (o4 & (s1 ^ o3));
      uint64_t* out = &open_[3 * static_cast<size_t>(py + S * pz)];
      out[0] = s2;
      out[1] = c1 ^ c2;
      out[2] = c1 & c2;
    }
}

namespace {
// count * 255 / ground corners, rounded, for every count of every number of ground corners.
struct Shares {
  uint8_t of[9][9];
  Shares() {
    for (int n = 1; n <= 8; ++n)
      for (int k = 0; k <= n; ++k) of[n][k] = packed::unorm8(static_cast<float>(k) / static_cast<float>(n));
  }
};
const Shares kShares;

// A vertex's texture weights: the share of its cell's ground corners per texture layer (layers past
// the last one the chunk carries count as the last). `t8` holds the cell's corner textures, a byte each.
inline void weigh(uint64_t t8, int pattern, int layers, uint8_t* weights) {
  const uint64_t ground = kGroundBytes.m[pattern];
  const unsigned t0 =
      static_cast<unsigned>((t8 >> (8 * __builtin_ctz(static_cast<unsigned>(pattern)))) & 0xff);
  if (((t8 ^ (t0 * 0x0101010101010101ull)) & ground) == 0) {
    // Most cells have one texture: a single full weight. Worked out in registers and stored as two
    // words (a byte store read back as a word would stall).
    const unsigned l = std::min(t0, static_cast<unsigned>(layers - 1));
    const uint64_t one = uint64_t{0xff} << (8 * (l & 7));
    const uint64_t lo = l < 8 ? one : 0, hi = l < 8 ? 0 : one;
    std::memcpy(weights, &lo, 8);
    std::memcpy(weights + 8, &hi, 8);
    return;
  }
  int count[kMaxTextures] = {};
  for (unsigned b = static_cast<unsigned>(pattern); b; b &= b - 1)
    ++count[std::min<int>(static_cast<int>((t8 >> (8 * __builtin_ctz(b))) & 0xff), layers - 1)];
  const uint8_t* share = kShares.of[kPatterns.solid[pattern]];
  std::memset(weights, 0, PackedVertex::kWeights);
  for (int l = 0; l < layers; ++l) weights[l] = share[count[l]];
}
}  // namespace

void ChunkMesher::place_vertices(const PaddedSamples& s, glm::ivec3 base, float vs, int layers) {
  const size_t nv = vertex_count_;
  positions_.resize(nv + 1);  // the spare element: a vertex is written as 4 floats
  packed_.clear();
  packed_.reserve(nv);  // each vertex is written once, whole
  constexpr int CC = C * C;
  if (cell_vertex_.size() < static_cast<size_t>(CC * C)) cell_vertex_.resize(CC * C);
  int32_t* vid = cell_vertex_.data();  // vertex of each cell that has one (others are never read)
  // Raw pointers: the byte stores below may alias anything, so members would be read again each time.
  const int8_t* dist = s.distance.data();
  const uint8_t* tex = s.texture.data();
  glm::vec3* pos = positions_.data();
  const uint64_t* masks = masks_;
  const uint64_t* change = change_;
  uint32_t v = 0;
  const int y0 = cell_y0_, y1 = cell_y1_;
  for (int z = 0; z < C; ++z) {
    for (int y = y0; y <= y1; ++y) {
      uint64_t bits = change[y + C * z];
      if (!bits) continue;
      const uint64_t m00 = masks[y + S * z], m10 = masks[y + 1 + S * z], m01 = masks[y + S * (z + 1)],
                     m11 = masks[y + 1 + S * (z + 1)];
      const int row = PaddedSamples::index(0, y, z);
      int32_t* row_vid = vid + C * y + CC * z;
      // Open rays summed over each cell's eight corners: the four corner rows, then x and x + 1.
      uint64_t open[6];
      {
        const uint64_t* o00 = &open_[3 * static_cast<size_t>(y + S * z)];
        const uint64_t* o10 = o00 + 3;
        const uint64_t* o01 = o00 + 3 * S;
        const uint64_t* o11 = o01 + 3;
        uint64_t r1[4], r2[4], r[5], shifted[5];
        add_sliced<3>(o00, o10, r1);
        add_sliced<3>(o01, o11, r2);
        add_sliced<4>(r1, r2, r);
        for (int b = 0; b < 5; ++b) r[b] >>= kAoMargin, shifted[b] = r[b] >> 1;
        add_sliced<5>(r, shifted, open);
      }
      while (bits) {
        const int x = __builtin_ctzll(bits);
        bits &= bits - 1;
        const int pattern = static_cast<int>(((m00 >> x) & 3) | (((m10 >> x) & 3) << 2) |
                                             (((m01 >> x) & 3) << 4) | (((m11 >> x) & 3) << 6));
        // Written in place: a vertex put together on the stack and copied would be read back before
        // its stores have landed.
        PackedVertex& p = packed_.emplace_back();
        cell_vertex(dist + row + x, pattern, glm::ivec3(base.x + x, base.y + y, base.z + z), vs, &pos[v].x,
                    p);
        weigh(textures8(tex + row + x), pattern, layers, p.weights);
        const unsigned open_rays = static_cast<unsigned>(
            ((open[0] >> x) & 1) | (((open[1] >> x) & 1) << 1) | (((open[2] >> x) & 1) << 2) |
            (((open[3] >> x) & 1) << 3) | (((open[4] >> x) & 1) << 4) | (((open[5] >> x) & 1) << 5));
        p.ao = kAo.of[8 - kPatterns.solid[pattern]][open_rays];
        row_vid[x] = static_cast<int32_t>(v);
        ++v;
      }
    }
  }
}

uint32_t ChunkMesher::emit_quads() {
  // Quads: one around every edge whose ends differ in sign and whose first end is one of the chunk's
  // own voxels (padded 1..32), found from the sign rows; the four cells around such an edge all have
  // vertices. A quad lies in at most four grid cells; the scratch is sized for three quads per cell.
  constexpr int CC = C * C;
  constexpr int kGrid = C / kGridCellVoxels + 1;  // grid cells per axis
  const size_t nv = vertex_count_;
  // The grid keeps only the layers the surface reaches (a few of a chunk's 17): a small cell table.
  grid_y0_ = cell_y0_ / kGridCellVoxels;
  grid_layers_ = cell_y1_ / kGridCellVoxels - grid_y0_ + 1;
  const int grid_y0 = grid_y0_, layers_y = grid_layers_;
  const size_t cells = static_cast<size_t>(kGrid) * layers_y * kGrid;
  const uint32_t kStep[3] = {1, kGrid, static_cast<uint32_t>(kGrid * layers_y)};
  constexpr uint64_t kOwn = ((uint64_t{1} << kChunkSize) - 1) << 1;
  if (quad_scratch_.size() < nv * 3 * 6) quad_scratch_.resize(nv * 3 * 6);
  if (pair_.size() < nv * 3 * 4 + 4) {
    pair_.resize(nv * 3 * 4 + 4);
    pair_quad_.resize(nv * 3 * 4 + 4);
  }
  fill_.assign(cells, 0);  // triangles per grid cell so far
  uint32_t* ip = quad_scratch_.data();
  uint32_t* pp = pair_.data();
  uint32_t* pq = pair_quad_.data();
  uint32_t* per_cell = fill_.data();
  const int32_t* vid = cell_vertex_.data();
  uint32_t quads = 0;
  const glm::vec3* pos = positions_.data();

  // `o1`..`o3`: the other three cells around the edge, relative to cell (x, y, z), in winding order
  // for ground at the edge's first end.
  auto emit = [&]<int kAxis>(uint64_t edges, uint64_t ground, int y, int z, int o1, int o2, int o3) {
    const int32_t* cv = vid + C * y + CC * z;
    constexpr int kA = kAxis == 0 ? 1 : 0, kB = kAxis == 2 ? 1 : 2;  // the two other axes
    while (edges) {
      const int x = __builtin_ctzll(edges);
      edges &= edges - 1;
      uint32_t q0 = static_cast<uint32_t>(cv[x]), q1 = static_cast<uint32_t>(cv[x + o1]),
               q2 = static_cast<uint32_t>(cv[x + o2]), q3 = static_cast<uint32_t>(cv[x + o3]);
      if (!((ground >> x) & 1)) std::swap(q1, q3);  // front faces the air
      // Of the two diagonals take the one whose triangles bend least, so rims never fold over.
      const bool d02 = first_diagonal(pos, q0, q1, q2, q3);
      // Chosen by masks, not a branch: which diagonal bends least is a coin toss on rough ground.
      const uint32_t pick = 0u - static_cast<uint32_t>(d02);
      ip[0] = q0, ip[1] = q1, ip[2] = (q2 & pick) | (q3 & ~pick), ip[3] = (q0 & pick) | (q1 & ~pick);
      ip[4] = q2, ip[5] = q3;
      ip += 6;
      // Off the edge's own axis the quad reaches one meshing cell down, which is the grid cell below
      // when that coordinate is even. Each entry keeps its cell and its place in that cell's list.
      const int c[3] = {x, y, z};
      const uint32_t top =
          static_cast<uint32_t>((x >> 1) + kGrid * ((y >> 1) - grid_y0 + layers_y * (z >> 1)));
      const uint32_t da = (c[kA] & 1) ? 0 : kStep[kA];
      const uint32_t db = (c[kB] & 1) ? 0 : kStep[kB];
      uint32_t cells4[4] = {top, top - da, top - db, top - da - db};
      const int n = 1 + (da != 0) + (db != 0) + ((da != 0) & (db != 0));
      if (n == 2 && da == 0) cells4[1] = cells4[2];
      for (int k = 0; k < n; ++k) {
        const uint32_t rank = per_cell[cells4[k]];
        per_cell[cells4[k]] = rank + 1;
        pp[k] = cells4[k] | (rank << 16);
        pq[k] = quads;
      }
      pp += n;
      pq += n;
      ++quads;
    }
  };
  // An edge whose ends differ in sign has vertices in the cell rows on both sides of it.
  const int edge_y0 = std::max(1, cell_y0_), edge_y1 = std::min(kChunkSize, cell_y1_ + 1);
  for (int z = 1; z <= kChunkSize; ++z)
    for (int y = edge_y0; y <= edge_y1; ++y) {
      const uint64_t m = masks_[y + S * z];
      if (const uint64_t e = (m ^ (m >> 1)) & kOwn) emit.operator()<0>(e, m, y, z, -C, -C - CC, -CC);
      if (const uint64_t e = (m ^ masks_[y + 1 + S * z]) & kOwn)
        emit.operator()<1>(e, m, y, z, -CC, -CC - 1, -1);
      if (const uint64_t e = (m ^ masks_[y + S * (z + 1)]) & kOwn)
        emit.operator()<2>(e, m, y, z, -1, -C - 1, -C);
    }
  quad_end_ = ip;
  pair_end_ = pp;
  return quads;
}

PackedLayout packed_layout(int material_type) {
  const WeightChannels wc = weight_channels(material_type);
  PackedLayout layout;
  for (int i = 0; i < wc.count; ++i) {
    if (wc.uv[i] < 0)
      layout.tangent_set = static_cast<int8_t>(i);
    else
      layout.channel_set[wc.uv[i]] = static_cast<int8_t>(i);
  }
  return layout;
}

ChunkMeshData ChunkMesher::assemble(glm::ivec3 chunk, glm::ivec3 base, float vs, int material_type,
                                    uint32_t quads) {
  (void)quads;
  constexpr int kGrid = C / kGridCellVoxels + 1;
  const size_t nv = vertex_count_;
  const size_t cells = fill_.size();
  ChunkMeshData out;
  out.chunk = chunk;
  glm::vec3 lo_bound, hi_bound;
  bounds(positions_.data(), nv, lo_bound, hi_bound);
  // The mesh and the grid share one copy of the positions and the triangles.
  SharedArray<glm::vec3> positions(
      std::vector<glm::vec3>(positions_.begin(), positions_.begin() + static_cast<std::ptrdiff_t>(nv)));
  SharedArray<uint32_t> indices(std::vector<uint32_t>(quad_scratch_.data(), quad_end_));

  auto grid = std::make_shared<TriangleGrid>();
  grid->positions = positions;
  grid->indices = indices;
  grid->cell_size = vs * kGridCellVoxels;
  grid->origin = glm::vec3(base + glm::ivec3(0, grid_y0_ * kGridCellVoxels, 0)) * vs;
  grid->dims = glm::ivec3(kGrid, grid_layers_, kGrid);
  grid->entry_triangles = 2;  // the cells list quads
  // Each cell's list starts after those of the cells before it; every entry already knows its place.
  auto& start = grid->cell_start;
  start.resize(cells + 1);
  start[0] = 0;
  for (size_t i = 0; i < cells; ++i) start[i + 1] = start[i] + fill_[i];
  grid->cell_triangles.resize(start[cells]);
  uint32_t* list = grid->cell_triangles.data();
  const size_t pairs = static_cast<size_t>(pair_end_ - pair_.data());
  for (size_t i = 0; i < pairs; ++i) {
    const uint32_t k = start[pair_[i] & 0xffff] + (pair_[i] >> 16);
    list[k] = pair_quad_[i];
  }
  grid->bounds_min = lo_bound;
  grid->bounds_max = hi_bound;

  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Chunk";
  mesh->share_vertices(std::move(positions));
  mesh->set_packed(std::move(packed_), packed_layout(material_type));
  mesh->share_triangles(std::move(indices), 0);
  out.mesh = std::move(mesh);
  out.grid = std::move(grid);
  return out;
}

}  // namespace dd
