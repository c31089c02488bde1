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
    const auto& src = wc.uv[i] < 0 ? mesh.tangents() : mesh.uvs(wc.uv[i]);
    glm::vec4 q = v < src.size() ? src[v] : glm::vec4(0.0f);
    for (int j = 0; j < 4; ++j) out.push_back(q[j]);
  }
  return out;
}

namespace {
constexpr int S = PaddedSamples::kSide;  // 34 samples per axis
constexpr int C = S - 1;                 // 33 cells per axis (chunk-local -1..31)
constexpr uint64_t kCellBits = (uint64_t{1} << C) - 1;

inline uint64_t sign_bits(const int8_t* r) {
#if defined(__SSE2__)
  uint64_t a = static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r))));
  uint64_t b =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 16))));
  uint64_t m = a | (b << 16);
  m |= static_cast<uint64_t>(r[32] < 0) << 32;
  m |= static_cast<uint64_t>(r[33] < 0) << 33;
  return m;
#else
  uint64_t m = 0;
  for (int x = 0; x < S; ++x) m |= static_cast<uint64_t>(r[x] < 0) << x;
  return m;
#endif
}

// For each of the 256 sign patterns of a cell's corners, the edges whose ends differ in sign.
struct CrossingTable {
  uint8_t count[256];
  uint8_t edges[256][12];
  CrossingTable() {
    static constexpr int kE[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int m = 0; m < 256; ++m) {
      count[m] = 0;
      for (int e = 0; e < 12; ++e)
        if (((m >> kE[e][0]) & 1) != ((m >> kE[e][1]) & 1)) edges[m][count[m]++] = static_cast<uint8_t>(e);
    }
  }
};
const CrossingTable kCrossings;

inline float score(glm::vec3 n1, glm::vec3 n2) {
  return glm::dot(n1, n2) / std::sqrt(glm::dot(n1, n1) * glm::dot(n2, n2) + 1e-30f);
}
}  // namespace

ChunkMeshData ChunkMesher::mesh(const PaddedSamples& s, glm::ivec3 chunk, float vs, int material_type) {
  ChunkMeshData out;
  out.chunk = chunk;
  uint64_t masks[S * S];
  uint64_t any_ground = 0, all_ground = ~uint64_t{0};
  constexpr uint64_t kRowBits = (uint64_t{1} << S) - 1;
  for (int r = 0; r < S * S; ++r) {
    uint64_t m = sign_bits(&s.distance[static_cast<size_t>(r) * S]);
    masks[r] = m;
    any_ground |= m;
    all_ground &= m;
  }
  if (any_ground == 0 || (all_ground & kRowBits) == kRowBits) return out;

  positions_.clear();
  normals_.clear();
  for (auto& w : weights_) w.clear();
  indices_.clear();
  pair_cell_.clear();
  pair_tri_.clear();
  for (auto& sl : slice_) sl.resize(C * C);

  const int layers = material_type == 1 ? 8 : kMaxTextures;
  const glm::ivec3 base = chunk * kChunkSize - 1;  // global voxel of padded sample 0
  const glm::ivec3 gdims(C / kGridCellVoxels + 1);
  auto cell_number = [&](int x, int y, int z) {
    return static_cast<uint32_t>(x + gdims.x * (y + gdims.y * z));
  };
  static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  static constexpr float kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                          {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};

  auto emit_quad = [&](int axis, int x, int y, int z, bool ground_first) {
    // The four cells around the edge, wound so the front faces the air.
    int32_t* cur = slice_[z & 1].data();
    int32_t* prev = slice_[(z + 1) & 1].data();
    uint32_t q[4];
    if (axis == 0) {
      q[0] = cur[y * C + x], q[1] = cur[(y - 1) * C + x], q[2] = prev[(y - 1) * C + x],
      q[3] = prev[y * C + x];
    } else if (axis == 1) {
      q[0] = cur[y * C + x], q[1] = prev[y * C + x], q[2] = prev[y * C + x - 1], q[3] = cur[y * C + x - 1];
    } else {
      q[0] = cur[y * C + x], q[1] = cur[y * C + x - 1], q[2] = cur[(y - 1) * C + x - 1],
      q[3] = cur[(y - 1) * C + x];
    }
    if (!ground_first) std::swap(q[1], q[3]);
    const glm::vec3 &p0 = positions_[q[0]], &p1 = positions_[q[1]], &p2 = positions_[q[2]],
                    &p3 = positions_[q[3]];
    // Of the two diagonals take the one whose triangles bend least, so rims never fold over.
    float sa = score(glm::cross(p1 - p0, p2 - p0), glm::cross(p2 - p0, p3 - p0));
    float sb = score(glm::cross(p1 - p0, p3 - p0), glm::cross(p2 - p1, p3 - p1));
    uint32_t t0 = static_cast<uint32_t>(indices_.size() / 3);
    if (sa >= sb) {
      indices_.insert(indices_.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    } else {
      indices_.insert(indices_.end(), {q[0], q[1], q[3], q[1], q[2], q[3]});
    }
    // Grid cells the quad's 2x2 block of meshing cells touches.
    int lo[3] = {x, y, z}, hi[3] = {x, y, z};
    for (int k = 0; k < 3; ++k)
      if (k != axis) lo[k] -= 1;
    for (int cz = lo[2] / kGridCellVoxels; cz <= hi[2] / kGridCellVoxels; ++cz)
      for (int cy = lo[1] / kGridCellVoxels; cy <= hi[1] / kGridCellVoxels; ++cy)
        for (int cx = lo[0] / kGridCellVoxels; cx <= hi[0] / kGridCellVoxels; ++cx) {
          uint32_t cn = cell_number(cx, cy, cz);
          pair_cell_.push_back(cn), pair_tri_.push_back(t0);
          pair_cell_.push_back(cn), pair_tri_.push_back(t0 + 1);
        }
  };

  for (int z = 0; z < C; ++z) {
    int32_t* cur = slice_[z & 1].data();
    for (int y = 0; y < C; ++y) {
      uint64_t m00 = masks[y + S * z], m10 = masks[y + 1 + S * z], m01 = masks[y + S * (z + 1)],
               m11 = masks[y + 1 + S * (z + 1)];
      uint64_t any = m00 | m10 | m01 | m11, all = m00 & m10 & m01 & m11;
      uint64_t change = ((any | (any >> 1)) & ~(all & (all >> 1))) & kCellBits;
      while (change) {
        int x = __builtin_ctzll(change);
        change &= change - 1;
        float v[8];
        const int i0 = PaddedSamples::index(x, y, z);
        static constexpr int kOff[8] = {0, 1, S, S + 1, S * S, S * S + 1, S * S + S, S * S + S + 1};
        int pattern = 0;
        for (int i = 0; i < 8; ++i) {
          int8_t q = s.distance[static_cast<size_t>(i0 + kOff[i])];
          v[i] = q;
          pattern |= (q < 0 ? 1 : 0) << i;
        }
        glm::vec3 acc(0.0f);
        const int n = kCrossings.count[pattern];
        for (int k = 0; k < n; ++k) {
          const auto& e = kEdges[kCrossings.edges[pattern][k]];
          float a = v[e[0]], b = v[e[1]];
          float t = a / (a - b);
          const float* ca = kCorner[e[0]];
          const float* cb = kCorner[e[1]];
          acc += glm::vec3(ca[0] + (cb[0] - ca[0]) * t, ca[1] + (cb[1] - ca[1]) * t,
                           ca[2] + (cb[2] - ca[2]) * t);
        }
        acc /= static_cast<float>(n);
        glm::vec3 pos = (glm::vec3(base + glm::ivec3(x, y, z)) + acc) * vs;
        glm::vec3 g((v[1] - v[0]) + (v[3] - v[2]) + (v[5] - v[4]) + (v[7] - v[6]),
                    (v[2] - v[0]) + (v[3] - v[1]) + (v[6] - v[4]) + (v[7] - v[5]),
                    (v[4] - v[0]) + (v[5] - v[1]) + (v[6] - v[2]) + (v[7] - v[3]));
        float gl = glm::dot(g, g);
        glm::vec3 nrm = gl > 0 ? g / std::sqrt(gl) : glm::vec3(0, 1, 0);
        float w[kMaxTextures] = {};
        const int solid = __builtin_popcount(static_cast<unsigned>(pattern));
        for (int bits = pattern; bits; bits &= bits - 1) {
          int i = __builtin_ctz(static_cast<unsigned>(bits));
          w[std::min<int>(s.texture[static_cast<size_t>(i0 + kOff[i])], layers - 1)] += 1.0f;
        }
        float inv = 1.0f / static_cast<float>(solid);
        cur[y * C + x] = static_cast<int32_t>(positions_.size());
        positions_.push_back(pos);
        normals_.push_back(nrm);
        for (int k = 0; k < 4; ++k)
          weights_[k].emplace_back(w[4 * k] * inv, w[4 * k + 1] * inv, w[4 * k + 2] * inv,
                                   w[4 * k + 3] * inv);
        // Edges leaving this cell's first corner belong to this chunk when that corner is one of its
        // own voxels (padded 1..32); the three other cells of each edge are already numbered.
        if (x >= 1 && y >= 1 && z >= 1 && x <= kChunkSize && y <= kChunkSize && z <= kChunkSize) {
          bool g0 = pattern & 1;
          if (g0 != ((pattern >> 1) & 1)) emit_quad(0, x, y, z, g0);
          if (g0 != ((pattern >> 2) & 1)) emit_quad(1, x, y, z, g0);
          if (g0 != ((pattern >> 4) & 1)) emit_quad(2, x, y, z, g0);
        }
      }
    }
  }
  if (indices_.empty()) return out;

  auto grid = std::make_shared<TriangleGrid>();
  grid->positions = positions_;
  grid->indices = indices_;
  grid->cell_size = vs * kGridCellVoxels;
  grid->origin = glm::vec3(base) * vs;
  grid->dims = gdims;
  size_t ncells = static_cast<size_t>(gdims.x) * gdims.y * gdims.z;
  grid->cell_start.assign(ncells + 1, 0);
  for (uint32_t c : pair_cell_) ++grid->cell_start[c + 1];
  for (size_t i = 1; i <= ncells; ++i) grid->cell_start[i] += grid->cell_start[i - 1];
  grid->cell_triangles.resize(pair_tri_.size());
  {
    std::vector<uint32_t> fill(grid->cell_start.begin(), grid->cell_start.end() - 1);
    for (size_t i = 0; i < pair_cell_.size(); ++i) grid->cell_triangles[fill[pair_cell_[i]]++] = pair_tri_[i];
  }
  grid->bounds_min = grid->bounds_max = positions_[0];
  for (auto& p : positions_) {
    grid->bounds_min = glm::min(grid->bounds_min, p);
    grid->bounds_max = glm::max(grid->bounds_max, p);
  }

  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Chunk";
  std::vector<glm::vec2> uv0(positions_.size());
  for (size_t i = 0; i < positions_.size(); ++i) uv0[i] = glm::vec2(positions_[i].x, positions_[i].z) * 0.5f;
  WeightChannels wc = weight_channels(material_type);
  std::vector<glm::vec4> tangents;
  if (wc.uv[3] < 0 && wc.count == 4) {
    tangents = weights_[3];
  } else {
    tangents.resize(normals_.size());
    for (size_t i = 0; i < normals_.size(); ++i) {
      glm::vec3 t = glm::vec3(1, 0, 0) - normals_[i] * normals_[i].x;
      float l = glm::dot(t, t);
      t = l > 1e-8f ? t / std::sqrt(l) : glm::vec3(0, 0, 1);
      tangents[i] = glm::vec4(t, 1.0f);
    }
  }
  mesh->set_uvs(0, uv0);
  for (int i = 0; i < wc.count; ++i)
    if (wc.uv[i] >= 0) mesh->set_uvs(wc.uv[i], weights_[i]);
  mesh->set_vertices(positions_);
  mesh->set_normals(normals_);
  mesh->set_tangents(std::move(tangents));
  mesh->set_triangles(indices_, 0);
  out.mesh = std::move(mesh);
  out.grid = std::move(grid);
  return out;
}

}  // namespace dd
