#pragma once
// Generation of the voxel volume from a height terrain, and the scene-load step that generates and
// meshes the whole volume off the main thread. Pure functions of their inputs: any thread.
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_manager.hpp"
#include "platform/terrain/chunk_mesher.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "platform/terrain/voxel_volume.hpp"

namespace dd {

// Where the volume lies and how fine it is. The origin is the world position of its min corner (the
// service object's position).
struct TerrainVolumeShape {
  glm::vec3 origin{0.0f};
  glm::ivec3 chunks{10, 4, 10};
  float voxel_size = 0.25f;
  int material_type = 0;
  bool operator==(const TerrainVolumeShape&) const = default;
};

// Where the ground comes from: a height terrain's data and its world position (min corner).
struct TerrainSource {
  std::shared_ptr<const HeightTerrainData> terrain;  // null: flat ground at `flat_height`
  glm::vec3 position{0.0f};
  float flat_height = 0.0f;  // world height of the flat ground without a terrain
};

// The game's ground: a height terrain of 128 x 32 x 128 m with gentle hills (fixed seed) and, in its
// middle, a diggable volume of 80 x 32 x 80 m (10 x 4 x 10 chunks of 0.25 m voxels) from the
// terrain's base up. The mean ground height lies in the middle of a chunk layer, so most digs stay
// within one layer of chunks; the height terrain's heightfield drops to its base over the volume.
struct GameTerrainLayout {
  uint64_t seed = 20251;
  glm::vec3 terrain_position{-64.0f, -8.0f, -64.0f};
  glm::vec3 terrain_size{128.0f, 32.0f, 128.0f};
  float terrain_mid = 0.625f, terrain_relief = 0.75f;
  int heightmap_resolution = 257, alphamap_resolution = 256;
  TerrainVolumeShape volume{{-40.0f, -8.0f, -40.0f}, {10, 4, 10}, 0.25f, 0};
  glm::vec2 hole_min() const { return {volume.origin.x, volume.origin.z}; }
  glm::vec2 hole_max() const {
    return hole_min() + glm::vec2(volume.chunks.x, volume.chunks.z) * (kChunkSize * volume.voxel_size);
  }
};
GameTerrainLayout game_terrain_layout();
HeightTerrainData generate_game_height_terrain(const GameTerrainLayout& layout = game_terrain_layout());

// Texture depth bands below the surface: the surface layer, then dirt, then rock.
// The strata, by depth below the original surface (metres): the surface's own layer (grass, or the
// alphamap's dirt, sand or rock) only in the top voxel, then soil, clay, a band of gravel, stone and
// bedrock. The voxels' texture indices carry them, so the texture probe reports what a dug wall shows.
inline constexpr float kTopsoilDepth = 0.26f;  // the top voxel row of 0.25 m voxels
inline constexpr float kSoilDepth = 1.6f;
inline constexpr float kClayDepth = 2.6f;
inline constexpr float kGravelDepth = 3.1f;
inline constexpr float kStoneDepth = 6.5f;
// The texture layer of ground `depth` metres below a surface whose own layer is `surface_layer`.
uint8_t stratum(float depth, uint8_t surface_layer);

// Fills `volume` (already sized) from the source, on `threads` threads (the calling one among them),
// leaving the chunks whose number is set in `keep` as they are. `progress` (0..1 over the chunks) may
// be null.
void generate_volume(VoxelVolume& volume, const TerrainVolumeShape& shape, const TerrainSource& source,
                     LoadProgress* progress = nullptr, float progress_scale = 1.0f, int threads = 1,
                     const std::vector<bool>* keep = nullptr);

// Dug chunks as the store keeps them: name (chunk_file_name) to bytes.
using StoredChunks = std::map<std::string, std::string>;

// The result of prepare_terrain: a generated volume with the stored chunks it could use in place, and
// the mesh of every chunk with a surface.
struct PreparedTerrain {
  TerrainVolumeShape shape;
  VoxelVolume volume;
  std::vector<ChunkMeshData> meshes;
  StoredChunks applied;  // the stored chunks the volume holds, with the bytes they were read from
};

// Meshes every chunk of `volume` that has a surface, in chunk order, on `threads` threads (the
// calling one among them).
std::vector<ChunkMeshData> mesh_all(const VoxelVolume& volume, int material_type,
                                    LoadProgress* progress = nullptr, float progress_from = 0.0f,
                                    float progress_to = 1.0f, int threads = 1);

// A scene-load step (SceneEntry::prepare): generates the volume on the loader's worker, puts the
// stored chunks (read on the main thread when the load began) in place, and meshes it all, reporting
// progress; returns a std::shared_ptr<PreparedTerrain> in the std::any, which the scene's
// TerrainDigService adopts when it is created with the same shape. A stored chunk it cannot use is
// left for the service, which says why.
std::any prepare_terrain(const TerrainVolumeShape& shape, const TerrainSource& source, LoadProgress& progress,
                         StoredChunks stored = {});
// The same, handed back as it is; `progress` may be null.
std::shared_ptr<PreparedTerrain> prepare_volume(const TerrainVolumeShape& shape, const TerrainSource& source,
                                                LoadProgress* progress, StoredChunks stored);

}  // namespace dd
