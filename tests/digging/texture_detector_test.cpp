#include "digging/texture_detector.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/gfx/debug_draw.hpp"
#include "platform/physics/collider.hpp"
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
    s.service->modify({2.0f, 4.0f, 4.0f}, dd::BrushType::Sphere, dd::ActionType::Paint, 2, 1.0f, 1.5f, 8.0f,
                      false, false);
    s.service->modify({6.0f, 4.0f, 4.0f}, dd::BrushType::Sphere, dd::ActionType::Paint, 13, 1.0f, 1.5f, 8.0f,
                      false, false);
    EXPECT_EQ(probe_down(te, {2.0f, 7.0f, 4.0f}), "name: layer2 | index: 2");
    // Layer 13 is beyond the plain terrain's four layers; material type 1 carries only 8.
    EXPECT_EQ(probe_down(te, {6.0f, 7.0f, 4.0f}),
              type == 1 ? "name: unknown | index: 7" : "name: unknown | index: 13");
  }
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
