#include <gtest/gtest.h>

#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/heightfield_collider.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "tests/platform/terrain/terrain_test_support.hpp"

namespace dd {
namespace {

constexpr uint32_t kTerrainMask = layer_bit(layer::Terrain);

TerrainChunk* chunk_of(const RaycastHit& h) {
  return h.collider ? h.collider->get_component<TerrainChunk>() : nullptr;
}

TEST(TerrainPhysics, RaysThroughChunkBordersHitTheDugSurface) {
  test::TestEngine t;
  auto* s = test::TerrainScene{}.load(t);
  test::dig(*s, {8, 8, 8}, 2.0f);  // a hole around the corner all four upper-surface chunks share
  auto& w = PhysicsWorld::of(*t);
  int rays = 0;
  for (float a = 5.0f; a <= 11.0f; a += 0.0625f)
    for (glm::vec2 xz : {glm::vec2(8.0f, a), glm::vec2(a, 8.0f), glm::vec2(a, a)}) {
      auto hit = w.raycast({xz.x, 12, xz.y}, {0, -1, 0}, 20, kTerrainMask);
      ++rays;
      ASSERT_TRUE(hit) << "ray at " << xz.x << "," << xz.y << " fell through";
      float r2 = (xz.x - 8) * (xz.x - 8) + (xz.y - 8) * (xz.y - 8);
      float expect = r2 < 4.0f ? 8.0f - std::sqrt(4.0f - r2) : 8.0f;
      EXPECT_NEAR(hit->point.y, expect, 0.2f)
          << xz.x << "," << xz.y;  // within a voxel (the lip is chamfered)
      // The probe's contract: triangle t of the hit is entry 3t of the chunk mesh's triangle list.
      TerrainChunk* ch = chunk_of(*hit);
      ASSERT_NE(ch, nullptr);
      const auto& tris = ch->mesh()->triangles(0);
      ASSERT_LT(static_cast<size_t>(3 * hit->triangle_index + 2), tris.size());
      glm::vec3 v = ch->mesh()->vertices()[tris[3 * static_cast<size_t>(hit->triangle_index)]];
      EXPECT_LT(glm::length(v - hit->point), 0.5f);
    }
  EXPECT_GT(rays, 200);
}

TEST(TerrainPhysics, OverlapsSeeOnlyTheSurface) {
  test::TestEngine t;
  auto* s = test::TerrainScene{}.load(t);
  test::dig(*s, {4, 8, 4}, 2.0f);
  auto& w = PhysicsWorld::of(*t);
  struct Case {
    const char* what;
    glm::vec3 centre;
    bool touches;
  } cases[] = {
      {"wholly inside the ground", {12, 6, 12}, false}, {"crossing the surface", {12, 8.1f, 12}, true},
      {"in the open air", {12, 9.5f, 12}, false},       {"inside the dug hole", {4, 7.2f, 4}, false},
      {"touching the hole's wall", {4, 6.3f, 4}, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sphere = w.overlap_sphere(c.centre, 0.5f, kTerrainMask);
    auto box = w.overlap_box(c.centre, glm::vec3(0.4f), glm::quat(1, 0, 0, 0), kTerrainMask);
    EXPECT_EQ(!sphere.empty(), c.touches);
    EXPECT_EQ(!box.empty(), c.touches);
    for (auto* col : sphere) EXPECT_NE(col->get_component<TerrainChunk>(), nullptr);
  }
}

TEST(TerrainPhysics, BodiesAndTheCharacterLandOnChunksAndFallIntoHoles) {
  test::TestEngine t;
  auto* s = test::TerrainScene{}.load(t);
  auto* crate = t->active_scene()->create("Crate");
  crate->layer = layer::Item;
  crate->transform().set_position({4, 10, 4});
  crate->add_component<BoxCollider>()->size = glm::vec3(0.5f);
  crate->add_component<RigidBody>();
  auto* player = t->active_scene()->create("Player");
  player->layer = layer::Player;
  player->transform().set_position({12, 9, 12});
  auto* cc = player->add_component<CharacterController>();
  auto fall = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      cc->move({0, -0.1f, 0});
      t->run_frame();
    }
  };
  fall(180);
  EXPECT_NEAR(crate->transform().position().y, 8.25f, 0.05f);
  EXPECT_TRUE(cc->is_grounded());
  EXPECT_NEAR(player->transform().position().y, 8.0f, 0.08f);
  // Dig under both (queued: the colliders change in a later frame's swap).
  s->modify_queued({4, 8, 4}, BrushType::Sphere, ActionType::Dig, 0, 1, 1.5f, 8, false, false);
  s->modify_queued({12, 8, 12}, BrushType::Sphere, ActionType::Dig, 0, 1, 1.5f, 8, false, false);
  s->wait_for_workers();
  fall(180);
  EXPECT_LT(crate->transform().position().y, 7.2f);
  EXPECT_LT(player->transform().position().y, 7.2f);
  EXPECT_TRUE(cc->is_grounded());
}

TEST(TerrainPhysics, HeightTerrainHasAHeightfieldWithAHoleOverTheVoxels) {
  test::TestEngine t;
  auto data = std::make_shared<HeightTerrainData>(generate_height_terrain(3, {32, 16, 32}, 65, 32));
  t.load("Plain", [data](Scene& sc) {
    auto* o = sc.create("Height");
    o->layer = layer::Terrain;
    o->transform().set_position({-8, 0, -8});
    auto* h = o->add_component<HeightTerrain>();
    h->data = data;
    h->hole_min = {0, 0}, h->hole_max = {16, 16};
  });
  auto* h = t->find_component<HeightTerrain>();
  ASSERT_NE(h->get_component<HeightfieldCollider>(), nullptr);
  auto& w = PhysicsWorld::of(*t);
  auto hit = w.raycast({-4, 30, 20}, {0, -1, 0}, 50, kTerrainMask);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, h->height_at({-4, 0, 20}), 0.05f);
  EXPECT_EQ(hit->collider, h->get_component<HeightfieldCollider>());
  auto inside = w.raycast({8, 30, 8}, {0, -1, 0}, 50, kTerrainMask);
  ASSERT_TRUE(inside);
  EXPECT_NEAR(inside->point.y, 0.0f, 0.05f);  // dropped to the base under the diggable area
}

}  // namespace
}  // namespace dd
