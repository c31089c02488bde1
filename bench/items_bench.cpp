// One frame of the game scene's buried items: every hidden item tests its volume against the dug
// terrain's surface colliders each frame, so this is the cost the digging game pays per frame for them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "items/dig_items.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/terrain/terrain_dig_service.hpp"

namespace {

constexpr float kGroundY = 16.0f;  // flat ground halfway up a volume of 4 chunks (32 m)

// Items on a grid under the ground, each below a dig hole whose floor stays just above its test sphere,
// with pockets dug between them, so every item's test reaches into the dug chunks and runs against the
// dug surface without ever touching it.
void build_scene(dd::Scene& s, int count, std::vector<DigItems*>& items) {
  dd::SceneObject* terrain = s.create("Terrain");
  terrain->add_component<dd::TerrainDigSettings>()->chunks = {4, 4, 4};
  terrain->add_component<dd::TerrainDigService>();
  const int side = 10;
  for (int i = 0; i < count; ++i) {
    dd::SceneObject* o = s.create("Item" + std::to_string(i));
    o->layer = dd::layer::Interactable;
    o->tag = "Item";
    const float x = 3.0f + 2.8f * static_cast<float>(i % side);
    const float z = 3.0f + 2.8f * static_cast<float>((i / side) % side);
    const float y = kGroundY - 2.9f - 3.0f * static_cast<float>(i / (side * side));
    o->transform().set_position({x, y, z});
    o->create_child("Model")->set_active(false);
    auto* box = o->add_component<dd::BoxCollider>();
    box->size = glm::vec3(0.6f);
    box->set_enabled(false);
    o->add_component<dd::RigidBody>()->set_is_kinematic(true);
    auto* item = o->add_component<DigItems>();
    item->ItemName = "Treasure";
    item->checkRadius = 1.2f;
    item->terrainLayer = dd::layer_bit(dd::layer::Terrain);
    items.push_back(item);
  }
}

void dig(dd::TerrainDigService& t, glm::vec3 p, float size) {
  t.modify(dd::Modification{.point = p, .size = size});
}

void BM_BuriedItemsFrame(benchmark::State& state) {
  dd::Log::set_stderr(false);
  const int count = static_cast<int>(state.range(0));
  dd::Engine engine;
  std::vector<DigItems*> items;
  const int index =
      engine.scenes().add({"Bench", [&](dd::Scene& s) { build_scene(s, count, items); }, nullptr});
  engine.scenes().load(index);
  engine.run_frame();
  auto* terrain = engine.find_component<dd::TerrainDigService>();
  if (!terrain) {
    state.SkipWithError("no terrain");
    return;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    items[i]->SetData(static_cast<int>(i), DigItems::kHidden);
    const glm::vec3 p = items[i]->transform().position();
    dig(*terrain, {p.x, kGroundY, p.z}, 1.3f);                       // floor 0.3 m above the sphere
    dig(*terrain, {p.x + 1.4f, kGroundY - 2.0f, p.z + 1.4f}, 0.5f);  // a pocket between four items
  }
  terrain->finish_pending();
  engine.run_frames(3);
  for (DigItems* item : items)
    if (item->appeared()) {
      state.SkipWithError("an item touches the ground: the scene no longer measures hidden items");
      return;
    }
  for (auto _ : state) engine.run_frame();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BuriedItemsFrame)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
