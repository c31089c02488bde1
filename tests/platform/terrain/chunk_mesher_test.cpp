#include "platform/terrain/chunk_mesher.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/terrain/terrain_generator.hpp"
#include "tests/platform/terrain/terrain_test_support.hpp"

namespace dd {
namespace {

// A volume of 2x2x2 chunks holding a ball of ground around the shared corner of all eight chunks.
VoxelVolume ball_volume(float radius_m, int texture_for_upper_half = 0) {
  VoxelVolume v({2, 2, 2}, 0.25f);
  glm::vec3 centre(8.0f);
  for (int n = 0; n < 8; ++n) {
    glm::ivec3 c = v.chunk_coord(n);
    VoxelChunk& ch = v.chunk(c);
    ch.make_dense();
    for (int z = 0; z < kChunkSize; ++z)
      for (int y = 0; y < kChunkSize; ++y)
        for (int x = 0; x < kChunkSize; ++x) {
          glm::vec3 p = glm::vec3(c * kChunkSize + glm::ivec3(x, y, z)) * 0.25f;
          int i = voxel_index(x, y, z);
          ch.distances()[i] = quantise_distance((glm::length(p - centre) - radius_m) / 0.25f);
          ch.set_texture(i, p.y > centre.y ? static_cast<uint8_t>(texture_for_upper_half) : 0);
        }
  }
  return v;
}

TEST(ChunkMesher, ClosedSurfaceAcrossChunkBordersHasNoGaps) {
  VoxelVolume v = ball_volume(3.1f);
  auto meshes = mesh_all(v, 0);
  ASSERT_EQ(meshes.size(), 8u);  // every chunk holds a part of the ball
  std::vector<const TriangleGrid*> grids;
  for (auto& m : meshes) grids.push_back(m.grid.get());
  auto edges = test::directed_edges(grids);
  // Watertight and consistently wound: every edge is used once in each direction.
  for (auto& [k, n] : edges) {
    auto [ax, ay, az, bx, by, bz] = k;
    EXPECT_EQ(n, 1) << "edge used " << n << " times";
    EXPECT_EQ(edges.count({bx, by, bz, ax, ay, az}), 1u) << "open edge at " << ax << "," << ay << "," << az;
  }
}

TEST(ChunkMesher, TrianglesFaceTheAirAndMatchTheNormals) {
  VoxelVolume v = ball_volume(3.1f);
  for (auto& m : mesh_all(v, 0)) {
    const auto& g = *m.grid;
    const Mesh& mesh = *m.mesh;
    // One copy of the positions and triangles, which the probe's shared numbering relies on.
    ASSERT_EQ(m.mesh->triangles(0).data(), g.indices.data());
    ASSERT_EQ(m.mesh->vertices().data(), g.positions.data());
    for (size_t t = 0; t < g.triangle_count(); ++t) {
      uint32_t a = g.indices[3 * t], b = g.indices[3 * t + 1], c = g.indices[3 * t + 2];
      glm::vec3 fn = glm::cross(g.positions[b] - g.positions[a], g.positions[c] - g.positions[a]);
      glm::vec3 centre = (g.positions[a] + g.positions[b] + g.positions[c]) / 3.0f;
      EXPECT_GT(glm::dot(fn, centre - glm::vec3(8.0f)), 0.0f);  // outward from the ball
      EXPECT_GT(glm::dot(fn, mesh.normal_at(a) + mesh.normal_at(b) + mesh.normal_at(c)), 0.0f);
    }
    for (auto& p : g.positions) EXPECT_NEAR(glm::length(p - glm::vec3(8.0f)), 3.1f, 0.08f);
  }
}

TEST(ChunkMesher, GridCellsListEveryTriangleWhereItLies) {
  VoxelVolume v = ball_volume(3.1f);
  for (auto& m : mesh_all(v, 0)) {
    const auto& g = *m.grid;
    ASSERT_EQ(g.cell_start.size(), static_cast<size_t>(g.dims.x * g.dims.y * g.dims.z) + 1);
    for (size_t t = 0; t < g.triangle_count(); ++t) {
      // Each vertex's cell must list the triangle.
      for (int k = 0; k < 3; ++k) {
        // A vertex on a cell face belongs to the cells on both sides; one of them must list it.
        glm::vec3 f = (g.positions[g.indices[3 * t + k]] - g.origin) / g.cell_size;
        glm::ivec3 lo = glm::clamp(glm::ivec3(glm::floor(f - 1e-4f)), glm::ivec3(0), g.dims - 1);
        glm::ivec3 hi = glm::clamp(glm::ivec3(glm::floor(f + 1e-4f)), glm::ivec3(0), g.dims - 1);
        bool listed = false;
        for (int z = lo.z; z <= hi.z; ++z)
          for (int y = lo.y; y <= hi.y; ++y)
            for (int x = lo.x; x <= hi.x; ++x) {
              int ci = g.cell_index(x, y, z);
              for (uint32_t i = g.cell_start[ci]; i < g.cell_start[ci + 1]; ++i)
                listed |= g.cell_triangles[i] == t / g.entry_triangles;
            }
        EXPECT_TRUE(listed) << "triangle " << t << " at " << f.x << "," << f.y << "," << f.z;
      }
    }
  }
}

TEST(ChunkMesher, UniformChunksHaveNoMeshAndStayCompact) {
  VoxelVolume v({3, 3, 3}, 0.25f);
  for (int n = 0; n < 27; ++n) v.chunk(v.chunk_coord(n)).set_uniform(kGroundDistance, 3);
  PaddedSamples s;
  EXPECT_FALSE(v.gather({1, 1, 1}, s));
  EXPECT_TRUE(mesh_all(v, 0).empty());
  EXPECT_EQ(v.mixed_chunk_count(), 0u);
  EXPECT_LT(v.memory_bytes(), 27u * 64u);
  VoxelChunk& c = v.chunk({1, 1, 1});
  c.make_dense();
  EXPECT_EQ(c.memory_bytes() - sizeof(VoxelChunk), 3u * kChunkVoxels / 2);  // 1.5 bytes per voxel
  EXPECT_TRUE(c.try_compact());
}

struct ChannelCase {
  int material_type;
  int layer;
  int set;      // expected 4-weight set
  int channel;  // uv channel, -1 the tangent
};

TEST(ChunkMesher, WeightsSitInTheChannelsOfTheMaterialType) {
  const ChannelCase cases[] = {{0, 2, 0, 1}, {0, 6, 1, 2},  {0, 9, 2, 3},  {0, 14, 3, -1},
                               {1, 1, 0, 2}, {1, 5, 1, 3},  {1, 12, 1, 3}, {2, 3, 0, 1},
                               {2, 7, 1, 2}, {2, 11, 2, 3}, {2, 13, 3, 4}, {5, 13, 3, -1}};
  for (const auto& tc : cases) {
    SCOPED_TRACE("material type " + std::to_string(tc.material_type) + " layer " + std::to_string(tc.layer));
    VoxelVolume v = ball_volume(3.1f, tc.layer);
    ChunkMeshData m = mesh_all(v, tc.material_type)[7];  // the upper chunk: painted layer only
    ASSERT_FALSE(m.empty());
    int expect_layer = tc.material_type == 1 ? std::min(tc.layer, 7) : tc.layer;  // type 1 has 8 layers
    auto src = [&](uint32_t i) {
      return tc.channel < 0 ? m.mesh->tangent_at(i) : m.mesh->uv_at(tc.channel, i);
    };
    if (tc.channel >= 0) {
      ASSERT_EQ(m.mesh->uv_dimension(tc.channel), 4);
    }
    int top = 0;
    for (uint32_t i = 0; i < m.mesh->vertices().size(); ++i) {
      if (m.mesh->vertices()[i].y < 8.3f) continue;  // well inside the painted half
      ++top;
      EXPECT_FLOAT_EQ(src(i)[expect_layer % 4], 1.0f);
      auto w = read_vertex_weights(*m.mesh, tc.material_type, i);
      ASSERT_EQ(static_cast<int>(w.size()), tc.material_type == 1 ? 8 : 16);
      for (size_t l = 0; l < w.size(); ++l)
        EXPECT_FLOAT_EQ(w[l], static_cast<int>(l) == expect_layer ? 1.0f : 0.0f);
    }
    EXPECT_GT(top, 10);
    EXPECT_EQ(m.mesh->uv_dimension(0), 2);  // plain texture coordinates stay in channel 0
  }
}

}  // namespace
}  // namespace dd

namespace dd {
namespace {

// One chunk's worth of flat ground (top at y = 4 m in a 2 x 2 x 2 volume), in strata, with `digs`
// applied; returns the occlusion (0-1) of the vertex nearest each probe point.
struct OcclusionField {
  VoxelVolume v = test::flat_volume({2, 2, 2}, 4.0f);
  std::vector<float> at(const std::vector<glm::vec3>& probes) const {
    std::vector<float> ao(probes.size(), -1.0f), best(probes.size(), 1e9f);
    for (const auto& m : mesh_all(v, 0))
      for (uint32_t i = 0; i < m.mesh->vertex_count(); ++i)
        for (size_t p = 0; p < probes.size(); ++p) {
          const float d = glm::length(m.mesh->vertices()[i] - probes[p]);
          if (d < best[p]) best[p] = d, ao[p] = packed::from_unorm8(m.mesh->packed()[i].ao);
        }
    return ao;
  }
};

TEST(ChunkMesher, OcclusionDarkensHolesWithDepthAndLeavesOpenGroundAndRimsLit) {
  OcclusionField f;
  // A narrow shaft 2 m deep (0.6 m across), and a square pit 3 m wide and 1 m deep with vertical walls.
  for (float y = 2.2f; y <= 4.2f; y += 0.1f)
    apply_modification(f.v, {.point = {5.0f, y, 5.0f}, .size = 0.3f});
  for (float x = 1.5f; x < 4.0f; x += 1.0f)
    for (float z = 1.5f; z < 4.0f; z += 1.0f)
      apply_modification(f.v, {.point = {x, 3.5f, z}, .brush = BrushType::Cube, .size = 0.5f});
  const std::vector<float> ao = f.at({
      {6.5f, 4.0f, 6.5f},   // open flat ground
      {5.0f, 4.0f, 5.5f},   // the shaft's rim
      {5.0f, 3.6f, 5.25f},  // its wall near the top
      {5.0f, 2.6f, 5.25f},  // its wall deep down
      {5.0f, 1.9f, 5.0f},   // its bottom
      {2.5f, 3.0f, 2.5f},   // the middle of the pit's floor
      {1.1f, 3.05f, 2.5f},  // the crease where the floor meets a wall
      {1.1f, 3.05f, 1.1f},  // a corner of the floor
  });
  const float flat = ao[0], rim = ao[1], wall_top = ao[2], wall_deep = ao[3], bottom = ao[4], floor = ao[5],
              crease = ao[6], corner = ao[7];
  EXPECT_EQ(flat, 1.0f);
  EXPECT_EQ(rim, 1.0f);
  EXPECT_LT(wall_deep, wall_top);
  EXPECT_LT(bottom, 0.5f * rim);
  EXPECT_LT(crease, floor);
  EXPECT_LT(corner, crease);
  EXPECT_EQ(floor, flat);  // 1.5 m from every wall of a pit 1 m deep: the whole sky
}

TEST(ChunkMesher, DugWallsShowTheStrataBelowTheGrass) {
  OcclusionField f;
  apply_modification(f.v, {.point = {4.0f, 2.5f, 4.0f}, .brush = BrushType::Cube, .size = 1.5f});
  // The wall of the pit 1.5 m deep: grass only in the top voxel, then soil, then clay at its foot.
  int grass = 0, soil = 0, clay = 0;
  for (const auto& m : mesh_all(f.v, 0))
    for (uint32_t i = 0; i < m.mesh->vertex_count(); ++i) {
      const glm::vec3 p = m.mesh->vertices()[i];
      if (std::abs(p.x - 2.5f) > 0.05f || std::abs(p.z - 4.0f) > 1.0f) continue;
      const std::vector<float> w = read_vertex_weights(*m.mesh, 0, i);
      const int layer = static_cast<int>(std::max_element(w.begin(), w.end()) - w.begin());
      grass += layer == 0 && p.y < 3.5f;  // the top voxel's cells reach down to 3.5 m
      soil += layer == static_cast<int>(terrain_layer::Dirt) && p.y > 2.6f;
      clay += layer == static_cast<int>(terrain_layer::Clay) && p.y < 2.3f;
    }
  EXPECT_EQ(grass, 0);
  EXPECT_GT(soil, 20);
  EXPECT_GT(clay, 5);
}

}  // namespace
}  // namespace dd
