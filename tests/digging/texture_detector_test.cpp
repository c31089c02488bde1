#include "digging/texture_detector.hpp"

#include <gtest/gtest.h>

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
