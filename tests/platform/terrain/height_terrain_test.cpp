#include "platform/terrain/height_terrain.hpp"

#include <gtest/gtest.h>

#include "platform/terrain/terrain_generator.hpp"

namespace dd {
namespace {

TEST(HeightTerrain, GeneratedTerrainIsSeededGentleAndNamed) {
  auto a = generate_height_terrain(42), b = generate_height_terrain(42), c = generate_height_terrain(43);
  EXPECT_EQ(a.heights, b.heights);
  EXPECT_EQ(a.alphamap, b.alphamap);
  EXPECT_NE(a.heights, c.heights);
  ASSERT_EQ(a.layers.size(), 4u);
  EXPECT_EQ(a.layers[terrain_layer::Grass].name, "Grass");
  EXPECT_EQ(a.layers[terrain_layer::Dirt].name, "Dirt");
  EXPECT_EQ(a.layers[terrain_layer::Sand].name, "Sand");
  EXPECT_EQ(a.layers[terrain_layer::Rock].name, "Rock");
  float steepest = 1;
  for (float x = 0; x < a.size.x; x += 1.0f)
    for (float z = 0; z < a.size.z; z += 1.0f) steepest = std::min(steepest, a.normal_at(x, z).y);
  EXPECT_GT(steepest, 0.7f);  // hills, no cliffs
  // Weights of each sample sum to one.
  auto w = a.alphamap_weights(0, 0, a.alphamap_width, a.alphamap_height);
  for (size_t s = 0; s < w.size(); s += 4) EXPECT_NEAR(w[s] + w[s + 1] + w[s + 2] + w[s + 3], 1.0f, 1e-5f);
}

TEST(HeightTerrain, AlphamapAreasOutsideTheMapTakeTheEdgeSamples) {
  HeightTerrainData d;
  d.layers = {{"A"}, {"B"}};
  d.alphamap_width = 2, d.alphamap_height = 2;
  d.alphamap = {1, 0, 0.25f, 0.75f, 0.5f, 0.5f, 0, 1};  // (0,0) (1,0) (0,1) (1,1)
  EXPECT_EQ(d.alphamap_weights(1, 0, 1, 1), (std::vector<float>{0.25f, 0.75f}));
  EXPECT_EQ(d.alphamap_weights(0, 1, 2, 1), (std::vector<float>{0.5f, 0.5f, 0, 1}));
  EXPECT_EQ(d.alphamap_weights(-3, 5, 1, 1), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(d.alphamap_weights(7, -1, 1, 1), (std::vector<float>{0.25f, 0.75f}));
  EXPECT_TRUE(d.alphamap_weights(0, 0, 0, 1).empty());
  d.size = {2, 1, 2};
  EXPECT_EQ(d.dominant_layer(1.5f, 0.2f), 1);
  EXPECT_EQ(d.dominant_layer(0.5f, 1.5f), 0);  // a tie keeps the lower layer
}

TEST(HeightTerrain, VoxelsFollowTheHeightmapWithDepthBands) {
  auto h = std::make_shared<HeightTerrainData>(generate_height_terrain(5, {16, 16, 16}, 33, 16));
  TerrainVolumeShape shape;
  shape.chunks = {2, 2, 2};
  VoxelVolume v(shape.chunks, shape.voxel_size);
  generate_volume(v, shape, {h, glm::vec3(0.0f), 0.0f});
  for (float x : {1.0f, 6.3f, 11.0f})
    for (float z : {2.0f, 9.7f, 14.0f}) {
      float top = h->height_at(x, z);
      EXPECT_NEAR(v.sample_distance({x, top, z}), 0.0f, 0.05f);
      EXPECT_LT(v.sample_distance({x, top - 0.5f, z}), 0.0f);
      EXPECT_GT(v.sample_distance({x, top + 0.5f, z}), 0.0f);
      glm::ivec3 g(glm::vec3(x, top - 0.3f, z) / 0.25f);
      EXPECT_EQ(v.texture_at(g), h->dominant_layer(x, z));
      EXPECT_EQ(v.texture_at(glm::ivec3(g.x, static_cast<int>((top - 2.0f) / 0.25f), g.z)),
                terrain_layer::Dirt);
      EXPECT_EQ(v.texture_at(glm::ivec3(g.x, static_cast<int>((top - 5.0f) / 0.25f), g.z)),
                terrain_layer::Rock);
    }
}

}  // namespace
}  // namespace dd
