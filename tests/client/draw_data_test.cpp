// The renderer's pure helpers: the height terrain's tiles, which draws lie on level ground, the
// shovel's swing pose, the generated ground textures and the frame statistics.
#ifdef DD_HAVE_CLIENT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "client/frame_stats.hpp"
#include "client/gl/frustum.hpp"
#include "client/gl/ground_textures.hpp"
#include "client/gl/height_terrain_mesh.hpp"
#include "client/gl/mesh_cache.hpp"
#include "client/gl/mesh_cluster.hpp"
#include "client/gl/swing_pose.hpp"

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

// What one level of every tile covers: the ground's area seen from above and its triangles, and the
// skirt triangles (those reaching below the flat ground).
struct LevelCover {
  float area = 0;
  int surface = 0, skirts = 0;
  bool skirt_in_hole = false;
};
LevelCover cover(const HeightTerrainTiles& t, int level, glm::vec2 hole_min = {0, 0},
                 glm::vec2 hole_max = {0, 0}) {
  LevelCover c;
  const auto& v = t.mesh->vertices();
  for (const auto& tile : t.tiles) {
    const auto& tris = t.mesh->triangles(tile.first_submesh + level);
    for (size_t k = 0; k + 2 < tris.size(); k += 3) {
      glm::vec3 a = v[tris[k]], b = v[tris[k + 1]], e = v[tris[k + 2]];
      if (std::min({a.y, b.y, e.y}) < 4.99f) {
        ++c.skirts;
        glm::vec3 m = (a + b + e) / 3.0f;
        c.skirt_in_hole |= m.x > hole_min.x && m.x < hole_max.x && m.z > hole_min.y && m.z < hole_max.y;
        continue;
      }
      ++c.surface;
      c.area += 0.5f * std::fabs((b.x - a.x) * (e.z - a.z) - (e.x - a.x) * (b.z - a.z));
    }
  }
  return c;
}

TEST(HeightTerrainTiles, EveryLevelCoversTheGroundWithFewerTrianglesAndSkirtsTheSeams) {
  HeightTerrainData d = flat_two_layers();
  // 10 x 10 quads in tiles of 8: two tiles a side, the second one 2 quads wide.
  HeightTerrainTiles t = build_height_terrain_tiles(d, {0, 0}, {0, 0}, 257, 8);
  ASSERT_EQ(t.tiles.size(), 4u);
  int last = 1 << 30;
  for (int level = 0; level < HeightTerrainTiles::kLevels; ++level) {
    LevelCover c = cover(t, level);
    EXPECT_NEAR(c.area, 100.0f, 1e-3f) << "level " << level << " leaves a gap or covers twice";
    EXPECT_LT(c.surface, last) << "level " << level << " is no coarser";
    EXPECT_GT(c.skirts, 0) << "level " << level << " has open seams";
    last = c.surface;
  }
  EXPECT_EQ(cover(t, 0).surface, 200) << "full detail is one quad per sample";
  EXPECT_EQ(cover(t, 1).surface, 50) << "tiles of 8 and 2 quads halve to 4 and 1";
  // Weights and normals come from the samples: grass at the left, sand at the right, facing up.
  const auto& v = t.mesh->vertices();
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i].y < 4.99f) continue;
    EXPECT_NEAR(t.mesh->normals()[i].y, 1.0f, 1e-4f);
    if (v[i].x < 4.0f) {
      EXPECT_EQ(t.mesh->uvs(1)[i], glm::vec4(1, 0, 0, 0)) << "grass at the left";
    }
    if (v[i].x > 6.0f) {
      EXPECT_EQ(t.mesh->uvs(1)[i], glm::vec4(0, 1, 0, 0)) << "sand at the right";
    }
  }
}

TEST(HeightTerrainTiles, EveryLevelEndsExactlyAtTheHole) {
  HeightTerrainData d = flat_two_layers();
  // A 4 x 4 m hole off the coarse levels' grid leaves out the 16 quads whose centres lie in it, at
  // full detail and at every coarser level alike, and no skirt hangs into it.
  HeightTerrainTiles t = build_height_terrain_tiles(d, {3, 3}, {7, 7}, 257, 4);
  EXPECT_EQ(cover(t, 0, {3, 3}, {7, 7}).surface, 200 - 32);
  for (int level = 0; level < HeightTerrainTiles::kLevels; ++level) {
    LevelCover c = cover(t, level, {3, 3}, {7, 7});
    EXPECT_NEAR(c.area, 100.0f - 16.0f, 1e-3f) << "level " << level;
    EXPECT_FALSE(c.skirt_in_hole) << "level " << level;
  }
  auto bad = flat_two_layers();
  bad.heights.resize(10);
  EXPECT_EQ(build_height_terrain_tiles(bad, {0, 0}, {0, 0}).mesh->vertex_count(), 0u)
      << "short data draws nothing";
}

TEST(HeightTerrainTiles, FarTilesTakeCoarserLevels) {
  EXPECT_EQ(height_tile_level(0.0f, 0.5f), 0);
  int last = 0;
  for (float dist = 0.0f; dist < 200.0f; dist += 5.0f) {
    int level = height_tile_level(dist, 0.5f);
    EXPECT_GE(level, last) << dist << " m";
    last = level;
  }
  EXPECT_EQ(last, HeightTerrainTiles::kLevels - 1);
  EXPECT_EQ(height_tile_level(30.0f, 0.5f), 1) << "30 m is 60 samples of half a metre";
  EXPECT_EQ(height_tile_level(30.0f, 1.0f), 0) << "but only 30 of a metre";
}

// A flat 8 x 8 m chunk surface at 0.25 m, all grass, as the terrain's mesher makes one.
std::shared_ptr<Mesh> flat_chunk() {
  auto m = std::make_shared<Mesh>();
  const int n = 33;
  std::vector<glm::vec3> pos, nrm;
  std::vector<glm::vec4> grass;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      pos.emplace_back(i * 0.25f, 2.0f + 0.01f * static_cast<float>((i * 7 + j * 3) % 5), j * 0.25f);
      nrm.emplace_back(0, 1, 0);
      grass.emplace_back(1, 0, 0, 0);
    }
  std::vector<uint32_t> tris;
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      uint32_t a = static_cast<uint32_t>(i + n * j), b = a + 1, e = a + n, f = e + 1;
      tris.insert(tris.end(), {a, e, b, b, e, f});
    }
  m->set_vertices(pos);
  m->set_normals(nrm);
  m->set_uvs(1, grass);
  m->set_triangles(tris, 0);
  return m;
}

TEST(MeshCluster, AFarChunkKeepsItsEdgeAndItsGroundWithFewerTriangles) {
  auto chunk = flat_chunk();
  // The chunk's cube reaches from 0 to 8 m; the surface runs through it at 2 m.
  auto far = cluster_mesh(*chunk, 1.0f, glm::vec3(0), glm::vec3(8), 0.3f);
  EXPECT_LT(far->triangle_count() * 3, chunk->triangle_count()) << far->triangle_count();
  // The same ground once over, seen from above: no hole, no fold.
  float area = 0;
  const auto& v = far->vertices();
  const auto& t = far->triangles(0);
  for (size_t k = 0; k + 2 < t.size(); k += 3) {
    glm::vec3 a = v[t[k]], b = v[t[k + 1]], e = v[t[k + 2]];
    area += 0.5f * ((e.x - a.x) * (b.z - a.z) - (b.x - a.x) * (e.z - a.z));
  }
  EXPECT_NEAR(area, 64.0f, 0.5f);
  // Every vertex of the edge, where a neighbour at full detail meets it, is still exactly there.
  for (const glm::vec3& p : chunk->vertices()) {
    if (std::min({p.x, p.z, 8.0f - p.x, 8.0f - p.z}) >= 0.3f) continue;
    EXPECT_NE(std::find(v.begin(), v.end(), p), v.end()) << p.x << " " << p.z;
  }
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_EQ(far->uvs(1)[i], glm::vec4(1, 0, 0, 0)) << "averaged weights stay grass";
    EXPECT_NEAR(far->normals()[i].y, 1.0f, 1e-5f);
  }
  EXPECT_EQ(cluster_mesh(Mesh(), 1.0f, glm::vec3(0), glm::vec3(8), 0.3f)->vertex_count(), 0u);
}

// A draw takes the level ground's program only if every normal its triangles reach leans less than
// the bound on both axes, as floats or packed; a normal pointing down or missing is not level.
TEST(LevelNormals, EveryUsedNormalMustLeanLessThanTheBound) {
  const float under = kLevelSlope * 0.95f, over = kLevelSlope * 1.05f;
  struct Case {
    glm::vec3 odd;  // the third vertex's normal (the other two point straight up)
    bool level;
  } cases[] = {
      {{0, 1, 0}, true},      {{under, 1, -under}, true}, {{over, 1, 0}, false},
      {{0, 1, -over}, false}, {{0, -1, 0}, false},        {{0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    for (bool packed : {false, true}) {
      Mesh m;
      m.set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}});
      const std::vector<glm::vec3> normals = {{0, 1, 0}, {0, 1, 0}, c.odd, {1, 0, 0}};
      if (packed) {
        std::vector<PackedVertex> p(4);
        for (size_t i = 0; i < 4; ++i) p[i].normal = packed::pack_normal(normals[i]);
        m.set_packed(std::move(p), PackedLayout{});
      } else {
        m.set_normals(normals);
      }
      SCOPED_TRACE(testing::Message() << "odd normal " << c.odd.x << "," << c.odd.y << "," << c.odd.z
                                      << (packed ? " packed" : ""));
      EXPECT_EQ(level_normals(m, {0, 1, 2}), c.level);
      // The fourth vertex (a wall's) counts only where a triangle uses it.
      EXPECT_FALSE(level_normals(m, {0, 1, 3}));
    }
  }
  Mesh m;
  m.set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  m.set_normals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
  EXPECT_FALSE(level_normals(m, {}));
  EXPECT_FALSE(level_normals(m, {0, 1, 7}));  // an index past the vertices
}

TEST(SwingPose, RestsWhenIdleAndStrikesDuringTheSwing) {
  EXPECT_EQ(swing_pose("Idle", 0.5f).pitch_degrees, 0.0f);
  EXPECT_EQ(swing_pose("", 0.5f).pitch_degrees, 0.0f);
  EXPECT_LT(swing_pose("Swing", 0.3f).pitch_degrees, 0.0f) << "drawn back";
  EXPECT_GT(swing_pose("Swing", 0.5f).pitch_degrees, 40.0f) << "struck forward";
  EXPECT_NEAR(swing_pose("Swing", 0.0f).pitch_degrees, 0.0f, 1e-4f);
  EXPECT_NEAR(swing_pose("Swing", 0.999f).pitch_degrees, 0.0f, 0.1f) << "back at rest at the end";
}

TEST(GroundTextures, LayerNamesPickTheirGround) {
  EXPECT_EQ(ground_for_layer("Grass", 3), Ground::Grass);
  EXPECT_EQ(ground_for_layer("SAND layer", 0), Ground::Sand);
  EXPECT_EQ(ground_for_layer("Dirt", 0), Ground::Soil);
  EXPECT_EQ(ground_for_layer("Rock", 0), Ground::Stone);
  EXPECT_EQ(ground_for_layer("Bedrock", 0), Ground::Bedrock) << "not stone, although it holds \"rock\"";
  EXPECT_NE(ground_for_layer("unknown", 0), ground_for_layer("unknown", 1)) << "by index otherwise";
}

TEST(GroundTextures, EachGroundHasItsOwnColourAndTilesWithoutASeam) {
  constexpr int n = 64;
  auto mean = [](const std::vector<uint8_t>& px) {
    glm::dvec3 m(0.0);
    for (size_t i = 0; i < px.size(); i += 4) m += glm::dvec3(px[i], px[i + 1], px[i + 2]);
    return m / static_cast<double>(px.size() / 4);
  };
  glm::dvec3 grass = mean(ground_pixels(Ground::Grass, n)), soil = mean(ground_pixels(Ground::Soil, n)),
             clay = mean(ground_pixels(Ground::Clay, n)), stone = mean(ground_pixels(Ground::Stone, n)),
             bedrock = mean(ground_pixels(Ground::Bedrock, n));
  EXPECT_GT(grass.y, grass.x + 15) << "grass is green";
  EXPECT_GT(soil.x, soil.z + 25) << "soil is brown";
  EXPECT_GT(soil.x, soil.y);
  EXPECT_GT(clay.x - clay.y, soil.x - soil.y) << "clay is redder than soil";
  EXPECT_LT(std::abs(stone.x - stone.z), 12) << "stone is grey";
  EXPECT_LT(bedrock.x + bedrock.y + bedrock.z, stone.x + stone.y + stone.z) << "bedrock is darker";
  for (int g = 0; g < kGroundCount; ++g) {
    std::vector<uint8_t> px = ground_pixels(static_cast<Ground>(g), n);
    auto at = [&](int x, int y, int k) {
      return static_cast<double>(px[(static_cast<size_t>(y) * n + x) * 4 + k]);
    };
    // The step across the wrap (last column to the first, last row to the first) is no larger than a
    // step inside the picture.
    double inside = 0, across = 0;
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) {
        inside +=
            std::abs(at(n / 2, i, k) - at(n / 2 - 1, i, k)) + std::abs(at(i, n / 2, k) - at(i, n / 2 - 1, k));
        across += std::abs(at(0, i, k) - at(n - 1, i, k)) + std::abs(at(i, 0, k) - at(i, n - 1, k));
      }
    EXPECT_LT(across, inside * 1.6 + 50) << "ground " << g << " shows a seam where it repeats";
    EXPECT_GT(inside, 2.0 * n) << "ground " << g << " is flat, with no detail";
  }
}

// Each cell's four corners are its neighbours' corners too, across the wrap as well: a mismatch would
// show as a straight seam through the clouds.
TEST(GroundTextures, CloudLatticeCellsShareTheirCorners) {
  constexpr int n = 16;
  const std::vector<uint8_t> px = cloud_lattice_pixels(n);
  ASSERT_EQ(px.size(), static_cast<size_t>(n * n * 4));
  auto at = [&](int x, int y, int corner) {
    return px[(static_cast<size_t>(y % n) * n + x % n) * 4 + corner];
  };
  int low = 255, high = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      EXPECT_EQ(at(x, y, 1), at(x + 1, y, 0)) << x << "," << y;
      EXPECT_EQ(at(x, y, 2), at(x, y + 1, 0)) << x << "," << y;
      EXPECT_EQ(at(x, y, 3), at(x + 1, y + 1, 0)) << x << "," << y;
      low = std::min<int>(low, at(x, y, 0)), high = std::max<int>(high, at(x, y, 0));
    }
  EXPECT_GT(high - low, 150) << "the lattice's values spread over the range";
}

// A prop is kept while any of its sphere may show: one straddling a side plane, or in front of the
// eye, is drawn; one wholly beside, behind or past the far plane is not.
TEST(Frustum, SpheresOutsideAnyPlaneAreCulled) {
  const Frustum f(glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f));
  struct Case {
    glm::vec3 centre;
    float radius;
    bool shown;
  } cases[] = {{{0, 0, -10}, 0.5f, true},   {{0, 0, 10}, 0.5f, false},   {{40, 0, -10}, 0.5f, false},
               {{40, 0, -10}, 40.0f, true}, {{0, 0, -150}, 1.0f, false}, {{0, 0, -100.5f}, 1.0f, true}};
  for (const Case& c : cases)
    EXPECT_EQ(f.intersects_sphere(c.centre, c.radius), c.shown) << c.centre.x << " " << c.centre.z;
}

TEST(FrameStats, MedianAndNinetyNinthPercentile) {
  FrameStats s;
  EXPECT_EQ(s.quantile(0.5), 0.0);
  for (int i = 1; i <= 100; ++i) s.add(i, 10, 1000);
  EXPECT_EQ(s.quantile(0.5), 50.0);
  EXPECT_EQ(s.quantile(0.99), 99.0);
  EXPECT_EQ(s.summary(), "client: 100 frames, median 50.00 ms, p99 99.00 ms, draws 10, triangles 1000");
  // The CPU clock's span over the frames after the first, averaged.
  FrameStats c;
  for (double cpu : {100.0, 130.0, 150.0, 190.0}) c.add(10, 1, 1, cpu);
  EXPECT_EQ(c.summary(),
            "client: 4 frames, median 10.00 ms, p99 10.00 ms, draws 1, triangles 1, CPU 30.0 ms a frame");
}

}  // namespace
}  // namespace dd::client
#endif
