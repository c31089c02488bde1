/*
 * Builds rows of buried items under a DigItemManager and checks how their phases come back from
 * the preferences and how the hint reveal runs. RegistryScene writes the stored phases, loads the
 * scene and runs one frame, in which items with a rock become reached. A reveal goes through the
 * list in order, passes over reached items, takes at most ten and counts down 14 seconds before it
 * switches their outlines off. An item's place in that list is the number in its "Item" key, so
 * both runs of the restart test register in the same order.
 */
#include "items/dig_item_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/ads_manager.hpp"
#include "items/dig_items.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "tests/items/item_rig.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {
namespace {

// A row of `count` buried items registered in order, with the hint viewer's widgets. Items listed in
// `rocks` have a stone on the terrain layer through their test volume, so they are reached at once.
struct RegistryScene {
  // Owns the scene; the raw pointers below refer into it and hold only while it lives.
  TestEngine te;
  DigItemManager* manager = nullptr;
  std::vector<DigItems*> items;
  Label* timer = nullptr;
  SceneObject* timer_parent = nullptr;
  Button* button = nullptr;

  RegistryScene(int count, std::vector<std::pair<int, int>> stored, std::vector<int> rocks = {},
                bool with_ads = false) {
    // The phases go in before the load because the load itself restores them.
    auto& prefs = PreferenceStore::of(*te);
    for (auto [id, v] : stored) prefs.set_int("Item" + std::to_string(id), v);
    te.load("Registry", [&, this](Scene& s) {
      // Items stand 4 apart, so the last of 14 is at x = 52, well within a floor 200 wide and
      // centred on x = 0.
      SceneObject* floor = s.create("Floor");
      floor->transform().set_position({0, -1.5f, 0});
      floor->add_component<BoxCollider>()->size = {200, 1, 20};
      for (int i = 0; i < count; ++i)
        items.push_back(make_item(
            s, {.name = "Item " + std::to_string(i), .position = {4.0f * i, 0, 0}, .check_radius = 1.0f}));
      for (int r : rocks) {
        // The rock's centre is 0.9 above its item, inside the check radius of 1.0, and the
        // neighbours are 4 away, so it reaches that one item alone.
        SceneObject* rock = s.create("Rock");
        rock->layer = layer::Terrain;
        rock->transform().set_position({4.0f * r, 0.9f, 0});
        rock->add_component<BoxCollider>()->size = {1, 0.5f, 1};
      }
      if (with_ads) s.create("Ads")->add_component<AdsManager>()->Test_Ads = true;
      SceneObject* canvas = s.create("Canvas");
      timer_parent = canvas->create_child("Timer");
      timer_parent->set_active(false);
      timer = timer_parent->create_child("TimerText")->add_component<Label>();
      timer->text = "before";
      button = canvas->create_child("ViewBtn")->add_component<Button>();
      manager = s.create("Registry")->add_component<DigItemManager>();
      for (DigItems* it : items) manager->_items.emplace_back(it);
      manager->TimerTxt = timer;
      manager->TimerTxtparent = timer_parent;
      manager->ViewBtn = button;
    });
    te->run_frame();  // the scene starts: every item makes its first test
  }
  int stored(int id) { return PreferenceStore::of(*te).get_int("Item" + std::to_string(id), -1); }
  std::vector<int> revealed_ids() const {
    std::vector<int> ids;
    for (auto& r : manager->revealed())  // by list position: a picked item never got its ID
      ids.push_back(static_cast<int>(std::find(items.begin(), items.end(), r.get()) - items.begin()));
    return ids;
  }
};

TEST(DigItemManager, RestoresStoredPhases) {
  // The stored values are 1 for reached, 2 for exposed and 3 for picked. Item 3 has no entry and 7
  // matches no phase, so both must come up hidden.
  RegistryScene s(5, {{0, 3}, {1, 1}, {2, 2}, {4, 7}});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.items[i]->id(), i) << i;

  EXPECT_FALSE(s.items[0]->object().active_self());  // picked up earlier

  // Reached turns on the first child and the collider only; exposed, checked next, also frees the
  // body from being kinematic and allows grabbing.
  DigItems& reached = *s.items[1];
  EXPECT_TRUE(reached.object().child(0)->active_self());
  EXPECT_TRUE(reached.get_component<Collider>()->enabled());
  EXPECT_TRUE(reached.get_component<RigidBody>()->is_kinematic());
  EXPECT_FALSE(reached.isGrabable);

  DigItems& exposed = *s.items[2];
  EXPECT_TRUE(exposed.object().child(0)->active_self());
  EXPECT_TRUE(exposed.get_component<Collider>()->enabled());
  EXPECT_FALSE(exposed.get_component<RigidBody>()->is_kinematic());
  EXPECT_TRUE(exposed.isGrabable);

  for (int i : {3, 4}) {  // never reached, and a value no phase has
    EXPECT_FALSE(s.items[i]->object().child(0)->active_self()) << i;
    EXPECT_TRUE(s.items[i]->get_component<RigidBody>()->is_kinematic()) << i;
    EXPECT_FALSE(s.items[i]->isGrabable) << i;
  }
}

TEST(DigItemManager, RevealScansTenHiddenItemsAndCountsDown) {
  // Items 3 and 8 are reached and passed over, so the ten taken end at item 11, and 12 and 13 stay
  // dark.
  RegistryScene s(14, {}, {3, 8});
  ASSERT_EQ(s.stored(3), DigItems::kReached);
  ASSERT_EQ(s.stored(8), DigItems::kReached);

  s.manager->reveal();
  EXPECT_EQ(s.revealed_ids(), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 9, 10, 11}));
  EXPECT_TRUE(s.manager->viewing());
  EXPECT_FALSE(s.button->interactable);
  EXPECT_TRUE(s.timer_parent->active_self());
  EXPECT_EQ(s.timer->text, "before");  // unchanged until the countdown's first step
  for (int i : {0, 1, 2, 3, 4, 8, 11}) EXPECT_TRUE(outline_lit(*s.items[i])) << i;
  for (int i : {12, 13}) EXPECT_FALSE(s.items[i]->Outline->enabled()) << i;

  s.te->run_frame();
  EXPECT_EQ(s.timer->text, "Time Left : 14s");
  // By now thirteen whole seconds are gone, which leaves 14 - 13 = 1; the further 0.2 s crosses
  // the end.
  s.te->run_for(13.9);
  EXPECT_EQ(s.timer->text, "Time Left : 1s");
  EXPECT_TRUE(s.manager->viewing());
  s.te->run_for(0.2);

  EXPECT_FALSE(s.manager->viewing());
  EXPECT_TRUE(s.button->interactable);
  EXPECT_FALSE(s.timer_parent->active_self());
  EXPECT_TRUE(s.manager->revealed().empty());
  for (int i : {0, 1, 2, 4, 11}) {
    EXPECT_FALSE(s.items[i]->Outline->enabled()) << i;
    EXPECT_FALSE(s.items[i]->Outline->object().active_self()) << i;
  }
  // The reached items were lit but never taken into the reveal, so they stay lit.
  EXPECT_TRUE(outline_lit(*s.items[3]));
  EXPECT_TRUE(outline_lit(*s.items[8]));
}

TEST(DigItemManager, HintButtonRevealsOnceTheRewardedAdIsWatched) {
  RegistryScene s(3, {}, {}, /*with_ads=*/true);
  s.te->run_for(3.0);  // the ad network starts after a second, then the rewarded ad loads
  auto& net = LocalAdNetwork::of(*s.te);
  // This only asks for the rewarded ad. The reveal starts from the reward, so the overlay has to
  // be watched and frames run before anything is lit.
  s.manager->ViewItems();
  s.te->run_frame();
  ASSERT_TRUE(net.overlay());
  EXPECT_FALSE(s.manager->viewing());  // nothing before the reward
  net.watch_overlay();
  s.te->run_frames(2);
  EXPECT_TRUE(s.manager->viewing());
  EXPECT_EQ(s.revealed_ids(), (std::vector<int>{0, 1, 2}));

  s.manager->ViewItems();  // pressed again during the reveal: no ad is asked for
  s.te->run_frames(2);
  EXPECT_FALSE(net.overlay());
}

TEST(DigItemManager, RevealWithFewOrNoHiddenItemsStillCountsDown) {
  // With 4 hidden the rocks sit on items 4 and 5, with 0 on all six. Either way the full 14 s run:
  // still viewing at 13.5, over at 14.1.
  for (int hidden : {4, 0}) {
    SCOPED_TRACE(hidden);
    std::vector<int> rocks;
    for (int i = hidden; i < 6; ++i) rocks.push_back(i);
    RegistryScene s(6, {}, rocks);
    s.manager->reveal();
    EXPECT_EQ(s.manager->revealed().size(), static_cast<size_t>(hidden));
    s.te->run_for(13.5);
    EXPECT_TRUE(s.manager->viewing());
    EXPECT_TRUE(s.timer_parent->active_self());
    s.te->run_for(0.6);
    EXPECT_FALSE(s.manager->viewing());
    EXPECT_TRUE(s.button->interactable);
    for (int i = 0; i < hidden; ++i) EXPECT_FALSE(outline_lit(*s.items[i])) << i;
  }
}

TEST(DigItemManager, PickedItemCountsInTheScanButStaysGone) {
  // The scan does not pass over picked items: item 1 takes a place in the list, yet its object
  // stays inactive.
  RegistryScene s(3, {{1, 3}});
  s.manager->reveal();
  EXPECT_EQ(s.revealed_ids(), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(s.items[1]->object().active_self());
  EXPECT_FALSE(outline_lit(*s.items[1]));
}

TEST(DigItemManager, PickedItemStaysGoneAfterARestart) {
  auto dir = std::make_shared<TempDir>();
  // Returns a loader that fills the caller's vector by reference, so the vector has to outlive the
  // load.
  auto build = [](std::vector<DigItems*>& items) {
    return [&items](Scene& s) {
      for (int i = 0; i < 2; ++i)
        items.push_back(make_item(s, {.name = "Item " + std::to_string(i), .position = {4.0f * i, 0, 0}}));
      auto* manager = s.create("Registry")->add_component<DigItemManager>();
      for (DigItems* it : items) manager->_items.emplace_back(it);
    };
  };
  {
    // This engine ends with the block, before the second one opens the same folder, so only what
    // was stored there carries the pick over.
    TestEngine te(dir);
    std::vector<DigItems*> items;
    te.load("Run1", build(items));
    items[1]->PickItem();
    EXPECT_FALSE(items[1]->object().active_self());
    te->run_frame();
  }
  TestEngine te(dir);
  std::vector<DigItems*> items;
  // No frame runs after this load, so the picked phase must already be in force when it returns.
  te.load("Run2", build(items));
  EXPECT_TRUE(items[0]->object().active_self());
  EXPECT_FALSE(items[1]->object().active_self());
  EXPECT_EQ(items[1]->phase(), DigItems::kPicked);
}

}  // namespace
}  // namespace dd::test
