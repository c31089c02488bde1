#pragma once
// Shared set-up of the terrain tests: a scene with a digging service over a small volume.
#include <map>
#include <tuple>

#include "platform/core/scene_object.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {

struct TerrainScene {
  glm::ivec3 chunks{2, 2, 2};
  int material_type = 0;
  std::shared_ptr<const HeightTerrainData> height;  // null: flat ground halfway up the volume
  std::shared_ptr<PreparedTerrain> prepared;

  TerrainDigService* load(TestEngine& t, const std::string& name = "Game") {
    auto cfg = *this;
    t.load(name, [cfg](Scene& s) {
      if (cfg.height) {
        auto* h = s.create("Height")->add_component<HeightTerrain>();
        h->data = cfg.height;
      }
      auto* o = s.create("Terrain");
      auto* st = o->add_component<TerrainDigSettings>();
      st->chunks = cfg.chunks;
      st->material_type = cfg.material_type;
      auto* svc = o->add_component<TerrainDigService>();
      svc->prepared = cfg.prepared;
    });
    return t->find_component<TerrainDigService>();
  }
};

// A volume of 0.25 m voxels holding flat ground up to `ground_y` metres, in strata by depth.
inline VoxelVolume flat_volume(glm::ivec3 chunks, float ground_y) {
  VoxelVolume v(chunks, 0.25f);
  for (int n = 0; n < static_cast<int>(v.chunk_total()); ++n) {
    const glm::ivec3 c = v.chunk_coord(n);
    VoxelChunk& ch = v.chunk(c);
    ch.make_dense();
    for (int i = 0; i < kChunkVoxels; ++i) {
      const float y = static_cast<float>(c.y * kChunkSize + (i / kChunkSize) % kChunkSize) * 0.25f;
      ch.distances()[i] = quantise_distance((y - ground_y) / 0.25f);
      ch.set_texture(i, stratum(ground_y - y, 0));
    }
  }
  return v;
}

inline void dig(TerrainDigService& s, glm::vec3 p, float size) {
  s.modify(Modification{.point = p, .size = size});
}

// Every undirected edge of the chunk meshes with the number of times it is used in each direction.
using EdgeKey = std::tuple<float, float, float, float, float, float>;
inline std::map<EdgeKey, int> directed_edges(const std::vector<const TriangleGrid*>& grids) {
  std::map<EdgeKey, int> e;
  for (auto* g : grids)
    for (size_t t = 0; t < g->triangle_count(); ++t)
      for (int k = 0; k < 3; ++k) {
        glm::vec3 a = g->positions[g->indices[3 * t + k]], b = g->positions[g->indices[3 * t + (k + 1) % 3]];
        ++e[{a.x, a.y, a.z, b.x, b.y, b.z}];
      }
  return e;
}

}  // namespace dd::test
