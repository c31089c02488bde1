#pragma once
// TerrainDigService: the game scene's diggable ground. It owns the voxel volume, carries out
// modifications (at once, or queued and done by its worker threads over the following frames), keeps
// one child object per chunk with a surface (TerrainChunk: mesh and collision grid), persists modified
// chunks under the data folder and applies them again when the scene is loaded. Main thread only;
// its workers only touch the volume under its lock and hand finished meshes to the TerrainSwap step.
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/ref.hpp"
#include "platform/gfx/material.hpp"
#include "platform/terrain/chunk_mesher.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "platform/terrain/terrain_brush.hpp"
#include "platform/terrain/terrain_generator.hpp"

namespace dd {

class MeshCollider;
class TerrainDigService;

// The service's settings object: what the texture probe and the scene read. Set before the scene is
// created; changes later have no effect.
class TerrainDigSettings : public Component {
 public:
  int collision_layer = layer::Terrain;  // layer of the chunk objects and their colliders
  int material_type = 0;                 // which mesh channels carry the texture weights (see WeightChannels)
  glm::ivec3 chunks{10, 4, 10};          // volume size in chunks of 32 voxels
  float voxel_size = 0.25f;              // metres per voxel
  int worker_threads = 3;
};

// One chunk of the dug terrain: its mesh (submesh 0 numbered like the collision grid's triangles) and
// the terrain it belongs to. Its object also carries a MeshFilter and MeshRenderer showing that mesh
// and a MeshCollider over the grid (on the settings' collision layer).
class TerrainChunk : public Component {
 public:
  glm::ivec3 coord() const { return coord_; }
  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  const std::shared_ptr<const TriangleGrid>& grid() const { return grid_; }
  MeshCollider* collider() const;
  TerrainDigService* service() const { return service_.get(); }
  // The height terrain whose layers the chunk's texture weights refer to (null when there is none).
  HeightTerrain* terrain() const;
  int material_type() const;

 private:
  friend class TerrainDigService;
  glm::ivec3 coord_{0};
  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<const TriangleGrid> grid_;
  Ref<TerrainDigService> service_;
};

class TerrainDigService : public Component {
 public:
  TerrainDigService();
  ~TerrainDigService() override;

  // Scene settings. Empty references are looked up when the service is created (settings: on this
  // object; height terrain: anywhere in the scene).
  Ref<TerrainDigSettings> settings;
  Ref<HeightTerrain> height_terrain;
  // What the chunk objects' renderers draw with (the texture layers blended by the vertex weights).
  MaterialPtr chunk_material;
  // A volume prepared during the scene load (prepare_terrain); also taken from Scene::prepared().
  std::shared_ptr<PreparedTerrain> prepared;

  // Changes the ground before returning (meshes and colliders included). Values and their defaults:
  // see terrain_brush.hpp; name the ones that differ, e.g. modify({.point = p, .size = 0.5f}).
  void modify(const Modification& m);
  // Buffers the change; the workers carry it out and the result appears in a later frame's terrain
  // swap, where `completion` (if any) then runs.
  void modify_queued(const Modification& m, std::function<void()> completion = nullptr);
  // Commits the store now, with every chunk dug since the last commit (queued changes are finished
  // first). Dirty chunks also go into every frame's commit of the store on their own.
  void persist_all();
  // The dug chunks the engine's store holds, copied for a load's preparation (prepare_terrain).
  static StoredChunks stored_chunks(Engine& engine);
  // Removes every stored chunk (the terrain in play stays as it is).
  void delete_all_persisted_data();
  // Blocks until the workers are done, then swaps their results in (tests and persist_all).
  void finish_pending();
  // Blocks until the workers are done without swapping (their results wait for the next frame).
  void wait_for_workers();

  TerrainVolumeShape volume_shape() const { return shape_; }
  // The ground's signed distance in metres at a world point (negative inside).
  float distance_at(glm::vec3 world) const;
  // True at a point of the volume that is empty now and was solid as generated: air digging made.
  bool dug_out(glm::vec3 world) const;
  TerrainChunk* chunk_object(glm::ivec3 c) const;
  std::vector<TerrainChunk*> chunk_objects() const;
  int material_type() const { return shape_.material_type; }
  // Where earlier versions kept one file a chunk (moved into the store once, then removed).
  std::filesystem::path persist_dir() const;
  size_t pending_work() const;
  // Chunks with a surface that the last edit remeshed.
  size_t last_edit_meshed_chunks() const;
  // Memory held by the voxels (all chunks) and the number of mixed chunks.
  size_t voxel_memory_bytes() const;
  size_t mixed_chunks() const;

 protected:
  void on_create() override;
  void on_destroy() override;

 private:
  struct Core;
  struct Batch;
  Batch edit_and_mesh(const Modification& m, uint64_t ticket, bool helpers);
  bool accept(const Modification& m);
  uint64_t take_ticket();
  void swap_finished();
  void apply_batch(Batch& b);
  void apply_mesh(ChunkMeshData& m, uint64_t ticket);
  bool load_persisted(VoxelVolume& volume, std::vector<glm::ivec3>& remesh, StoredChunks in_place);
  void migrate_chunk_files(
      const std::set<std::string>& stored,
      const std::function<bool(const std::string&, std::string_view, const char*)>& adopt);
  void stage_dirty_chunks();

  std::unique_ptr<Core> core_;
  TerrainVolumeShape shape_;
  TerrainSource source_;  // what the volume was generated from
  uint64_t swap_hook_ = 0;
  uint64_t commit_source_ = 0;
};

}  // namespace dd
