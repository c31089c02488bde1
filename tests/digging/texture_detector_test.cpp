#include "digging/texture_detector.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/gfx/debug_draw.hpp"
#include "platform/physics/collider.hpp"
#include "platform/terrain/terrain_generator.hpp"
#include "tests/digging/dig_scene.hpp"

namespace {

using dd::test::DigScene;
using dd::test::TestEngine;

TEST(TextureDetector, MeshIndexIsTheStrongestControlValue) {
  struct Case {
    std::vector<glm::vec4> sets;
    int index;
  };
  const std::vector<Case> cases = {
      {{{0.2f, 0.5f, 0.5f, 0.0f}}, 1},                            // a tie keeps the earlier layer
      {{{0.0f, 0.0f, 0.0f, 0.3f}, {0.3f, 0.0f, 0.0f, 0.0f}}, 3},  // also across sets
      {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.9f, 0.1f}}, 14},
      {{{0, 0, 0, 0}, {0, 0, 0, 0}}, 0},
      {{{-2.0f, -3.0f, -1.5f, -7.0f}}, -1},  // nothing above -1
      {{}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(TextureDetector::GetMeshTextureIndex(c.sets), c.index);
}

// A probe of its own at `at`, looking straight down; its result after its first frames.
std::string probe_down(TestEngine& te, glm::vec3 at) {
  auto* o = te->active_scene()->create("Probe");
  o->transform().set_position(at);
  o->transform().set_euler_angles({90.0f, 0.0f, 0.0f});
  auto* probe = o->add_component<TextureDetector>();
  te->run_frames(2);
  return probe->texture;
}

TEST(TextureDetector, PlainTerrainReportsTheStrongestLayerOfItsSample) {
  // The plain terrain spans x -16..0 and z 0..16 in 4 x 4 samples of 4 m.
  auto data = dd::test::flat_height_terrain({16.0f, 16.0f, 16.0f}, 4.0f, 4);
  auto sample = [&](int x, int z, std::array<float, 4> w) {
    for (int l = 0; l < 4; ++l) data->alphamap[static_cast<size_t>((x + 4 * z) * 4 + l)] = w[l];
  };
  sample(1, 2, {0.0f, 0.5f, 0.5f, 0.0f});  // a tie
  sample(0, 2, {0.0f, 0.0f, 1.0f, 0.0f});
  sample(3, 2, {0.0f, 0.0f, 0.0f, 1.0f});
  sample(2, 2, {0.0f, 0.0f, 0.0f, 0.0f});
  TestEngine te;
  DigScene s;
  s.height = data;
  s.load(te);
  EXPECT_EQ(probe_down(te, {-10.0f, 7.0f, 10.0f}), "name: layer1 | index: 1");  // ties keep the lower
  EXPECT_EQ(probe_down(te, {-6.0f, 7.0f, 10.0f}), "name: layer0 | index: 0");   // all weights 0
  // Points beyond the alphamap take its edge samples.
  EXPECT_EQ(TextureDetector::GetTerrainTextureIndex({-40.0f, 4.0f, 10.0f}, *s.plain), 2);
  EXPECT_EQ(TextureDetector::GetTerrainTextureIndex({30.0f, 4.0f, 10.0f}, *s.plain), 3);
}

TEST(TextureDetector, ChunksReportThePaintedLayerInTheChannelsOfTheirMaterialType) {
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    TestEngine te;
    DigScene s;
    s.material_type = type;
    s.load(te);
    s.service->modify(dd::Modification{
        .point = {2.0f, 4.0f, 4.0f}, .action = dd::ActionType::Paint, .texture_index = 2, .size = 1.5f});
    s.service->modify(dd::Modification{
        .point = {6.0f, 4.0f, 4.0f}, .action = dd::ActionType::Paint, .texture_index = 13, .size = 1.5f});
    EXPECT_EQ(probe_down(te, {2.0f, 7.0f, 4.0f}), "name: layer2 | index: 2");
    // Layer 13 is beyond the plain terrain's four layers; material type 1 carries only 8.
    EXPECT_EQ(probe_down(te, {6.0f, 7.0f, 4.0f}),
              type == 1 ? "name: unknown | index: 7" : "name: unknown | index: 13");
  }
}

// The chunk meshes keep their weights as bytes; on the game's own terrain the probe must still name,
// for every triangle it can hit, the layer the exact weights of the triangle's first corner give
// (the share of each texture among its cell's ground corners, ties to the lower layer).
TEST(TextureDetector, PackedWeightsGiveTheLayerOfTheExactWeightsOnTheGameTerrain) {
  const dd::GameTerrainLayout layout = dd::game_terrain_layout();
  auto height = std::make_shared<dd::HeightTerrainData>(dd::generate_game_height_terrain(layout));
  const dd::TerrainVolumeShape& shape = layout.volume;
  dd::VoxelVolume volume(shape.chunks, shape.voxel_size);
  dd::generate_volume(volume, shape, {height, layout.terrain_position, 0.0f});
  const int layers = dd::weight_channels(shape.material_type).layers();
  constexpr int S = dd::PaddedSamples::kSide;
  dd::PaddedSamples samples;
  size_t checked = 0, mixed = 0;
  for (const dd::ChunkMeshData& m : dd::mesh_all(volume, shape.material_type)) {
    ASSERT_TRUE(volume.gather(m.chunk, samples));
    // Vertices are numbered in cell order (x fastest), one per cell whose corners differ in sign.
    std::vector<int> exact;
    for (int z = 0; z + 1 < S; ++z)
      for (int y = 0; y + 1 < S; ++y)
        for (int x = 0; x + 1 < S; ++x) {
          int count[dd::kMaxTextures] = {}, ground = 0;
          for (int k = 0; k < 8; ++k) {
            const int i = dd::PaddedSamples::index(x + (k & 1), y + ((k >> 1) & 1), z + (k >> 2));
            if (samples.distance[static_cast<size_t>(i)] >= 0) continue;
            ++ground;
            ++count[std::min<int>(samples.texture[static_cast<size_t>(i)], layers - 1)];
          }
          if (ground == 0 || ground == 8) continue;
          int best = 0;
          for (int l = 1; l < layers; ++l)
            if (static_cast<float>(count[l]) / static_cast<float>(ground) >
                static_cast<float>(count[best]) / static_cast<float>(ground))
              best = l;
          mixed += count[best] != ground;
          exact.push_back(best);
        }
    ASSERT_EQ(exact.size(), m.mesh->vertex_count());
    for (uint32_t v = 0; v < exact.size(); ++v) {
      std::vector<float> w = dd::read_vertex_weights(*m.mesh, shape.material_type, v);
      std::vector<glm::vec4> sets(w.size() / 4);
      for (size_t i = 0; i < w.size(); ++i) sets[i / 4][static_cast<int>(i % 4)] = w[i];
      ASSERT_EQ(TextureDetector::GetMeshTextureIndex(sets), exact[v])
          << "chunk " << m.chunk.x << "," << m.chunk.y << "," << m.chunk.z << " vertex " << v;
      ++checked;
    }
    // The probe's own path (it reads whole channels a hit at a time): a spread of triangles.
    const auto& tris = m.mesh->triangles(0);
    for (size_t t = 0; t < tris.size() / 3; t += 151)
      ASSERT_EQ(TextureDetector::GetChunkTextureIndex(*m.mesh, shape.material_type, static_cast<int>(t)),
                exact[tris[3 * t]]);
  }
  EXPECT_GT(checked, 50000u);
  EXPECT_GT(mixed, 100u);  // the bands between the layers are crossed, not only single-texture cells
}

TEST(TextureDetector, OtherGroundReportsIndexZeroWithoutATerrain) {
  TestEngine te;
  DigScene s;
  s.load(te);
  auto& scene = *te->active_scene();
  auto* crate = scene.create("Crate");
  crate->layer = dd::layer::Terrain;
  crate->transform().set_position({6.0f, 5.0f, 6.0f});
  crate->add_component<dd::BoxCollider>()->size = glm::vec3(0.5f);
  auto* probe_object = scene.create("Probe");
  probe_object->transform().set_position({6.0f, 7.0f, 6.0f});
  probe_object->transform().set_euler_angles({90.0f, 0.0f, 0.0f});
  auto* probe = probe_object->add_component<TextureDetector>();
  te->run_frames(2);
  EXPECT_EQ(probe->texture, "name: unknown | index: 0");
}

}  // namespace
