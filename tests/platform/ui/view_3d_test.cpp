#include "platform/ui/view_3d.hpp"

#include <gtest/gtest.h>

#include "platform/gfx/primitives.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_tree.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

// Counts how often its hooks ran: a model shown in the UI must not come alive in the world.
struct Alive : Component {
  int* created = nullptr;
  void on_create() override { ++*created; }
};

TEST(View3D, ShowsAFreshCopyThatNeverRunsAndReplacesItOnTheNextShow) {
  test::TestEngine t;
  Scene& s = t.load("shop", [](Scene&) {});
  SceneObject* root = s.create("Canvas");
  root->add_component<Canvas>();
  SceneObject* preview = root->create_child("Preview");
  auto* view = preview->add_component<View3D>();
  int created = 0;
  Template shovel("Shovel2", [&](SceneObject& o) {
    o.add_component<MeshFilter>()->shared_mesh = make_cylinder(0.05f, 1.2f);
    o.add_component<MeshRenderer>();
    o.add_component<Alive>()->created = &created;
  });
  Template bag("Bag1", [](SceneObject& o) { o.add_component<MeshFilter>()->shared_mesh = make_cube(); });

  view->show(shovel);
  ASSERT_NE(view->shown(), nullptr);
  EXPECT_EQ(view->shown()->parent(), view->stage());
  EXPECT_FALSE(view->stage()->active_self());
  EXPECT_NE(view->shown()->get_component<MeshRenderer>(), nullptr);
  t->run_frames(30);
  EXPECT_EQ(created, 0);
  EXPECT_NE(view->shown()->transform().local_euler_angles().y, 0.0f);  // it turns on its stage

  auto list = list_ui(*t);
  ASSERT_EQ(list.size(), 2u);  // the canvas and the view; the model is not UI
  EXPECT_EQ(list[1].info.kind, "View3D");
  EXPECT_EQ(list[1].info.text, "Shovel2");

  Ref<SceneObject> first(view->shown());
  view->show(bag);
  t->run_frame();
  EXPECT_FALSE(first);
  EXPECT_EQ(view->shown_name(), "Bag1");
  EXPECT_EQ(view->stage()->child_count(), 1u);
}

}  // namespace
}  // namespace dd
