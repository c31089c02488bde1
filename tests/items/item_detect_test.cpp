/*
 * Checks the player's item detector end to end: a ray from an eye at the origin finds an item,
 * lights its outline, shows its name and grab button, and a press of the interact button collects
 * it into a bag of limited size. The bag's fill and capacity live in the preferences, which are
 * written before the scene loads and read back after a grab. Aiming only turns the eye, so a frame
 * has to run before the outline, the widgets or the bag can change.
 */
#include "items/item_detect.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "items/dig_items.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/prefs/preference_store.hpp"
#include "tests/items/item_rig.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {
namespace {

// A detector at the origin and two grabbable items in front of it, side by side, lying in the open.
struct DetectScene {
  TestEngine te;
  std::unique_ptr<DetectorRig> rig;
  DigItems* a = nullptr;
  DigItems* b = nullptr;

  explicit DetectScene(int bag_fill = 0, int bag_capacity = 5) {
    // The preferences are set before the load because the detector shows the stored bag when the
    // scene starts.
    auto& prefs = PreferenceStore::of(*te);
    prefs.set_int("BagFill", bag_fill);
    prefs.set_int("BagCapacity", bag_capacity);
    te.load("Detect", [this](Scene& s) {
      rig = std::make_unique<DetectorRig>(s);
      // Both items start solid and grabbable, so no digging is needed. At (-1, 0, 5) an item is
      // about 5.1 from the eye, within the rig's ray distance of 10.
      a = make_item(s, {.name = "Ring", .position = {-1, 0, 5}, .collider_on = true, .grabable = true});
      b = make_item(s, {.name = "Coin", .position = {1, 0, 5}, .collider_on = true, .grabable = true});
    });
    te->run_frame();  // the scene starts
  }
  void frame() { te->run_frame(); }
  // The press is handled in the same frame as the ray, so a test can aim and grab without running
  // a frame in between.
  void grab() {
    Input::of(*te).press_button("Interact");
    te->run_frame();
  }
  // The default of -1 keeps a missing key apart from an empty bag.
  int stored_fill() { return PreferenceStore::of(*te).get_int("BagFill", -1); }
};

TEST(ItemDetect, StartShowsTheStoredBag) {
  DetectScene s(3, 7);
  EXPECT_EQ(s.rig->detect->FillBag(), 3);
  EXPECT_EQ(s.rig->info->text, "3 / 7");
  EXPECT_FLOAT_EQ(s.rig->bar->max_value(), 7.0f);
  EXPECT_FLOAT_EQ(s.rig->bar->value(), 3.0f);
}

TEST(ItemDetect, AimedItemIsOutlinedNamedAndOffered) {
  DetectScene s;
  s.rig->aim_at(s.a->transform().position());
  s.frame();
  EXPECT_TRUE(s.a->Outline->enabled());
  EXPECT_TRUE(s.rig->name->object().active_self());
  EXPECT_EQ(s.rig->name->text, "Ring");
  EXPECT_TRUE(s.rig->grab_button->active_self());

  // Looking away switches it all off again.
  s.rig->aim_at({0, 0, -5});
  s.frame();
  EXPECT_FALSE(s.a->Outline->enabled());
  EXPECT_TRUE(s.rig->showing_nothing());
}

// There is no frame with both outlines lit or with none: the old one goes off and the new one
// comes on in the same update, and lit_outline() follows.
TEST(ItemDetect, MovingFromOneItemToAnotherSwitchesInOneFrame) {
  DetectScene s;
  s.rig->aim_at(s.a->transform().position());
  s.frame();
  ASSERT_TRUE(s.a->Outline->enabled());
  s.rig->aim_at(s.b->transform().position());
  s.frame();
  EXPECT_FALSE(s.a->Outline->enabled());
  EXPECT_TRUE(s.b->Outline->enabled());
  EXPECT_EQ(s.rig->name->text, "Coin");
  EXPECT_EQ(s.rig->detect->lit_outline(), s.b->Outline.get());
}

TEST(ItemDetect, ReachedButNotExposedShowsNothing) {
  DetectScene s;
  s.a->SetData(0, DigItems::kReached);  // solid and visible, still held by the ground
  s.rig->aim_at(s.a->transform().position());
  s.frame();
  EXPECT_FALSE(s.a->Outline->enabled());
  EXPECT_TRUE(s.rig->showing_nothing());
}

// The tag alone is not enough to be offered: a tagged hit that carries no DigItems must be handled
// like a miss.
TEST(ItemDetect, TaggedObjectWithoutItemCountsAsNothing) {
  DetectScene s;
  SceneObject* post = s.te->active_scene()->create("Post");
  post->tag = kItemTag;
  post->transform().set_position({0, 0, 3});
  post->add_component<BoxCollider>()->size = glm::vec3(1.0f);
  s.rig->aim_at(post->transform().position());
  s.frame();
  EXPECT_TRUE(s.rig->showing_nothing());
}

TEST(ItemDetect, UntaggedBlockerHidesTheItemBehindIt) {
  DetectScene s;
  SceneObject* wall = s.te->active_scene()->create("Wall");
  // The wall covers x from -1.1 to -0.1 and z from 2 to 3. The ray to the item at (-1, 0, 5)
  // enters it at z = 2 with x = -0.4, so it hits the wall first.
  wall->transform().set_position({-0.6f, 0, 2.5f});
  wall->add_component<BoxCollider>()->size = glm::vec3(1.0f);
  s.rig->aim_at(s.a->transform().position());
  s.frame();
  EXPECT_TRUE(s.rig->showing_nothing());
  EXPECT_FALSE(s.a->Outline->enabled());
}

TEST(ItemDetect, GrabCollectsIntoTheBag) {
  DetectScene s(1, 5);
  s.rig->aim_at(s.a->transform().position());
  s.grab();
  EXPECT_EQ(s.rig->detect->FillBag(), 2);
  EXPECT_EQ(s.stored_fill(), 2);
  EXPECT_EQ(s.rig->info->text, "2 / 5");
  EXPECT_FALSE(s.a->object().active_self());
  // The item was never given an id through SetData, so its state is stored under id 0.
  EXPECT_EQ(PreferenceStore::of(*s.te).get_int("Item0"), DigItems::kPicked);
  EXPECT_FALSE(s.rig->inform->object().active_self());  // room is left
  // Next frame the ray finds nothing where the item was.
  s.frame();
  EXPECT_TRUE(s.rig->showing_nothing());
}

TEST(ItemDetect, FullBagShowsTheMessageAndRefusesTheNextItem) {
  DetectScene s(4, 5);
  LogCapture log;
  s.rig->aim_at(s.a->transform().position());
  s.grab();
  EXPECT_TRUE(log.has_line("Interact Item   Ring (DigItems)"));
  EXPECT_EQ(s.rig->info->text, "5 / 5");
  // The message comes with the grab that takes the last place (4 to 5), before any item has been
  // refused.
  EXPECT_TRUE(s.rig->inform->object().active_self());
  EXPECT_EQ(s.rig->inform->text, "Inventory full. Sell items before collecting more.");

  s.rig->aim_at(s.b->transform().position());
  s.grab();
  // The refused item is left as it was, still in the world and still grabbable, so it can be
  // collected once there is room.
  EXPECT_TRUE(s.b->object().active_self());
  EXPECT_EQ(s.rig->detect->FillBag(), 5);
  EXPECT_TRUE(s.b->isGrabable);
}

// An item marked as other takes no room in the bag, so a full one does not block it. It stays in
// the world, can be grabbed again and stores no phase.
TEST(ItemDetect, OtherItemIsGrabbedWithAFullBagEveryTime) {
  DetectScene s(5, 5);
  int runs = 0;
  s.a->isOtherItem = true;
  s.a->OtherInteract.add([&runs] { ++runs; });
  s.rig->aim_at(s.a->transform().position());
  s.grab();
  s.grab();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(s.a->object().active_self());
  EXPECT_EQ(s.rig->detect->FillBag(), 5);
  EXPECT_FALSE(PreferenceStore::of(*s.te).has_key("Item0"));
}

TEST(ItemDetect, SmallerBagLeavesTheFillAboveCapacityAndBlocksCollecting) {
  DetectScene s(5, 8);
  // Despite its name, the call sets the capacity and does not add to it: 8 becomes 3, not 11. The
  // fill of 5 is kept, so the check for room has to treat any fill at or above the capacity as
  // full; a test for equality would let 5 of 3 through.
  s.rig->detect->IncreaseCapacity(3);
  EXPECT_EQ(s.rig->info->text, "5 / 3");
  EXPECT_EQ(PreferenceStore::of(*s.te).get_int("BagCapacity"), 3);
  s.rig->aim_at(s.a->transform().position());
  s.grab();
  EXPECT_TRUE(s.a->object().active_self());
  EXPECT_EQ(s.stored_fill(), 5);
}

}  // namespace
}  // namespace dd::test
