#include "platform/terrain/terrain_brush.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "platform/terrain/chunk_mesher.hpp"
#include "platform/terrain/terrain_generator.hpp"
#include "tests/platform/terrain/terrain_test_support.hpp"

namespace dd {
namespace {

// 3 x 2 x 3 chunks of 0.25 m voxels (24 x 16 x 24 m) with a wavy surface that crosses the border
// between the two chunk layers, in strata by depth.
VoxelVolume wavy_volume() {
  VoxelVolume v({3, 2, 3}, 0.25f);
  for (int cn = 0; cn < static_cast<int>(v.chunk_total()); ++cn) {
    const glm::ivec3 c = v.chunk_coord(cn);
    VoxelChunk& ch = v.chunk(c);
    ch.make_dense();
    for (int z = 0; z < kChunkSize; ++z)
      for (int y = 0; y < kChunkSize; ++y)
        for (int x = 0; x < kChunkSize; ++x) {
          const glm::vec3 p = glm::vec3(c * kChunkSize + glm::ivec3(x, y, z)) * 0.25f;
          const float h = 8.0f + 1.2f * std::sin(p.x * 0.5f) * std::cos(p.z * 0.4f);
          const int i = voxel_index(x, y, z);
          ch.distances()[i] = quantise_distance((p.y - h) / 0.25f);
          ch.set_texture(i, stratum(h - p.y, 0));
        }
  }
  return v;
}

std::map<int, ChunkMeshData> mesh_everything(const VoxelVolume& v) {
  std::map<int, ChunkMeshData> out;
  for (auto& m : mesh_all(v, 0)) out[v.chunk_number(m.chunk)] = std::move(m);
  return out;
}

// The same mesh, attribute byte for attribute byte (the occlusion included).
::testing::AssertionResult same_mesh(const ChunkMeshData& a, const ChunkMeshData& b) {
  if (a.empty() != b.empty()) return ::testing::AssertionFailure() << "one of them has no surface";
  if (a.empty()) return ::testing::AssertionSuccess();
  if (a.mesh->vertices() != b.mesh->vertices()) return ::testing::AssertionFailure() << "positions differ";
  if (a.mesh->triangles(0) != b.mesh->triangles(0))
    return ::testing::AssertionFailure() << "triangles differ";
  const auto &pa = a.mesh->packed(), &pb = b.mesh->packed();
  if (pa.size() != pb.size() || std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(PackedVertex)) != 0) {
    for (size_t i = 0; i < std::min(pa.size(), pb.size()); ++i)
      if (pa[i].ao != pb[i].ao)
        return ::testing::AssertionFailure() << "occlusion of vertex " << i << " differs";
    return ::testing::AssertionFailure() << "normals or weights differ";
  }
  return ::testing::AssertionSuccess();
}

TEST(TerrainBrush, EditsRemeshEveryChunkWhoseMeshTheyChangeAndNoStaleBordersRemain) {
  VoxelVolume v = wavy_volume();
  std::map<int, ChunkMeshData> shown = mesh_everything(v);
  ChunkMesher mesher;
  PaddedSamples samples;
  // Chunk borders lie at 8 and 16 m in x and z, and at 8 m in y (the wavy surface crosses it). The
  // edits sit on them, at their corners, and a few voxels off them, where only the occlusion (which
  // reaches kAoMargin voxels sideways and up) or the one-voxel border padding reaches across.
  struct Edit {
    glm::vec3 point;
    Modification m;
  };
  const float off = (kAoMargin - 1) * 0.25f;  // inside the occlusion's reach of the border
  const Edit edits[] = {
      {{8.0f, 8.0f, 4.0f}, {.opacity = 0.5f, .size = 0.5f}},
      {{8.0f, 8.0f, 8.0f}, {.opacity = 0.5f, .size = 0.5f}},
      {{16.0f, 8.3f, 16.0f}, {.opacity = 1.0f, .size = 1.2f}},
      {{8.0f + off, 8.0f, 12.0f}, {.size = 0.4f}},
      {{12.0f, 8.0f, 16.0f - off}, {.size = 0.4f}},
      {{4.0f, 8.0f - off, 4.0f}, {.size = 0.4f}},
      // A pocket just above the layer border (the surface is at 9.2 m here): the chunk below sees it
      // only through its rays.
      {{3.14f, 9.0f, 15.7f}, {.size = 0.3f}},
      {{8.0f, 8.0f, 8.0f}, {.action = ActionType::Add, .size = 0.6f}},
      {{16.0f, 7.5f, 8.0f}, {.brush = BrushType::Cube, .size = 0.7f}},
      {{8.0f, 7.0f, 16.0f},
       {.brush = BrushType::Stalagmite, .action = ActionType::Add, .size = 0.8f, .stalagmite_height = 2.0f}},
      {{16.0f, 8.0f, 16.0f}, {.action = ActionType::Paint, .texture_index = 7, .size = 1.0f}},
      {{8.0f, 8.0f, 8.0f}, {.opacity = 0.5f, .size = 2.5f}},  // a big hole over the corner of four
      {{8.0f, 6.0f, 8.0f}, {.opacity = 0.3f, .size = 1.0f}},  // and deeper in it
      {{16.0f + off, 8.0f, 16.0f - off}, {.size = 0.25f}},
      // A lump floating a metre beside the x border and above the layer border (the ground is at
      // 7.9 m there): it shades the chunks beside and below through their rays alone.
      {{9.0f, 8.9f, 12.0f}, {.action = ActionType::Add, .size = 0.3f}},
  };
  std::vector<Edit> all(std::begin(edits), std::end(edits));
  // And seeded random ones of every kind near the borders and corners, where the neighbours' meshes
  // are tested voxel by voxel.
  std::mt19937 rng(3);
  auto near_border = [&rng](float border) {
    return border + std::uniform_real_distribution<float>(-1.6f, 1.6f)(rng);
  };
  for (int i = 0; i < 60; ++i) {
    Modification m;
    m.brush = static_cast<BrushType>(i % 3);
    m.action = static_cast<ActionType>((i / 3) % 3);
    m.size = std::uniform_real_distribution<float>(0.2f, 1.0f)(rng);
    m.opacity = std::uniform_real_distribution<float>(0.3f, 1.0f)(rng);
    m.texture_index = i % 5;
    m.stalagmite_height = 1.5f;
    m.stalagmite_upside_down = i % 2;
    all.push_back(
        {{near_border(i % 2 ? 8.0f : 16.0f), near_border(8.0f), near_border(i % 4 < 2 ? 8.0f : 16.0f)}, m});
  }
  for (size_t i = 0; i < all.size(); ++i) {
    const Edit& e = all[i];
    Modification m = e.m;
    m.point = e.point;
    SCOPED_TRACE("edit at " + std::to_string(m.point.x) + "," + std::to_string(m.point.y) + "," +
                 std::to_string(m.point.z));
    EditResult r = apply_modification(v, m);
    if (i < std::size(edits)) {
      EXPECT_FALSE(r.changed.empty());  // a random one may miss the ground
    }
    for (glm::ivec3 c : r.remesh) {
      ChunkMeshData fresh{c, nullptr, nullptr};
      if (v.gather(c, samples)) fresh = mesher.mesh(samples, c, v.voxel_size(), 0);
      if (fresh.empty())
        shown.erase(v.chunk_number(c));
      else
        shown[v.chunk_number(c)] = std::move(fresh);
    }
    std::map<int, ChunkMeshData> full = mesh_everything(v);
    for (int n = 0; n < static_cast<int>(v.chunk_total()); ++n) {
      const glm::ivec3 c = v.chunk_coord(n);
      SCOPED_TRACE("chunk " + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z));
      const ChunkMeshData none{c, nullptr, nullptr};
      EXPECT_TRUE(same_mesh(shown.count(n) ? shown[n] : none, full.count(n) ? full[n] : none));
    }
  }
}

TEST(TerrainBrush, ChangesNoMeshCanSeeRemeshNothing) {
  // Flat ground at 14 m, in the upper of two chunk layers, and a cave dug with a soft rim in the lower
  // one, 0.8 m below their border. The rim raises the (saturated) distances of the rock above the cave
  // into the upper layer, which the store keeps, but they stay far from any surface: only the cave's
  // chunk is remeshed.
  VoxelVolume v = test::flat_volume({3, 2, 3}, 14.0f);
  EditResult r = apply_modification(v, {.point = {12.0f, 6.2f, 12.0f}, .opacity = 0.2f, .size = 1.0f});
  EXPECT_EQ(r.changed, (std::vector<glm::ivec3>{{1, 0, 1}, {1, 1, 1}}));
  EXPECT_EQ(r.remesh, (std::vector<glm::ivec3>{{1, 0, 1}}));
}

// The bound the remesh rule relies on: every distance the mesher reads (the corners of cells the
// surface crosses) is within kSurfaceReadSteps of zero, on the game's own generated ground and after
// digs of every shape.
TEST(TerrainBrush, DistancesAtTheSurfaceStayWithinTheReachTheRemeshRuleAssumes) {
  const GameTerrainLayout l = game_terrain_layout();
  VoxelVolume v(l.volume.chunks, l.volume.voxel_size);
  auto height = std::make_shared<const HeightTerrainData>(generate_game_height_terrain(l));
  generate_volume(v, l.volume, {height, l.terrain_position, 0.0f});
  const glm::vec3 o = l.volume.origin;
  auto ground_at = [&](float x, float z) {
    return l.terrain_position.y + height->height_at(x - l.terrain_position.x, z - l.terrain_position.z) - o.y;
  };
  const Modification digs[] = {
      {.point = {20.0f, 0, 20.0f}, .opacity = 0.5f, .size = 2.0f},
      {.point = {21.0f, 0, 20.5f}, .brush = BrushType::Cube, .size = 1.0f},
      {.point = {40.0f, 0, 30.0f},
       .brush = BrushType::Stalagmite,
       .size = 1.5f,
       .stalagmite_height = 3.0f,
       .stalagmite_upside_down = true},
      {.point = {40.5f, 0, 31.0f}, .action = ActionType::Add, .opacity = 0.4f, .size = 0.8f}};
  for (Modification m : digs) {
    m.point.y = ground_at(o.x + m.point.x, o.z + m.point.z);
    apply_modification(v, m);
  }
  // The ground round the digs, hills included: 32 x 22 m.
  const glm::ivec3 n = v.voxel_counts();
  int worst = 0;
  for (int z = 56; z < 144; ++z)
    for (int y = 0; y + 1 < n.y; ++y)
      for (int x = 56; x < 184; ++x) {
        int8_t d[8];
        bool ground = false, air = false;
        for (int k = 0; k < 8; ++k) {
          d[k] = v.distance_at({x + (k & 1), y + ((k >> 1) & 1), z + (k >> 2)});
          (d[k] < 0 ? ground : air) = true;
        }
        if (!(ground && air)) continue;
        for (int8_t q : d) worst = std::max(worst, std::abs(int{q}));
      }
  EXPECT_LT(worst, kSurfaceReadSteps);
}

}  // namespace
}  // namespace dd
