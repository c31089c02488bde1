/*
 * Tests heightmap terrain from its generation by seed, through the lookup of layer weights, to the
 * voxels filled from it. The generated map is checked for repeatability, slope and weights, while
 * the lookups use a small handwritten map whose expected weights can be read off the array. The
 * voxel test takes height_at and dominant_layer from the same data that filled the volume, and
 * works out from them which voxel to look at and which layer it should hold.
 */
#include "platform/terrain/height_terrain.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/terrain/terrain_generator.hpp"

namespace dd {
namespace {

TEST(HeightTerrain, GeneratedTerrainIsSeededGentleAndNamed) {
  auto a = generate_height_terrain(42), b = generate_height_terrain(42), c = generate_height_terrain(43);
  EXPECT_EQ(a.heights, b.heights);
  EXPECT_EQ(a.alphamap, b.alphamap);
  EXPECT_NE(a.heights, c.heights);
  ASSERT_EQ(a.layers.size(), 7u);
  EXPECT_EQ(a.layers[terrain_layer::Grass].name, "Grass");
  EXPECT_EQ(a.layers[terrain_layer::Dirt].name, "Dirt");
  EXPECT_EQ(a.layers[terrain_layer::Sand].name, "Sand");
  EXPECT_EQ(a.layers[terrain_layer::Rock].name, "Rock");
  EXPECT_EQ(a.layers[terrain_layer::Clay].name, "Clay");
  EXPECT_EQ(a.layers[terrain_layer::Gravel].name, "Gravel");
  EXPECT_EQ(a.layers[terrain_layer::Bedrock].name, "Bedrock");
  // An upright unit normal has y = 1, so the minimum starts at flat ground; 0.7 is a slope of
  // about 45.6 degrees.
  float steepest = 1;
  for (float x = 0; x < a.size.x; x += 1.0f)
    for (float z = 0; z < a.size.z; z += 1.0f) steepest = std::min(steepest, a.normal_at(x, z).y);
  EXPECT_GT(steepest, 0.7f);  // hills, no cliffs
  // Weights of each sample sum to one; the layers below the surface have none.
  auto w = a.alphamap_weights(0, 0, a.alphamap_width, a.alphamap_height);
  // Each sample holds one weight per layer, hence the step of 7, which the ASSERT on the layer
  // count protects.
  for (size_t s = 0; s < w.size(); s += 7) {
    EXPECT_NEAR(w[s] + w[s + 1] + w[s + 2] + w[s + 3], 1.0f, 1e-5f);
    EXPECT_EQ(w[s + 4] + w[s + 5] + w[s + 6], 0.0f);
  }
}

TEST(HeightTerrain, AlphamapAreasOutsideTheMapTakeTheEdgeSamples) {
  HeightTerrainData d;
  d.layers = {{"A"}, {"B"}};
  d.alphamap_width = 2, d.alphamap_height = 2;
  d.alphamap = {1, 0, 0.25f, 0.75f, 0.5f, 0.5f, 0, 1};  // (0,0) (1,0) (0,1) (1,1)
  EXPECT_EQ(d.alphamap_weights(1, 0, 1, 1), (std::vector<float>{0.25f, 0.75f}));
  EXPECT_EQ(d.alphamap_weights(0, 1, 2, 1), (std::vector<float>{0.5f, 0.5f, 0, 1}));
  // Column -3 becomes 0 and row 5 becomes 1, which is sample (0,1).
  EXPECT_EQ(d.alphamap_weights(-3, 5, 1, 1), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(d.alphamap_weights(7, -1, 1, 1), (std::vector<float>{0.25f, 0.75f}));
  EXPECT_TRUE(d.alphamap_weights(0, 0, 0, 1).empty());
  d.size = {2, 1, 2};
  EXPECT_EQ(d.dominant_layer(1.5f, 0.2f), 1);
  EXPECT_EQ(d.dominant_layer(0.5f, 1.5f), 0);  // a tie keeps the lower layer
}

TEST(HeightTerrain, VoxelsFollowTheHeightmapInStrataByDepth) {
  auto h = std::make_shared<HeightTerrainData>(generate_height_terrain(5, {16, 16, 16}, 33, 16));
  TerrainVolumeShape shape;
  // Starting 8 m down leaves room for the deepest probe, 9 m below the surface, wherever the
  // ground is at least 1 m high.
  shape.origin = {0, -8, 0};
  shape.chunks = {2, 3, 2};
  VoxelVolume v(shape.chunks, shape.voxel_size);
  generate_volume(v, shape, {h, glm::vec3(0.0f), 0.0f});
  // Metres below the original surface and the layer found there: the surface's own layer only in the
  // top voxel, then soil, clay, gravel, stone and bedrock.
  const struct {
    float depth;
    int layer;  // -1: the surface's own
  } strata[] = {{0.1f, -1},
                {0.5f, terrain_layer::Dirt},
                {1.5f, terrain_layer::Dirt},
                {2.0f, terrain_layer::Clay},
                {2.8f, terrain_layer::Gravel},
                {4.5f, terrain_layer::Rock},
                {9.0f, terrain_layer::Bedrock}};
  for (float x : {1.0f, 6.3f, 11.0f})
    for (float z : {2.0f, 9.7f, 14.0f}) {
      float top = h->height_at(x, z);
      EXPECT_NEAR(v.sample_distance(glm::vec3(x, top, z) - shape.origin), 0.0f, 0.05f);
      EXPECT_LT(v.sample_distance(glm::vec3(x, top - 0.5f, z) - shape.origin), 0.0f);
      EXPECT_GT(v.sample_distance(glm::vec3(x, top + 0.5f, z) - shape.origin), 0.0f);
      // The topmost ground voxel of the column, and the voxel nearest each depth below it.
      glm::ivec3 g(glm::vec3(x, 0.0f, z) / 0.25f);
      int top_voxel = static_cast<int>(std::floor((top - shape.origin.y) / 0.25f));
      // A voxel exactly on the surface is not ground, so the one below counts: with top = 5, (5 +
      // 8) / 0.25 = 52 lies at 5.0 and becomes 51, at 4.75.
      if (shape.origin.y + static_cast<float>(top_voxel) * 0.25f >= top) --top_voxel;
      for (const auto& s : strata) {
        // Rounding can move a probe up by as much as 0.125 m, which would lift the 0.1 m one into
        // the air: top = 5.24 gives 5.14, nearest to the voxel at 5.25. That probe therefore uses
        // the top voxel found above.
        float wy = s.depth < 0.25f ? shape.origin.y + static_cast<float>(top_voxel) * 0.25f : top - s.depth;
        int y = static_cast<int>(std::lround((wy - shape.origin.y) / 0.25f));
        int want = s.layer < 0 ? h->dominant_layer(x, z) : s.layer;
        EXPECT_EQ(v.texture_at({g.x, y, g.z}), want) << s.depth << " m below (" << x << ", " << z << ")";
      }
    }
}

}  // namespace
}  // namespace dd
