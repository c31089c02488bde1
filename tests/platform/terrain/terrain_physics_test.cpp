#include <gtest/gtest.h>

#include <string>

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
  s->modify_queued(Modification{.point = {4, 8, 4}, .size = 1.5f});
  s->modify_queued(Modification{.point = {12, 8, 12}, .size = 1.5f});
  s->wait_for_workers();
  fall(180);
  EXPECT_LT(crate->transform().position().y, 7.2f);
  EXPECT_LT(player->transform().position().y, 7.2f);
  EXPECT_TRUE(cc->is_grounded());
}

// A player over the flat test ground (its surface at y = 8), with the dug pits it is dropped or
// walked into. The shafts are columns of ball digs, so their walls are faceted and their bottoms round.
struct Pits {
  test::TestEngine t;
  TerrainDigService* s = test::TerrainScene{}.load(t);
  SceneObject* player = nullptr;
  CharacterController* cc = nullptr;
  // Digs a shaft of balls of `radius` about `depth` deep at (x, z), with a sharp lip or (opacity below
  // 1) a rounded one as the shovel leaves; returns its lowest point's height.
  float shaft(glm::vec2 at, float radius, float depth, float opacity = 1.0f) {
    float y = 8.0f;
    for (;; y -= 0.25f) {
      s->modify(Modification{.point = {at.x, y, at.y}, .opacity = opacity, .size = radius});
      if (y - 0.25f < 8.0f - depth + radius - 1e-3f) return y - radius;
    }
  }
  void place(glm::vec3 feet) {
    player = t->active_scene()->create("Player");
    player->layer = layer::Player;
    player->transform().set_position(feet);
    cc = player->add_component<CharacterController>();
  }
  glm::vec3 feet() const { return player->transform().position(); }
  // The ground straight under the capsule's centre line.
  float floor() {
    auto hit = PhysicsWorld::of(*t).raycast(feet() + glm::vec3(0, 0.5f, 0), {0, -1, 0}, 20, kTerrainMask);
    return hit ? hit->point.y : -1e9f;
  }
  // Moves by `step` a frame with a fall of 0.1 m a frame. Returns where the controller first called
  // the player grounded with more than a step's drop (or `held` metres) under its centre line.
  std::string move(glm::vec3 step, int frames, float held = 0.35f) {
    std::string hung;
    for (int i = 0; i < frames; ++i) {
      cc->move(step + glm::vec3(0, -0.1f, 0));
      t->run_frame();
      float drop = feet().y - floor();
      if (cc->is_grounded() && drop >= held && hung.empty())
        hung = "grounded " + std::to_string(drop) + " m over the floor at frame " + std::to_string(i);
    }
    return hung;
  }
  // Standing on the floor: a round bottom at rest in a faceted bowl, off its middle, touches it a
  // little way from the centre line, a few centimetres above the floor there.
  void expect_on_floor(float bottom) {
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_LT(feet().y, bottom + 0.2f) << "at the bottom";
    EXPECT_NEAR(feet().y, floor(), 0.12f);
  }
};

TEST(TerrainPhysics, TheCharacterFallsToTheFloorOfNarrowPits) {
  struct Case {
    const char* what;
    float radius, depth, offset;  // the shaft, and where the capsule (radius 0.4) drops from its axis
    float opacity = 1.0f;
  } cases[] = {
      {"a pit just wider than the capsule, dropped in the middle", 0.5f, 2.0f, 0.0f},
      {"the same, dropped half onto its rim", 0.5f, 2.0f, 0.2f},
      {"the same with the shovel's rounded lip", 0.5f, 2.0f, 0.25f, 0.5f},
      {"a deep one, dropped onto its rim", 0.6f, 3.0f, 0.3f},
      {"a wider one, close to its wall", 0.75f, 2.5f, 0.3f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pits p;
    float bottom = p.shaft({12, 12}, c.radius, c.depth, c.opacity);
    p.place({12 + c.offset, 9, 12});
    EXPECT_EQ(p.move({0, 0, 0}, 120), "");
    p.expect_on_floor(bottom);
  }
}

TEST(TerrainPhysics, SteepPitWallsHoldTheCharacterOnlyWhereTheyWedgeIt) {
  {
    SCOPED_TRACE("a funnel whose walls are steeper than the slope limit");
    Pits p;
    for (int k = 0; k <= 8; ++k)  // narrows by 0.125 m every 0.25 m down: walls at about 60 degrees
      test::dig(*p.s, {12, 8.0f - 0.25f * k, 12}, 1.6f - 0.125f * k);
    p.place({13, 9, 12});
    EXPECT_EQ(p.move({0, 0, 0}, 150), "");
    p.expect_on_floor(5.4f);
  }
  {
    SCOPED_TRACE("a shaft narrower than the capsule");
    Pits p;
    p.shaft({12, 12}, 0.4f, 2.0f);
    p.place({12, 9, 12});
    EXPECT_EQ(p.move({0, 0, 0}, 120, 2.0f), "");
    EXPECT_GT(p.feet().y - p.floor(), 0.5f) << "it does not fit";
    EXPECT_TRUE(p.cc->is_grounded()) << "held between the walls it is wedged in, so it can jump out";
  }
}

TEST(TerrainPhysics, TheCharacterWalksIntoANarrowPitAndOutOfAShallowHole) {
  {
    SCOPED_TRACE("into a pit");
    Pits p;
    float bottom = p.shaft({12, 12}, 0.5f, 2.0f);
    p.place({10, 8.05f, 12});
    // 2 m east, to the pit's middle (on the way in the rim carries it for a frame or two)
    EXPECT_EQ(p.move({0.05f, 0, 0}, 40, 20.0f), "");
    EXPECT_EQ(p.move({0, 0, 0}, 60), "");
    p.expect_on_floor(bottom);
  }
  {
    SCOPED_TRACE("out of a hole with a sharp rim a little lower than a step");
    Pits p;
    p.s->modify(Modification{.point = {12, 8.75f, 12}, .brush = BrushType::Cube});  // 0.25 deep
    p.place({12, 7.8f, 12});
    EXPECT_EQ(p.move({0, 0, 0}, 10), "");
    ASSERT_NEAR(p.feet().y, 7.75f, 0.05f);
    EXPECT_EQ(p.move({0.05f, 0, 0}, 40), "");
    EXPECT_GT(p.feet().x, 13.5f) << "over the rim";
    EXPECT_NEAR(p.feet().y, 8.0f, 0.05f);
    EXPECT_TRUE(p.cc->is_grounded());
  }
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
