#include "platform/terrain/terrain_brush.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace dd {

std::string modification_problem(const Modification& m) {
  if (!std::isfinite(m.point.x) || !std::isfinite(m.point.y) || !std::isfinite(m.point.z))
    return "a position that is not a finite number";
  if (!std::isfinite(m.size) || m.size < 0) return "a size that is negative or not a finite number";
  if (!std::isfinite(m.opacity) || m.opacity < 0) return "an opacity that is negative or not a finite number";
  if (m.brush == BrushType::Stalagmite && (!std::isfinite(m.stalagmite_height) || m.stalagmite_height < 0))
    return "a stalagmite height that is negative or not a finite number";
  return {};
}

namespace {

// Signed distance of the brush (metres, negative inside) at offset q from the modification point.
struct BrushShape {
  BrushType type;
  float size, height;
  bool down;
  float cone_cos;
  template <BrushType kBrush>
  float at(glm::vec3 q) const {
    if constexpr (kBrush == BrushType::Cube) {
      glm::vec3 a = glm::abs(q);
      return std::max(a.x, std::max(a.y, a.z)) - size;
    } else if constexpr (kBrush == BrushType::Stalagmite) {
      float y = down ? -q.y : q.y;
      float radial = std::sqrt(q.x * q.x + q.z * q.z);
      float side = height > 0 ? (radial - size * (1.0f - y / height)) * cone_cos : radial - size;
      return std::max(std::max(-y, y - height), side);
    } else {
      return glm::length(q) - size;
    }
  }
  void bounds(glm::vec3& lo, glm::vec3& hi) const {
    if (type == BrushType::Stalagmite) {
      lo = glm::vec3(-size, down ? -height : 0.0f, -size);
      hi = glm::vec3(size, down ? 0.0f : height, size);
    } else {
      lo = glm::vec3(-size), hi = glm::vec3(size);
    }
  }
};

// max(a, b) rounded over a width k (k <= 0: plain max). `k_div` is k, or 1 when k <= 0 (then the
// rounding term is 0): the same arithmetic either way, without a branch in the voxel loops.
inline float smooth_max(float a, float b, float k, float k_div) {
  float h = std::max(k - std::abs(a - b), 0.0f) / k_div;
  return std::max(a, b) + h * h * k * 0.25f;
}

// What an edit needs per voxel, fixed for the whole edit.
struct EditParams {
  BrushShape shape;
  glm::vec3 point;
  float vs, rim, rim_div, paint_reach;
  uint8_t texture;
};

// Where one chunk's voxels changed (chunk-local boxes; hi.x < 0: none). `meshed` holds the changes a
// mesh can see: a sign that flipped, or a value (or a ground voxel's texture) near the surface; `sign`
// only the flips, which the occlusion term reads further out. Other changes still go to the store.
struct ChangeBoxes {
  bool any = false;
  glm::ivec3 meshed_lo{kChunkSize}, meshed_hi{-1};
  glm::ivec3 sign_lo{kChunkSize}, sign_hi{-1};
};

// The voxels of one chunk inside [l0, l1] (chunk-local), a row of x at a time: the new values are
// worked out for the whole row first (a loop the compiler can vectorise; brush and action are fixed
// per instantiation), then compared with the old ones. A uniform chunk becomes mixed only when a
// voxel really changes.
template <BrushType kBrush, ActionType kAction>
void edit_chunk(VoxelChunk& ch, glm::ivec3 c, glm::ivec3 l0, glm::ivec3 l1, const EditParams& e,
                ChangeBoxes& out) {
  // Voxels at the distance limit cannot change: a dig leaves saturated air as it is (its distance
  // only grows, and is already at the top) and an add leaves saturated ground. Such chunks and rows
  // are passed over.
  constexpr int8_t kUnchanged = kAction == ActionType::Dig   ? kAirDistance
                                : kAction == ActionType::Add ? kGroundDistance
                                                             : 0;
  constexpr bool kSkips = kAction != ActionType::Paint;
  if (kSkips && ch.uniform() && ch.uniform_distance() == kUnchanged) return;
  int8_t uniform_d[kChunkSize];
  uint8_t uniform_t[kChunkSize];
  std::memset(uniform_d, ch.uniform_distance(), kChunkSize);
  std::memset(uniform_t, ch.uniform_texture(), kChunkSize);
  int8_t nd[kChunkSize];
  uint8_t nt[kChunkSize];
  // Locals, so the byte stores below cannot alias them.
  const BrushShape shape = e.shape;
  const glm::vec3 point = e.point;
  const float vs = e.vs, rim = e.rim, rim_div = e.rim_div, paint_reach = e.paint_reach;
  const uint8_t texture = e.texture;
  const float to_metres = vs / kDistanceSteps;
  const glm::ivec3 g0 = c * kChunkSize;
  for (int z = l0.z; z <= l1.z; ++z)
    for (int y = l0.y; y <= l1.y; ++y) {
      const int row = voxel_index(0, y, z);
      const int8_t* sd = ch.uniform() ? uniform_d : ch.distances() + row;
      if (kSkips && !ch.uniform()) {
        bool all = true;
        for (int x = l0.x; x <= l1.x; ++x) all &= sd[x] == kUnchanged;
        if (all) continue;
      }
      // A dig changes distances only; textures are read (and written) by the other actions.
      constexpr bool kTextures = kAction != ActionType::Dig;
      uint8_t row_t[kChunkSize];
      if (kTextures && !ch.uniform()) ch.texture_row(row + l0.x, l1.x - l0.x + 1, row_t + l0.x);
      const uint8_t* st = ch.uniform() ? uniform_t : row_t;
      const float py = static_cast<float>(g0.y + y) * vs - point.y;
      const float pz = static_cast<float>(g0.z + z) * vs - point.z;
      float brush[kChunkSize];
      for (int x = l0.x; x <= l1.x; ++x)
        brush[x] = shape.at<kBrush>(glm::vec3(static_cast<float>(g0.x + x) * vs - point.x, py, pz));
      for (int x = l0.x; x <= l1.x; ++x) {
        const float b = brush[x];
        const int8_t d0 = sd[x];
        const float dm = static_cast<float>(d0) * to_metres;
        if constexpr (kAction == ActionType::Dig) {
          nd[x] = quantise_distance(smooth_max(dm, -b, rim, rim_div) / vs);
        } else if constexpr (kAction == ActionType::Add) {
          const int8_t d1 = quantise_distance(-smooth_max(-dm, -b, rim, rim_div) / vs);
          nd[x] = d1;
          nt[x] = ((d0 >= 0) & (d1 < 0)) ? texture : st[x];
        } else {
          nd[x] = d0;
          nt[x] = ((d0 < 0) & (b <= paint_reach)) ? texture : st[x];
        }
      }
      int first = -1, last = -1, seen_first = -1, seen_last = -1, flip_first = -1, flip_last = -1;
      for (int x = l0.x; x <= l1.x; ++x) {
        const bool distance = nd[x] != sd[x];
        const bool texture = kTextures && nt[x] != st[x];
        if (!distance && !texture) continue;
        if (first < 0) first = x;
        last = x;
        const bool flip = (nd[x] < 0) != (sd[x] < 0);
        const bool near = std::min(std::abs(int{nd[x]}), std::abs(int{sd[x]})) < kSurfaceReadSteps;
        if (flip || (near && (distance || nd[x] < 0))) {
          if (seen_first < 0) seen_first = x;
          seen_last = x;
        }
        if (flip) {
          if (flip_first < 0) flip_first = x;
          flip_last = x;
        }
      }
      if (first < 0) continue;
      ch.make_dense();
      std::memcpy(ch.distances() + row + first, nd + first, static_cast<size_t>(last - first + 1));
      if (kTextures) ch.set_texture_row(row + first, last - first + 1, nt + first);
      out.any = true;
      if (seen_first >= 0) {
        out.meshed_lo = glm::min(out.meshed_lo, glm::ivec3(seen_first, y, z));
        out.meshed_hi = glm::max(out.meshed_hi, glm::ivec3(seen_last, y, z));
      }
      if (flip_first >= 0) {
        out.sign_lo = glm::min(out.sign_lo, glm::ivec3(flip_first, y, z));
        out.sign_hi = glm::max(out.sign_hi, glm::ivec3(flip_last, y, z));
      }
    }
}

// Adds to `out` the chunks (numbers) around `c` whose mesh reads a voxel of `c` inside [lo, hi]
// (chunk-local; hi.x < 0: none). Per axis, the neighbour on the low side reads `c`'s voxels
// 0..reach_lo and the one on the high side 31 - reach_hi..31.
void add_readers(const VoxelVolume& vol, glm::ivec3 c, glm::ivec3 lo, glm::ivec3 hi, glm::ivec3 reach_lo,
                 glm::ivec3 reach_hi, std::set<int>& out) {
  if (hi.x < 0) return;
  int from[3], to[3];
  for (int k = 0; k < 3; ++k) {
    from[k] = lo[k] <= reach_lo[k] ? -1 : 0;
    to[k] = hi[k] >= kChunkSize - 1 - reach_hi[k] ? 1 : 0;
  }
  for (int dz = from[2]; dz <= to[2]; ++dz)
    for (int dy = from[1]; dy <= to[1]; ++dy)
      for (int dx = from[0]; dx <= to[0]; ++dx) {
        glm::ivec3 n = c + glm::ivec3(dx, dy, dz);
        if (vol.contains_chunk(n)) out.insert(vol.chunk_number(n));
      }
}

template <BrushType kBrush>
void edit_chunk_for(ActionType a, VoxelChunk& ch, glm::ivec3 c, glm::ivec3 l0, glm::ivec3 l1,
                    const EditParams& e, ChangeBoxes& out) {
  switch (a) {
    case ActionType::Dig:
      return edit_chunk<kBrush, ActionType::Dig>(ch, c, l0, l1, e, out);
    case ActionType::Add:
      return edit_chunk<kBrush, ActionType::Add>(ch, c, l0, l1, e, out);
    case ActionType::Paint:
    default:
      return edit_chunk<kBrush, ActionType::Paint>(ch, c, l0, l1, e, out);
  }
}

}  // namespace

EditResult apply_modification(VoxelVolume& vol, const Modification& m) {
  EditResult res;
  if (!modification_problem(m).empty() || m.opacity <= 0) return res;
  const float vs = vol.voxel_size();
  BrushShape shape{
      m.brush, m.size, m.stalagmite_height, m.stalagmite_upside_down,
      m.stalagmite_height > 0
          ? m.stalagmite_height / std::sqrt(m.stalagmite_height * m.stalagmite_height + m.size * m.size)
          : 1.0f};
  const float hardness = std::min(m.opacity, 1.0f);
  const float rim = m.action == ActionType::Paint ? 0.0f : (1.0f - hardness) * m.size * 0.5f;
  const int texture = std::clamp(m.texture_index, 0, kMaxTextures - 1);
  glm::vec3 blo, bhi;
  shape.bounds(blo, bhi);
  // The voxel box the brush (and its rim, and one voxel for the distance ramp) can reach, clipped to
  // the volume in floating point first so huge sizes stay in range.
  const glm::vec3 vmaxf = glm::vec3(vol.voxel_counts() - 1);
  glm::vec3 flo = glm::clamp(glm::floor((m.point + blo - rim) / vs) - 1.0f, glm::vec3(0.0f), vmaxf + 1.0f);
  glm::vec3 fhi = glm::clamp(glm::ceil((m.point + bhi + rim) / vs) + 1.0f, glm::vec3(-1.0f), vmaxf);
  glm::ivec3 lo(flo), hi(fhi);
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return res;

  EditParams e{shape,
               m.point,
               vs,
               rim,
               rim > 0 ? rim : 1.0f,
               m.opacity_is_target ? (m.opacity >= 0.5f ? 0.0f : -1.0f) : -(1.0f - hardness) * m.size,
               static_cast<uint8_t>(texture)};
  std::set<int> remesh;
  const glm::ivec3 clo = lo / kChunkSize, chi = hi / kChunkSize;
  for (int cz = clo.z; cz <= chi.z; ++cz)
    for (int cy = clo.y; cy <= chi.y; ++cy)
      for (int cx = clo.x; cx <= chi.x; ++cx) {
        glm::ivec3 c(cx, cy, cz);
        VoxelChunk& ch = vol.chunk(c);
        glm::ivec3 l0 = glm::max(lo - c * kChunkSize, glm::ivec3(0));
        glm::ivec3 l1 = glm::min(hi - c * kChunkSize, glm::ivec3(kChunkSize - 1));
        ChangeBoxes boxes;
        switch (m.brush) {
          case BrushType::Cube:
            edit_chunk_for<BrushType::Cube>(m.action, ch, c, l0, l1, e, boxes);
            break;
          case BrushType::Stalagmite:
            edit_chunk_for<BrushType::Stalagmite>(m.action, ch, c, l0, l1, e, boxes);
            break;
          case BrushType::Sphere:
          default:
            edit_chunk_for<BrushType::Sphere>(m.action, ch, c, l0, l1, e, boxes);
            break;
        }
        if (!boxes.any) continue;
        if (l0 == glm::ivec3(0) && l1 == glm::ivec3(kChunkSize - 1)) ch.try_compact();
        vol.set_modified(c, true);
        res.changed.push_back(c);
        // The chunks whose meshes read a changed voxel: this one and the neighbours whose padded
        // samples hold it (one border voxel deep) or, for a flipped sign, whose occlusion reaches it
        // (its rays look up and sideways: the chunk below and those beside read further into this one).
        add_readers(vol, c, boxes.meshed_lo, boxes.meshed_hi, glm::ivec3(0), glm::ivec3(0), remesh);
        add_readers(vol, c, boxes.sign_lo, boxes.sign_hi, glm::ivec3(kAoMargin),
                    glm::ivec3(kAoMargin, 0, kAoMargin), remesh);
      }
  for (int n : remesh) res.remesh.push_back(vol.chunk_coord(n));
  return res;
}

}  // namespace dd
