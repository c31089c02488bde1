/*
 * Drives a single buried item through its phases with stone boxes on the terrain layer in place of
 * diggable ground, so contact is decided by box and sphere overlap alone. A test builds the item
 * and its stone while the scene loads, runs frames so the item can test its volume, then reads the
 * phase from the item and from the preference stored under its id. Frame counts matter: an item is
 * reached in one frame and can be exposed only in a later one, once nothing touches it.
 */
#include "items/dig_items.hpp"

#include <gtest/gtest.h>

#include "platform/core/transform.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/prefs/preference_store.hpp"
#include "tests/items/item_rig.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {
namespace {

// A stone on the terrain layer: convex colliders overlap by real intersection, so it stands in for the
// ground's surface wherever it touches a test volume.
SceneObject* make_rock(Scene& s, glm::vec3 at, glm::vec3 size) {
  SceneObject* rock = s.create("Rock");
  rock->layer = layer::Terrain;
  rock->transform().set_position(at);
  rock->add_component<BoxCollider>()->size = size;
  return rock;
}

TEST(DigItems, BoxTestTurnsWithTheItemButItsOffsetDoesNot) {
  struct Case {
    const char* what;
    float yaw;
    glm::vec3 offset;
    glm::vec3 rock;
    bool reached;
  };
  // The stone spans 1.0 to 1.4 in x and -1.4 to -1.0 in z. Turned 45 degrees, a box reaching 2.0
  // from its centre ends near (1.41, 0, -1.41) and cuts it. A reach of 1.0 would stop near 0.71,
  // so the expected result needs ColliderSize to act as half extents.
  const Case cases[] = {
      {"long box along x misses a stone off its side", 0, {0, 0, 0}, {1.2f, 0, -1.2f}, false},
      {"turned 45 degrees the box reaches it", 45, {0, 0, 0}, {1.2f, 0, -1.2f}, true},
      {"offset along world x, item turned 90", 90, {3, 0, 0}, {3, 0, 0}, true},
      {"offset is not turned into the item's frame", 90, {3, 0, 0}, {0, 0, -3}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestEngine te;
    DigItems* item = nullptr;
    te.load("Box", [&](Scene& s) {
      item = make_item(s, {.name = "Crate"});
      item->isBoxCollider = true;
      item->ColliderSize = {2.0f, 0.2f, 0.2f};
      item->ColliderPosition = c.offset;
      item->transform().set_euler_angles({0, c.yaw, 0});
      make_rock(s, c.rock, glm::vec3(0.4f));
    });
    item->SetData(0, DigItems::kHidden);
    te->run_frame();
    EXPECT_EQ(item->appeared(), c.reached);
    EXPECT_EQ(stored(te, 0), c.reached ? DigItems::kReached : -1);
  }
}

TEST(DigItems, GoldBarLogsTheGroundItTouchesUntilItIsFree) {
  TestEngine te;
  DigItems* bar = nullptr;
  SceneObject* rock = nullptr;
  te.load("Gold", [&](Scene& s) {
    bar = make_item(s, {.name = "Gold Bar", .check_radius = 0.5f});
    // The stone's underside is at y = 0.4 (0.6 minus half of 0.4), inside the 0.5 sphere around
    // the origin.
    rock = make_rock(s, {0, 0.6f, 0}, glm::vec3(0.4f));
  });
  bar->SetData(4, DigItems::kHidden);
  LogCapture log;
  te->run_frame();  // reached: nothing logged yet
  ASSERT_EQ(stored(te, 4), DigItems::kReached);
  EXPECT_FALSE(log.any_contains("Rock"));
  te->run_frame();
  EXPECT_TRUE(log.has_line("False   Rock"));

  rock->destroy();
  te->run_frame();  // the destruction lands at the end of this frame
  // The stone still existed while the previous frame ran and may have been logged again, so only
  // lines from here on count.
  log.clear();
  te->run_frame();
  EXPECT_FALSE(log.any_contains("Rock"));
  EXPECT_EQ(stored(te, 4), DigItems::kExposed);
  EXPECT_TRUE(bar->isGrabable);
  EXPECT_FALSE(bar->get_component<RigidBody>()->is_kinematic());
}

TEST(DigItems, ViewHintLightsAHiddenItemsOutlineObject) {
  TestEngine te;
  DigItems* hidden = nullptr;
  DigItems* reached = nullptr;
  te.load("Hint", [&](Scene& s) {
    hidden = make_item(s, {.name = "Vase", .position = {0, 0, 0}});
    reached = make_item(s, {.name = "Cup", .position = {10, 0, 0}});
    // Spans y 1.0 to 1.4, within the default check radius of 1.5 around the cup, and far from the
    // vase ten metres away.
    make_rock(s, {10, 1.2f, 0}, glm::vec3(0.4f));
  });
  te->run_frame();
  ASSERT_TRUE(reached->appeared());

  LogCapture log;
  EXPECT_TRUE(hidden->ViewHint(true));
  EXPECT_TRUE(outline_lit(*hidden));
  EXPECT_TRUE(log.has_line("Off Items"));
  EXPECT_TRUE(hidden->ViewHint(false));
  EXPECT_FALSE(hidden->Outline->enabled());
  EXPECT_FALSE(hidden->Outline->object().active_self());

  log.clear();
  EXPECT_FALSE(reached->ViewHint(true));
  EXPECT_TRUE(outline_lit(*reached));
  EXPECT_FALSE(reached->ViewHint(false));
  EXPECT_FALSE(reached->Outline->enabled());
  EXPECT_TRUE(reached->Outline->object().active_self());  // the model stays shown
  EXPECT_FALSE(log.has_line("Off Items"));
}

TEST(DigItems, OtherItemNeverChangesPhaseAndRunsItsActionsOnEveryGrab) {
  TestEngine te;
  DigItems* sign = nullptr;
  te.load("Other", [&](Scene& s) {
    sign = make_item(s, {.name = "Sign", .grabable = true, .other = true});
    // This stone lies inside the check sphere and would make an ordinary item appear, so the
    // untouched phase and the empty preference listing come from isOtherItem.
    make_rock(s, {0, 0.5f, 0}, glm::vec3(0.4f));
  });
  int runs = 0;
  sign->OtherInteract.add([&runs] { ++runs; });
  te->run_frames(3);
  sign->PickItem();
  sign->PickItem();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(sign->appeared());
  EXPECT_TRUE(sign->object().active_self());
  EXPECT_TRUE(PreferenceStore::of(*te).listing().empty());
}

}  // namespace
}  // namespace dd::test
