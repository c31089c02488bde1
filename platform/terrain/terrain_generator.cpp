/*
 * Builds the voxel ground and its meshes in three phases: stored dug chunks are decoded and put in
 * place, the remaining chunks are generated from the height source, then the whole volume is
 * meshed. Meshing comes last because a chunk's mesh also reads voxels of its neighbours. Each
 * phase spreads its work with parallel_for, where an index writes only its own row, chunk or
 * result slot, so only the progress count needs a lock.
 */
#include "platform/terrain/terrain_generator.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "platform/core/threads.hpp"
#include "platform/terrain/chunk_file.hpp"

namespace dd {

namespace {
// The surface under one (x, z) voxel column, worked out once and then read by all chunks stacked
// on it. With a slope of 0.8, a voxel 1 m above the surface counts as 0.8 m away from it.
struct Column {
  float height;  // world surface height
  float slope;   // normal.y: converts a vertical offset to a distance from the surface
  uint8_t layer;
};
}  // namespace

// Upper bounds are exclusive, so a depth of exactly kTopsoilDepth is already dirt, and 3.0 m is
// gravel (2.6 to 3.1). A negative depth, above the surface, gives the surface layer.
uint8_t stratum(float depth, uint8_t surface_layer) {
  if (depth < kTopsoilDepth) return surface_layer;
  if (depth < kSoilDepth) return static_cast<uint8_t>(terrain_layer::Dirt);
  if (depth < kClayDepth) return static_cast<uint8_t>(terrain_layer::Clay);
  if (depth < kGravelDepth) return static_cast<uint8_t>(terrain_layer::Gravel);
  if (depth < kStoneDepth) return static_cast<uint8_t>(terrain_layer::Rock);
  return static_cast<uint8_t>(terrain_layer::Bedrock);
}

// Only the origin is taken from the shape; counts and voxel size come from the volume itself. The
// columns must be complete before the chunk pass, which reads them from several threads.
void generate_volume(VoxelVolume& vol, const TerrainVolumeShape& shape, const TerrainSource& src,
                     LoadProgress* progress, float progress_scale, int threads,
                     const std::vector<bool>* keep) {
  const glm::ivec3 vc = vol.voxel_counts();
  const float vs = vol.voxel_size();
  std::vector<Column> cols(static_cast<size_t>(vc.x) * vc.z);
  parallel_for(static_cast<size_t>(vc.z), threads, [&](size_t row) {
    const int z = static_cast<int>(row);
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
  });
  const float band = 127.0f / kDistanceSteps * vs;  // beyond this the stored distance saturates
  const size_t total = vol.chunk_total();
  std::mutex progress_mutex;  // keeps the reports in order
  size_t done = 0;
  parallel_for(total, threads, [&](size_t n) {
    // A null or too short list keeps nothing beyond its end. Kept chunks still count towards the
    // progress below, so it reaches its full value.
    if (!keep || n >= keep->size() || !(*keep)[n]) {
      const glm::ivec3 c = vol.chunk_coord(static_cast<int>(n));
      const int cx = c.x, cy = c.y, cz = c.z;
      VoxelChunk& ch = vol.chunk(c);
      // Heights of the chunk's lowest and highest voxel row. The top is 31 steps up, not 32: with
      // 0.25 m voxels and y0 = 0, y1 is 7.75.
      const float y0 = shape.origin.y + static_cast<float>(cy * kChunkSize) * vs;
      const float y1 = y0 + static_cast<float>(kChunkSize - 1) * vs;
      // A chunk wholly inside one stratum of saturated ground is stored as one value.
      bool all_air = true, all_ground = true;
      // The surface layer passed here is a dummy: if this depth is still topsoil, the same column
      // rules out all_ground below, so the 0 is never stored.
      const uint8_t deep =
          stratum(cols[static_cast<size_t>(cx * kChunkSize + vc.x * cz * kChunkSize)].height - y1, 0);
      for (int z = 0; z < kChunkSize && (all_air || all_ground); ++z)
        for (int x = 0; x < kChunkSize; ++x) {
          const Column& col = cols[static_cast<size_t>(cx * kChunkSize + x + vc.x * (cz * kChunkSize + z))];
          // Testing the two end rows is enough, since distance and stratum change in one direction
          // along a column. Air is decided by the lowest voxel, ground by the highest, and both
          // ends must share the stratum: a chunk from 3 m to 10.75 m deep spans gravel to bedrock
          // and stays dense.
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
            const Column& col = cols[static_cast<size_t>(cx * kChunkSize + x + vc.x * (cz * kChunkSize + z))];
            for (int y = 0; y < kChunkSize; ++y) {
              float wy = y0 + static_cast<float>(y) * vs;
              int i = voxel_index(x, y, z);
              // Dividing by the voxel size turns metres into voxels: 0.5 m above ground of slope
              // 0.8 with 0.25 m voxels is 1.6 voxels.
              d[i] = quantise_distance((wy - col.height) * col.slope / vs);
              float depth = col.height - wy;
              // The quantised value decides, not the exact one, so a voxel that rounds to zero is
              // air in both its distance and its texture.
              ch.set_texture(i, d[i] >= 0 ? 0 : stratum(depth, col.layer));
            }
          }
        ch.try_compact();
      }
    }
    if (progress) {
      std::lock_guard lock(progress_mutex);
      progress->set(progress_scale * static_cast<float>(++done) / static_cast<float>(total));
    }
  });
}

// Results are collected by chunk number and filtered afterwards, so the order of the output does
// not depend on which thread finished first.
std::vector<ChunkMeshData> mesh_all(const VoxelVolume& vol, int material_type, LoadProgress* progress,
                                    float from, float to, int threads) {
  const size_t total = vol.chunk_total();
  std::vector<ChunkMeshData> by_number(total);
  std::mutex progress_mutex;  // keeps the reports in order
  size_t done = 0;
  parallel_for(total, threads, [&](size_t n) {
    // One mesher and one sample buffer per thread, reused from chunk to chunk instead of being
    // allocated for each.
    thread_local ChunkMesher mesher;
    thread_local auto samples = std::make_unique_for_overwrite<PaddedSamples>();  // gather writes all
    const glm::ivec3 c = vol.chunk_coord(static_cast<int>(n));
    if (vol.gather(c, *samples)) by_number[n] = mesher.mesh(*samples, c, vol.voxel_size(), material_type);
    if (progress) {
      std::lock_guard lock(progress_mutex);
      // Maps the finished share onto from..to: with 0.4 to 1.0, half the chunks reports 0.7.
      progress->set(from + (to - from) * static_cast<float>(++done) / static_cast<float>(total));
    }
  });
  std::vector<ChunkMeshData> out;
  for (auto& m : by_number)
    if (!m.empty()) out.push_back(std::move(m));
  return out;
}

GameTerrainLayout game_terrain_layout() {
  return {};
}

HeightTerrainData generate_game_height_terrain(const GameTerrainLayout& l) {
  return generate_height_terrain(l.seed, l.terrain_size, l.heightmap_resolution, l.alphamap_resolution,
                                 l.terrain_mid, l.terrain_relief);
}

std::shared_ptr<PreparedTerrain> prepare_volume(const TerrainVolumeShape& shape, const TerrainSource& source,
                                                LoadProgress* progress, StoredChunks stored) {
  auto p = std::make_shared<PreparedTerrain>();
  p->shape = shape;
  p->volume = VoxelVolume(shape.chunks, shape.voxel_size);
  const int threads = load_threads();
  // Dug chunks first: the ground they replace is never generated, and each chunk is meshed once.
  std::vector<StoredChunks::value_type*> entries;
  for (auto& e : stored) entries.push_back(&e);
  std::vector<StoredChunkResult> decoded(entries.size());
  parallel_for(entries.size(), threads, [&](size_t i) {
    decoded[i] = decode_stored_chunk(entries[i]->first, entries[i]->second, shape.chunks, shape.voxel_size);
  });
  // Set only in the serial loop below: vector<bool> packs its flags into shared words, so writing
  // them from several threads would race.
  std::vector<bool> in_place(p->volume.chunk_total(), false);
  for (size_t i = 0; i < entries.size(); ++i) {
    StoredChunkResult& r = decoded[i];
    if (!r.ok()) continue;  // left for the service, which says why
    p->volume.chunk(r.coord) = std::move(r.chunk);
    p->volume.set_modified(r.coord, false);  // as stored: written again only when dug again
    in_place[static_cast<size_t>(p->volume.chunk_number(r.coord))] = true;
    // Only chunks that decoded are listed as applied. The bytes are moved out of the local map, so
    // this has to follow the decoding that reads them.
    p->applied.emplace(entries[i]->first, std::move(entries[i]->second));
  }
  generate_volume(p->volume, shape, source, progress, 0.4f, threads, &in_place);
  p->meshes = mesh_all(p->volume, shape.material_type, progress, 0.4f, 1.0f, threads);
  return p;
}

// The std::any holds exactly a std::shared_ptr<PreparedTerrain>; an any_cast has to name that
// type.
std::any prepare_terrain(const TerrainVolumeShape& shape, const TerrainSource& source, LoadProgress& progress,
                         StoredChunks stored) {
  return prepare_volume(shape, source, &progress, std::move(stored));
}

}  // namespace dd
