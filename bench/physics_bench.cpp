// Physics queries against a terrain-like TriangleGrid mesh (one chunk: ~2,700 triangles over 8 x 8 m in
// 0.25 m cells): the yes/no sphere overlap buried items make every frame, the short dig ray, replacing
// a chunk's grid after a dig, and one character move.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"

namespace {

constexpr float kSide = 8.0f;
constexpr int kQuads = 37;
constexpr float kCell = 0.25f;

float height(float x, float z) {
  return 0.5f * std::sin(x) * std::cos(z * 0.7f) + 0.1f * std::sin(3.1f * z);
}

std::shared_ptr<const dd::TriangleGrid> chunk(float lift = 0.0f) {
  std::vector<glm::vec3> p;
  std::vector<uint32_t> idx;
  for (int j = 0; j <= kQuads; ++j)
    for (int i = 0; i <= kQuads; ++i) {
      float x = kSide * i / kQuads, z = kSide * j / kQuads;
      p.emplace_back(x, height(x, z) + lift, z);
    }
  auto at = [](int i, int j) { return static_cast<uint32_t>(i + (kQuads + 1) * j); };
  for (int j = 0; j < kQuads; ++j)
    for (int i = 0; i < kQuads; ++i) {
      // Front faces up: cross(b - a, c - a) points to +y with a = (i, j), b = (i, j + 1), c = (i + 1, j).
      idx.insert(idx.end(),
                 {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
    }
  return std::make_shared<dd::TriangleGrid>(dd::TriangleGrid::build(std::move(p), std::move(idx), kCell));
}

struct Terrain {
  dd::Engine engine;
  dd::MeshCollider* collider = nullptr;
  std::vector<glm::vec3> surface_points;
  Terrain() {
    dd::Log::set_stderr(false);
    int i = engine.scenes().add({"Bench",
                                 [this](dd::Scene& s) {
                                   dd::SceneObject* o = s.create("Chunk");
                                   o->layer = dd::layer::Terrain;
                                   collider = o->add_component<dd::MeshCollider>();
                                   collider->set_grid(chunk());
                                 },
                                 nullptr});
    engine.scenes().load(i);
    engine.run_frames(2);
    dd::PhysicsWorld::of(engine).sync();
    for (int k = 0; k < 256; ++k) {
      float x = 1.0f + engine.random().range(0.0f, kSide - 2.0f);
      float z = 1.0f + engine.random().range(0.0f, kSide - 2.0f);
      surface_points.emplace_back(x, height(x, z), z);
    }
  }
  dd::PhysicsWorld& world() { return dd::PhysicsWorld::of(engine); }
};

constexpr uint32_t kTerrainMask = dd::layer_bit(dd::layer::Terrain);

void overlap_bench(benchmark::State& state, float offset) {
  Terrain t;
  size_t k = 0, hits = 0;
  for (auto _ : state) {
    glm::vec3 c = t.surface_points[k++ & 255] + glm::vec3(0.0f, offset, 0.0f);
    auto found = t.world().overlap_sphere(c, 0.75f, kTerrainMask);
    hits += !found.empty();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// The ground's surface passes through the sphere: stops at the first touching triangle.
void BM_OverlapSphereSurface(benchmark::State& state) {
  overlap_bench(state, 0.0f);
}
BENCHMARK(BM_OverlapSphereSurface)->Unit(benchmark::kMicrosecond);

// Deep in the ground (a hidden item): every nearby triangle is ruled out.
void BM_OverlapSphereBuried(benchmark::State& state) {
  overlap_bench(state, -1.5f);
}
BENCHMARK(BM_OverlapSphereBuried)->Unit(benchmark::kMicrosecond);

// Right under the surface, the worst case for a miss: the sphere's box reaches into the surface cells.
void BM_OverlapSphereJustBelow(benchmark::State& state) {
  overlap_bench(state, -0.8f);
}
BENCHMARK(BM_OverlapSphereJustBelow)->Unit(benchmark::kMicrosecond);

void BM_OverlapBoxTerrain(benchmark::State& state) {
  Terrain t;
  size_t k = 0;
  glm::quat turned = glm::angleAxis(0.7f, glm::vec3(0, 1, 0));
  for (auto _ : state) {
    auto found = t.world().overlap_box(t.surface_points[k++ & 255], glm::vec3(0.5f), turned, kTerrainMask);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_OverlapBoxTerrain)->Unit(benchmark::kMicrosecond);

// The dig ray: 0.5 m from a quarter metre above the ground, slanting down.
void BM_RaycastShortSurface(benchmark::State& state) {
  Terrain t;
  size_t k = 0, hits = 0;
  glm::vec3 dir = glm::normalize(glm::vec3(0.3f, -1.0f, 0.2f));
  for (auto _ : state) {
    glm::vec3 o = t.surface_points[k++ & 255] + glm::vec3(0.0f, 0.25f, 0.0f);
    auto hit = t.world().raycast(o, dir, 0.5f, kTerrainMask);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastShortSurface)->Unit(benchmark::kMicrosecond);

// A long view ray across the whole chunk (the texture probe casts 500 m).
void BM_RaycastLongSurface(benchmark::State& state) {
  Terrain t;
  size_t k = 0;
  for (auto _ : state) {
    glm::vec3 o = t.surface_points[k++ & 255] + glm::vec3(0.0f, 1.5f, 0.0f);
    auto hit = t.world().raycast(o, glm::vec3(0.9f, -0.3f, 0.4f), 500.0f, kTerrainMask);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_RaycastLongSurface)->Unit(benchmark::kMicrosecond);

// After a dig the chunk hands over a new grid: the collider takes it without any tree build.
void BM_MeshColliderRegrid(benchmark::State& state) {
  Terrain t;
  std::shared_ptr<const dd::TriangleGrid> grids[2] = {chunk(0.0f), chunk(0.01f)};
  size_t k = 0;
  for (auto _ : state) {
    t.collider->set_grid(grids[k++ & 1]);
    t.world().sync();
  }
}
BENCHMARK(BM_MeshColliderRegrid)->Unit(benchmark::kMicrosecond);

// One frame's move of the player walking over the chunk.
void BM_CharacterMove(benchmark::State& state) {
  Terrain t;
  dd::SceneObject* p = t.engine.active_scene()->create("Player");
  p->layer = dd::layer::Player;
  p->transform().set_position({4.0f, height(4.0f, 4.0f) + 0.05f, 4.0f});
  auto* cc = p->add_component<dd::CharacterController>();
  int k = 0;
  for (auto _ : state) {
    float a = 0.01f * static_cast<float>(k++);
    cc->move(glm::vec3(std::cos(a), -1.0f, std::sin(a)) * (1.0f / 60.0f));
  }
}
BENCHMARK(BM_CharacterMove)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Bringing 300 chunk colliders (children of one terrain object) and 50 kinematic items up to date
// after something moved: paid once per frame by the first query.
void BM_PhysicsSyncAfterMove(benchmark::State& state) {
  dd::Log::set_stderr(false);
  dd::Engine engine;
  auto grid = chunk();
  dd::SceneObject* mover = nullptr;
  int i =
      engine.scenes().add({"Bench",
                           [&](dd::Scene& s) {
                             dd::SceneObject* terrain = s.create("Terrain");
                             for (int k = 0; k < 300; ++k) {
                               dd::SceneObject* o = s.create("Chunk", terrain);
                               o->layer = dd::layer::Terrain;
                               o->transform().set_local_position({8.0f * (k % 20), 0.0f, 8.0f * (k / 20)});
                               o->add_component<dd::MeshCollider>()->set_grid(grid);
                             }
                             for (int k = 0; k < 50; ++k) {
                               dd::SceneObject* o = s.create("Item");
                               o->transform().set_position({1.0f * k, -1.0f, 3.0f});
                               o->add_component<dd::BoxCollider>();
                               o->add_component<dd::RigidBody>()->set_is_kinematic(true);
                             }
                             mover = s.create("Player");
                           },
                           nullptr});
  engine.scenes().load(i);
  engine.run_frames(2);
  auto& world = dd::PhysicsWorld::of(engine);
  float x = 0.0f;
  for (auto _ : state) {
    mover->transform().set_position({x += 0.01f, 0.0f, 0.0f});
    world.sync();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.collider_count()));
}
BENCHMARK(BM_PhysicsSyncAfterMove)->Unit(benchmark::kMicrosecond);

}  // namespace
