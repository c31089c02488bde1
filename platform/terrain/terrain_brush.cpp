#include "platform/terrain/terrain_brush.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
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

// The same changes voxel by voxel: per row (y + 32 z) the bits (x) of the voxels a mesh can see and
// of the flipped ones. Only chunks with such a change get one; the neighbours' meshes are tested
// against it voxel by voxel.
struct ChangeRows {
  uint32_t seen[kChunkSize * kChunkSize];
  uint32_t flip[kChunkSize * kChunkSize];
};

// The voxels of one chunk inside [l0, l1] (chunk-local), a row of x at a time: the new values are
// worked out for the whole row first (a loop the compiler can vectorise; brush and action are fixed
// per instantiation), then compared with the old ones. A uniform chunk becomes mixed only when a
// voxel really changes.
template <BrushType kBrush, ActionType kAction>
void edit_chunk(VoxelChunk& ch, glm::ivec3 c, glm::ivec3 l0, glm::ivec3 l1, const EditParams& e,
                ChangeBoxes& out, std::unique_ptr<ChangeRows>& rows) {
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
      uint32_t seen_bits = 0, flip_bits = 0;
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
          seen_bits |= uint32_t{1} << x;
        }
        if (flip) {
          if (flip_first < 0) flip_first = x;
          flip_last = x;
          flip_bits |= uint32_t{1} << x;
        }
      }
      if (first < 0) continue;
      ch.make_dense();
      std::memcpy(ch.distances() + row + first, nd + first, static_cast<size_t>(last - first + 1));
      if (kTextures) ch.set_texture_row(row + first, last - first + 1, nt + first);
      out.any = true;
      if (seen_bits) {
        if (!rows) rows = std::make_unique<ChangeRows>();  // zeroed
        rows->seen[y + kChunkSize * z] = seen_bits;
        rows->flip[y + kChunkSize * z] = flip_bits;
      }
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

// A chunk the edit changed, for working out whose meshes read the change.
struct ChangedChunk {
  glm::ivec3 c;
  ChangeBoxes boxes;
  std::unique_ptr<ChangeRows> rows;
};

// Whether voxel `v` (global) is a corner of one of chunk `n`'s cells (-1..31 per axis) whose corners
// differ in sign: that mesh reads its distance and texture. Every voxel of [v - 1, v + 1] within the
// chunk's samples shares such a cell with `v`.
bool corner_of_surface_cell(const VoxelVolume& vol, glm::ivec3 n, glm::ivec3 v) {
  const glm::ivec3 lo = glm::max(v - 1, n * kChunkSize - 1);
  const glm::ivec3 hi = glm::min(v + 1, n * kChunkSize + kChunkSize);
  const bool ground = vol.distance_at(v) < 0;
  for (int z = lo.z; z <= hi.z; ++z)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int x = lo.x; x <= hi.x; ++x)
        if ((vol.distance_at({x, y, z}) < 0) != ground) return true;
  return false;
}

// Whether one of chunk `n`'s occlusion rays crosses voxel `v` (global): they start at the air corners
// of its surface cells and go up, and up at 45 degrees towards -x, +x, -z and +z, kAoMargin voxels.
bool occlusion_ray_crosses(const VoxelVolume& vol, glm::ivec3 n, glm::ivec3 v) {
  static constexpr glm::ivec3 kDirs[5] = {{0, 1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 1, 1}, {0, 1, -1}};
  const glm::ivec3 lo = n * kChunkSize - 1, hi = n * kChunkSize + kChunkSize;
  for (const glm::ivec3 d : kDirs)
    for (int k = 1; k <= kAoMargin; ++k) {
      const glm::ivec3 q = v - k * d;
      if (glm::any(glm::lessThan(q, lo)) || glm::any(glm::greaterThan(q, hi))) continue;
      if (vol.distance_at(q) >= 0 && corner_of_surface_cell(vol, n, q)) return true;
    }
  return false;
}

// Whether the mesh of chunk `n` (`ch` itself or a neighbour), none of whose samples flipped sign,
// reads a change of `ch`: a changed voxel among its samples at a corner of one of its surface cells,
// or a flip that one of its occlusion rays crosses. Its cells are then the same before and after the
// edit, so this is exact.
bool neighbour_reads(const VoxelVolume& vol, const ChangedChunk& ch, glm::ivec3 n) {
  if (!ch.rows) return false;
  const glm::ivec3 g0 = ch.c * kChunkSize;
  const glm::ivec3 nlo = n * kChunkSize - 1 - g0, nhi = nlo + (kChunkSize + 1);  // its samples, local
  // Calls `hit` for every set bit of `rows` inside [lo, hi] (chunk-local, clipped to the chunk).
  auto any_bit = [&](const uint32_t* rows, glm::ivec3 lo, glm::ivec3 hi, auto hit) {
    lo = glm::max(lo, glm::ivec3(0)), hi = glm::min(hi, glm::ivec3(kChunkSize - 1));
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
    const uint32_t xs = static_cast<uint32_t>((uint64_t{1} << (hi.x + 1)) - (uint64_t{1} << lo.x));
    for (int z = lo.z; z <= hi.z; ++z)
      for (int y = lo.y; y <= hi.y; ++y)
        for (uint32_t b = rows[y + kChunkSize * z] & xs; b; b &= b - 1)
          if (hit(g0 + glm::ivec3(__builtin_ctz(b), y, z))) return true;
    return false;
  };
  if (any_bit(ch.rows->seen, nlo, nhi, [&](glm::ivec3 v) { return corner_of_surface_cell(vol, n, v); }))
    return true;
  const glm::ivec3 reach(kAoMargin);
  return any_bit(ch.rows->flip, glm::ivec3(nlo.x - kAoMargin, nlo.y + 1, nlo.z - kAoMargin), nhi + reach,
                 [&](glm::ivec3 v) { return occlusion_ray_crosses(vol, n, v); });
}

template <BrushType kBrush>
void edit_chunk_for(ActionType a, VoxelChunk& ch, glm::ivec3 c, glm::ivec3 l0, glm::ivec3 l1,
                    const EditParams& e, ChangeBoxes& out, std::unique_ptr<ChangeRows>& rows) {
  switch (a) {
    case ActionType::Dig:
      return edit_chunk<kBrush, ActionType::Dig>(ch, c, l0, l1, e, out, rows);
    case ActionType::Add:
      return edit_chunk<kBrush, ActionType::Add>(ch, c, l0, l1, e, out, rows);
    case ActionType::Paint:
    default:
      return edit_chunk<kBrush, ActionType::Paint>(ch, c, l0, l1, e, out, rows);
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
  std::vector<ChangedChunk> changed;
  const glm::ivec3 clo = lo / kChunkSize, chi = hi / kChunkSize;
  for (int cz = clo.z; cz <= chi.z; ++cz)
    for (int cy = clo.y; cy <= chi.y; ++cy)
      for (int cx = clo.x; cx <= chi.x; ++cx) {
        glm::ivec3 c(cx, cy, cz);
        VoxelChunk& ch = vol.chunk(c);
        glm::ivec3 l0 = glm::max(lo - c * kChunkSize, glm::ivec3(0));
        glm::ivec3 l1 = glm::min(hi - c * kChunkSize, glm::ivec3(kChunkSize - 1));
        ChangeBoxes boxes;
        std::unique_ptr<ChangeRows> rows;
        switch (m.brush) {
          case BrushType::Cube:
            edit_chunk_for<BrushType::Cube>(m.action, ch, c, l0, l1, e, boxes, rows);
            break;
          case BrushType::Stalagmite:
            edit_chunk_for<BrushType::Stalagmite>(m.action, ch, c, l0, l1, e, boxes, rows);
            break;
          case BrushType::Sphere:
          default:
            edit_chunk_for<BrushType::Sphere>(m.action, ch, c, l0, l1, e, boxes, rows);
            break;
        }
        if (!boxes.any) continue;
        if (l0 == glm::ivec3(0) && l1 == glm::ivec3(kChunkSize - 1)) ch.try_compact();
        vol.set_modified(c, true);
        res.changed.push_back(c);
        changed.push_back({c, boxes, std::move(rows)});
      }
  // The chunks whose meshes read a changed voxel. First those whose samples (their own voxels and
  // one border voxel deep of the neighbours') hold a flipped sign: their cells change.
  std::set<int> remesh;
  const glm::ivec3 vmax = vol.voxel_counts() - 1;
  for (const ChangedChunk& ch : changed) {
    add_readers(vol, ch.c, ch.boxes.sign_lo, ch.boxes.sign_hi, glm::ivec3(0), glm::ivec3(0), remesh);
    // Past the volume's sides the rays read the boundary voxels again, off their own lines: flips
    // there count for every neighbour the occlusion reaches.
    const glm::ivec3 g0 = ch.c * kChunkSize;
    if (ch.boxes.sign_hi.x >= 0 && (glm::any(glm::equal(g0 + ch.boxes.sign_lo, glm::ivec3(0))) ||
                                    glm::any(glm::equal(g0 + ch.boxes.sign_hi, vmax))))
      add_readers(vol, ch.c, ch.boxes.sign_lo, ch.boxes.sign_hi, glm::ivec3(kAoMargin),
                  glm::ivec3(kAoMargin, 0, kAoMargin), remesh);
  }
  // Then the others that might see a change (the chunk itself and the neighbours whose samples hold
  // a changed voxel, and those whose occlusion rays may reach a flip: the chunk below and those beside
  // read further into this one), each tested voxel by voxel.
  for (const ChangedChunk& ch : changed) {
    std::set<int> maybe;
    add_readers(vol, ch.c, ch.boxes.meshed_lo, ch.boxes.meshed_hi, glm::ivec3(0), glm::ivec3(0), maybe);
    add_readers(vol, ch.c, ch.boxes.sign_lo, ch.boxes.sign_hi, glm::ivec3(kAoMargin),
                glm::ivec3(kAoMargin, 0, kAoMargin), maybe);
    for (int n : maybe)
      if (!remesh.count(n) && neighbour_reads(vol, ch, vol.chunk_coord(n))) remesh.insert(n);
  }
  for (int n : remesh) res.remesh.push_back(vol.chunk_coord(n));
  return res;
}

}  // namespace dd
