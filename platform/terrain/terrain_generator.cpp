#include "platform/terrain/terrain_generator.hpp"

#include <algorithm>
#include <cmath>

namespace dd {

namespace {
struct Column {
  float height;  // world surface height
  float slope;   // normal.y: converts a vertical offset to a distance from the surface
  uint8_t layer;
};
}  // namespace

uint8_t stratum(float depth, uint8_t surface_layer) {
  if (depth < kTopsoilDepth) return surface_layer;
  if (depth < kSoilDepth) return static_cast<uint8_t>(terrain_layer::Dirt);
  if (depth < kClayDepth) return static_cast<uint8_t>(terrain_layer::Clay);
  if (depth < kGravelDepth) return static_cast<uint8_t>(terrain_layer::Gravel);
  if (depth < kStoneDepth) return static_cast<uint8_t>(terrain_layer::Rock);
  return static_cast<uint8_t>(terrain_layer::Bedrock);
}

void generate_volume(VoxelVolume& vol, const TerrainVolumeShape& shape, const TerrainSource& src,
                     LoadProgress* progress, float progress_scale) {
  const glm::ivec3 vc = vol.voxel_counts();
  const float vs = vol.voxel_size();
  std::vector<Column> cols(static_cast<size_t>(vc.x) * vc.z);
  for (int z = 0; z < vc.z; ++z)
    for (int x = 0; x < vc.x; ++x) {
      Column& c = cols[static_cast<size_t>(x + vc.x * z)];
      float wx = shape.origin.x + static_cast<float>(x) * vs,
            wz = shape.origin.z + static_cast<float>(z) * vs;
      if (src.terrain) {
        float lx = wx - src.position.x, lz = wz - src.position.z;
        c.height = src.position.y + src.terrain->height_at(lx, lz);
        c.slope = src.terrain->normal_at(lx, lz).y;
        c.layer = static_cast<uint8_t>(std::min(src.terrain->dominant_layer(lx, lz), kMaxTextures - 1));
      } else {
        c = {src.flat_height, 1.0f, 0};
      }
    }
  const float band = 127.0f / kDistanceSteps * vs;  // beyond this the stored distance saturates
  const glm::ivec3 nc = vol.chunk_counts();
  const int total = nc.x * nc.y * nc.z;
  int done = 0;
  for (int cz = 0; cz < nc.z; ++cz)
    for (int cy = 0; cy < nc.y; ++cy)
      for (int cx = 0; cx < nc.x; ++cx, ++done) {
        glm::ivec3 c(cx, cy, cz);
        VoxelChunk& ch = vol.chunk(c);
        const float y0 = shape.origin.y + static_cast<float>(cy * kChunkSize) * vs;
        const float y1 = y0 + static_cast<float>(kChunkSize - 1) * vs;
        // A chunk wholly inside one stratum of saturated ground is stored as one value.
        bool all_air = true, all_ground = true;
        const uint8_t deep =
            stratum(cols[static_cast<size_t>(cx * kChunkSize + vc.x * cz * kChunkSize)].height - y1, 0);
        for (int z = 0; z < kChunkSize && (all_air || all_ground); ++z)
          for (int x = 0; x < kChunkSize; ++x) {
            const Column& col = cols[static_cast<size_t>(cx * kChunkSize + x + vc.x * (cz * kChunkSize + z))];
            if ((y0 - col.height) * col.slope <= band) all_air = false;
            if ((y1 - col.height) * col.slope >= -band || col.height - y1 < kTopsoilDepth ||
                stratum(col.height - y1, col.layer) != deep || stratum(col.height - y0, col.layer) != deep)
              all_ground = false;
          }
        if (all_air) {
          ch.set_uniform(kAirDistance, 0);
        } else if (all_ground) {
          ch.set_uniform(kGroundDistance, deep);
        } else {
          ch.make_dense();
          int8_t* d = ch.distances();
          for (int z = 0; z < kChunkSize; ++z)
            for (int x = 0; x < kChunkSize; ++x) {
              const Column& col =
                  cols[static_cast<size_t>(cx * kChunkSize + x + vc.x * (cz * kChunkSize + z))];
              for (int y = 0; y < kChunkSize; ++y) {
                float wy = y0 + static_cast<float>(y) * vs;
                int i = voxel_index(x, y, z);
                d[i] = quantise_distance((wy - col.height) * col.slope / vs);
                float depth = col.height - wy;
                ch.set_texture(i, d[i] >= 0 ? 0 : stratum(depth, col.layer));
              }
            }
          ch.try_compact();
        }
        if (progress)
          progress->set(progress_scale * static_cast<float>(done + 1) / static_cast<float>(total));
      }
}

std::vector<ChunkMeshData> mesh_all(const VoxelVolume& vol, int material_type, LoadProgress* progress,
                                    float from, float to) {
  std::vector<ChunkMeshData> out;
  ChunkMesher mesher;
  auto samples = std::make_unique<PaddedSamples>();
  const size_t total = vol.chunk_total();
  for (size_t n = 0; n < total; ++n) {
    glm::ivec3 c = vol.chunk_coord(static_cast<int>(n));
    if (vol.gather(c, *samples)) {
      ChunkMeshData m = mesher.mesh(*samples, c, vol.voxel_size(), material_type);
      if (!m.empty()) out.push_back(std::move(m));
    }
    if (progress) progress->set(from + (to - from) * static_cast<float>(n + 1) / static_cast<float>(total));
  }
  return out;
}

GameTerrainLayout game_terrain_layout() {
  return {};
}

HeightTerrainData generate_game_height_terrain(const GameTerrainLayout& l) {
  return generate_height_terrain(l.seed, l.terrain_size, l.heightmap_resolution, l.alphamap_resolution,
                                 l.terrain_mid, l.terrain_relief);
}

std::any prepare_terrain(const TerrainVolumeShape& shape, const TerrainSource& source,
                         LoadProgress& progress) {
  auto p = std::make_shared<PreparedTerrain>();
  p->shape = shape;
  p->volume = VoxelVolume(shape.chunks, shape.voxel_size);
  generate_volume(p->volume, shape, source, &progress, 0.4f);
  p->meshes = mesh_all(p->volume, shape.material_type, &progress, 0.4f, 1.0f);
  return p;
}

}  // namespace dd
