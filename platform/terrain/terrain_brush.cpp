#include "platform/terrain/terrain_brush.hpp"

#include <algorithm>
#include <cmath>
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
  float operator()(glm::vec3 q) const {
    switch (type) {
      case BrushType::Cube: {
        glm::vec3 a = glm::abs(q);
        return std::max(a.x, std::max(a.y, a.z)) - size;
      }
      case BrushType::Stalagmite: {
        float y = down ? -q.y : q.y;
        float radial = std::sqrt(q.x * q.x + q.z * q.z);
        float side = height > 0 ? (radial - size * (1.0f - y / height)) * cone_cos : radial - size;
        return std::max(std::max(-y, y - height), side);
      }
      case BrushType::Sphere:
      default:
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

inline float smooth_max(float a, float b, float k) {
  if (k <= 0) return std::max(a, b);
  float h = std::max(k - std::abs(a - b), 0.0f) / k;
  return std::max(a, b) + h * h * k * 0.25f;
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

  const float paint_reach =
      m.opacity_is_target ? (m.opacity >= 0.5f ? 0.0f : -1.0f) : -(1.0f - hardness) * m.size;
  std::set<int> remesh;
  const glm::ivec3 clo = lo / kChunkSize, chi = hi / kChunkSize;
  for (int cz = clo.z; cz <= chi.z; ++cz)
    for (int cy = clo.y; cy <= chi.y; ++cy)
      for (int cx = clo.x; cx <= chi.x; ++cx) {
        glm::ivec3 c(cx, cy, cz);
        VoxelChunk& ch = vol.chunk(c);
        glm::ivec3 l0 = glm::max(lo - c * kChunkSize, glm::ivec3(0));
        glm::ivec3 l1 = glm::min(hi - c * kChunkSize, glm::ivec3(kChunkSize - 1));
        glm::ivec3 chmin(kChunkSize), chmax(-1);
        bool dense = !ch.uniform();
        for (int z = l0.z; z <= l1.z; ++z)
          for (int y = l0.y; y <= l1.y; ++y)
            for (int x = l0.x; x <= l1.x; ++x) {
              int i = voxel_index(x, y, z);
              int8_t d0 = ch.distance(i);
              uint8_t t0 = ch.texture(i);
              glm::vec3 p = glm::vec3(c * kChunkSize + glm::ivec3(x, y, z)) * vs;
              float b = shape(p - m.point);
              int8_t d1 = d0;
              uint8_t t1 = t0;
              float dm = distance_voxels(d0) * vs;
              switch (m.action) {
                case ActionType::Dig:
                  d1 = quantise_distance(smooth_max(dm, -b, rim) / vs);
                  break;
                case ActionType::Add:
                  d1 = quantise_distance(-smooth_max(-dm, -b, rim) / vs);
                  if (d0 >= 0 && d1 < 0) t1 = static_cast<uint8_t>(texture);
                  break;
                case ActionType::Paint:
                  if (d0 < 0 && b <= paint_reach) t1 = static_cast<uint8_t>(texture);
                  break;
              }
              if (d1 == d0 && t1 == t0) continue;
              if (!dense) {
                ch.make_dense();
                dense = true;
              }
              ch.distances()[i] = d1;
              ch.textures()[i] = t1;
              chmin = glm::min(chmin, glm::ivec3(x, y, z));
              chmax = glm::max(chmax, glm::ivec3(x, y, z));
            }
        if (chmax.x < 0) continue;
        if (l0 == glm::ivec3(0) && l1 == glm::ivec3(kChunkSize - 1)) ch.try_compact();
        vol.set_modified(c, true);
        res.changed.push_back(c);
        // Neighbours whose padded samples include a changed voxel.
        int rlo[3], rhi[3];
        for (int k = 0; k < 3; ++k) {
          rlo[k] = chmin[k] == 0 ? -1 : 0;
          rhi[k] = chmax[k] == kChunkSize - 1 ? 1 : 0;
        }
        for (int dz = rlo[2]; dz <= rhi[2]; ++dz)
          for (int dy = rlo[1]; dy <= rhi[1]; ++dy)
            for (int dx = rlo[0]; dx <= rhi[0]; ++dx) {
              glm::ivec3 n = c + glm::ivec3(dx, dy, dz);
              if (vol.contains_chunk(n)) remesh.insert(vol.chunk_number(n));
            }
      }
  for (int n : remesh) res.remesh.push_back(vol.chunk_coord(n));
  return res;
}

}  // namespace dd
