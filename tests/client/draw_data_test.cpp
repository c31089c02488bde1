// The renderer's pure helpers: the height terrain's mesh, the shovel's swing pose and the frame
// statistics.
#ifdef DD_HAVE_CLIENT
#include <gtest/gtest.h>

#include "client/frame_stats.hpp"
#include "client/gl/height_terrain_mesh.hpp"
#include "client/gl/swing_pose.hpp"
#include "client/gl/terrain_palette.hpp"

namespace dd::client {
namespace {

HeightTerrainData flat_two_layers() {
  HeightTerrainData d;
  d.size = {10, 10, 10};
  d.heightmap_resolution = 11;
  d.heights.assign(121, 0.5f);
  d.layers = {{"Grass"}, {"Sand"}};
  d.alphamap_width = d.alphamap_height = 2;
  // Left column grass, right column sand.
  d.alphamap = {1, 0, 0, 1, 1, 0, 0, 1};
  return d;
}

TEST(HeightTerrainMesh, OneVertexPerSampleWithLayerWeightsAndAHole) {
  HeightTerrainData d = flat_two_layers();
  auto mesh = build_height_terrain_mesh(d, {0, 0}, {0, 0});
  ASSERT_EQ(mesh->vertex_count(), 121u);
  EXPECT_EQ(mesh->triangle_count(), 200u);
  EXPECT_FLOAT_EQ(mesh->vertices()[0].y, 5.0f);
  EXPECT_NEAR(mesh->normals()[60].y, 1.0f, 1e-4f);
  EXPECT_EQ(mesh->uvs(1)[0], glm::vec4(1, 0, 0, 0)) << "grass at the left";
  EXPECT_EQ(mesh->uvs(1)[10], glm::vec4(0, 1, 0, 0)) << "sand at the right";
  // A 4 x 4 m hole leaves out the 16 quads whose centres lie in it.
  auto holed = build_height_terrain_mesh(d, {3, 3}, {7, 7});
  EXPECT_EQ(holed->triangle_count(), 200u - 32u);
  auto bad = flat_two_layers();
  bad.heights.resize(10);
  EXPECT_EQ(build_height_terrain_mesh(bad, {0, 0}, {0, 0})->vertex_count(), 0u) << "short data draws nothing";
}

TEST(SwingPose, RestsWhenIdleAndStrikesDuringTheSwing) {
  EXPECT_EQ(swing_pose("Idle", 0.5f).pitch_degrees, 0.0f);
  EXPECT_EQ(swing_pose("", 0.5f).pitch_degrees, 0.0f);
  EXPECT_LT(swing_pose("Swing", 0.3f).pitch_degrees, 0.0f) << "drawn back";
  EXPECT_GT(swing_pose("Swing", 0.5f).pitch_degrees, 40.0f) << "struck forward";
  EXPECT_NEAR(swing_pose("Swing", 0.0f).pitch_degrees, 0.0f, 1e-4f);
  EXPECT_NEAR(swing_pose("Swing", 0.999f).pitch_degrees, 0.0f, 0.1f) << "back at rest at the end";
}

TEST(TerrainPalette, LayerNamesPickTheirLook) {
  EXPECT_GT(layer_look("Grass", 3).light.y, layer_look("Grass", 3).light.x);
  EXPECT_EQ(layer_look("SAND layer", 0).light, layer_look("Sand", 0).light);
  EXPECT_NE(layer_look("unknown", 0).light, layer_look("unknown", 1).light) << "by index otherwise";
}

TEST(FrameStats, MedianAndNinetyNinthPercentile) {
  FrameStats s;
  EXPECT_EQ(s.quantile(0.5), 0.0);
  for (int i = 1; i <= 100; ++i) s.add(i, 10, 1000);
  EXPECT_EQ(s.quantile(0.5), 50.0);
  EXPECT_EQ(s.quantile(0.99), 99.0);
  EXPECT_EQ(s.summary(), "client: 100 frames, median 50.00 ms, p99 99.00 ms, draws 10, triangles 1000");
}

}  // namespace
}  // namespace dd::client
#endif
