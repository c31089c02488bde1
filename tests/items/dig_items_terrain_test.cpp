#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/dig_item_manager.hpp"
#include "items/dig_items.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/prefs/preference_store.hpp"
#include "tests/items/dug_terrain.hpp"
#include "tests/items/item_rig.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {
namespace {

TEST(DigItemsOnTerrain, ItemWhoseVolumeTheSurfaceCrossesIsReachedInTheFirstFrame) {
  struct Case {
    const char* what;
    glm::vec3 at;
    float radius;
    bool reached;
  };
  const Case cases[] = {
      {"surface through the sphere", {4, kGroundY + 0.5f, 4}, 1.5f, true},
      {"deep in solid ground", {12, kGroundY - 4, 12}, 1.0f, false},
      {"up in the open air", {4, kGroundY + 3, 12}, 1.0f, false},
  };
  TestEngine te;
  std::vector<DigItems*> items;
  load_dug_scene(te, "Start", [&](Scene& s) {
    for (const Case& c : cases) items.push_back(make_item(s, {.position = c.at, .check_radius = c.radius}));
  });
  for (size_t i = 0; i < items.size(); ++i) items[i]->SetData(static_cast<int>(i), DigItems::kHidden);
  te->run_frame();
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(items[i]->appeared(), cases[i].reached);
    EXPECT_EQ(items[i]->object().child(0)->active_self(), cases[i].reached);
    EXPECT_EQ(items[i]->get_component<Collider>()->enabled(), cases[i].reached);
    EXPECT_EQ(stored(te, static_cast<int>(i)), cases[i].reached ? DigItems::kReached : -1);
    EXPECT_TRUE(items[i]->get_component<RigidBody>()->is_kinematic());
    EXPECT_FALSE(items[i]->isGrabable);
  }
}

TEST(DigItemsOnTerrain, DiggingReachesThenExposesTheItemAndItFalls) {
  const glm::vec3 at{4, 5, 4};
  TestEngine te;
  DigItems* item = nullptr;
  TerrainDigService* ground = load_dug_scene(
      te, "Dig", [&](Scene& s) { item = make_item(s, {.position = at, .check_radius = 0.8f}); });
  item->SetData(0, DigItems::kHidden);
  te->run_frame();
  ASSERT_FALSE(item->appeared());

  dig(*ground, {4, kGroundY, 4}, 2.0f);  // a hole down to y = 6: still short of the sphere
  te->run_frame();
  EXPECT_FALSE(item->appeared());

  dig(*ground, {4, 6.5f, 4}, 1.5f);  // its floor now cuts the sphere
  te->run_frame();
  EXPECT_TRUE(item->appeared());
  EXPECT_EQ(stored(te, 0), DigItems::kReached);
  te->run_frames(10);
  EXPECT_FALSE(item->exposed());
  EXPECT_NEAR(item->transform().position().y, at.y, 1e-4f);  // held by the ground

  dig(*ground, {4, 5.2f, 4}, 1.5f);  // the hole swallows the whole sphere
  te->run_frame();
  EXPECT_TRUE(item->exposed());
  EXPECT_TRUE(item->isGrabable);
  EXPECT_EQ(stored(te, 0), DigItems::kExposed);
  EXPECT_FALSE(item->get_component<RigidBody>()->is_kinematic());

  te->run_for(1.5);
  const float y = item->transform().position().y;
  EXPECT_LT(y, at.y - 0.5f);  // fell to the floor of the hole (at 3.7)...
  EXPECT_GT(y, 3.5f);         // ...and lies on it
}

TEST(DigItemsOnTerrain, RestoredPhasesMeetTheGroundAgain) {
  TestEngine te;
  auto& prefs = PreferenceStore::of(*te);
  prefs.set_int("Item0", DigItems::kReached);
  prefs.set_int("Item1", DigItems::kExposed);
  prefs.set_int("Item2", DigItems::kExposed);
  prefs.set_int("Item3", DigItems::kExposed);
  std::vector<DigItems*> items;
  TerrainDigService* ground = load_dug_scene(te, "Restore", [&](Scene& s) {
    // 0: reached, the surface still through it. 1: exposed, resting on the ground with a test sphere
    // that stays clear of it. 2: exposed, but the dug ground was not kept: the surface crosses it.
    // 3: exposed, but deep in ground that was never dug (its test volume free inside it).
    items.push_back(make_item(s, {.name = "Jar", .position = {4, kGroundY + 0.2f, 4}, .check_radius = 0.5f}));
    items.push_back(
        make_item(s, {.name = "Coin", .position = {12, kGroundY + 0.4f, 4}, .check_radius = 0.2f}));
    items.push_back(
        make_item(s, {.name = "Ring", .position = {4, kGroundY + 0.1f, 12}, .check_radius = 0.5f}));
    items.push_back(
        make_item(s, {.name = "Bone", .position = {12, kGroundY - 3.0f, 12}, .check_radius = 0.5f}));
    auto* manager = s.create("Registry")->add_component<DigItemManager>();
    for (DigItems* it : items) manager->_items.emplace_back(it);
  });
  te->run_frame();
  EXPECT_TRUE(items[0]->appeared());
  EXPECT_EQ(prefs.get_int("Item0"), DigItems::kReached);
  EXPECT_FALSE(items[1]->appeared());
  EXPECT_TRUE(items[2]->appeared());
  EXPECT_EQ(prefs.get_int("Item2"), DigItems::kReached);  // stepped back until it is free again

  te->run_for(0.5);
  EXPECT_FALSE(items[1]->appeared());
  EXPECT_TRUE(items[1]->isGrabable);
  EXPECT_EQ(prefs.get_int("Item1"), DigItems::kExposed);
  // Ground still holds the two others: freed, they would fall through it and out of the world.
  // They are held where they are, stored as reached, and freed when their test finds them free.
  for (int i : {2, 3}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(items[i]->isGrabable);
    EXPECT_TRUE(items[i]->get_component<RigidBody>()->is_kinematic());
    EXPECT_EQ(prefs.get_int("Item" + std::to_string(i)), DigItems::kReached);
  }
  EXPECT_FLOAT_EQ(items[3]->transform().position().y, kGroundY - 3.0f);

  dig(*ground, {4, kGroundY, 12}, 2.0f);
  te->run_frame();
  EXPECT_TRUE(items[2]->exposed());
  EXPECT_TRUE(items[2]->isGrabable);
  EXPECT_FALSE(items[2]->get_component<RigidBody>()->is_kinematic());
  EXPECT_EQ(prefs.get_int("Item2"), DigItems::kExposed);
}

}  // namespace
}  // namespace dd::test
