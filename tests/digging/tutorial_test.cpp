/*
 * Checks that a dig close enough to the dig point finishes the tutorial and that this outlasts a
 * restart. load_tutorial() builds a small scene and returns pointers into it, which are good only
 * while that engine keeps the scene loaded. Finishing shows in the DigTutorial preference, the
 * marker and the cross, so the tests look at all three or at what a second engine on the same
 * directory makes of them.
 */
#include "digging/tutorial.hpp"

#include <gtest/gtest.h>

#include "platform/core/scene.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/prefs/preference_store.hpp"
#include "state/pref_keys.hpp"
#include "tests/support/test_engine.hpp"

namespace {

struct TutorialScene {
  Tutorial* tutorial = nullptr;
  dd::IndicatorMarker* marker = nullptr;
  dd::SceneObject* cross = nullptr;
  dd::SceneObject* camera = nullptr;
};

// A camera at the origin, the dig point `distance` ahead of it, and the cross beside the dig point.
TutorialScene load_tutorial(dd::test::TestEngine& te, float distance) {
  TutorialScene s;
  te.load("tutorial", [&](dd::Scene& scene) {
    s.camera = scene.create("Main Camera");
    // The tutorial is handed DigPoint and Cross but no camera, so the scene offers one under the
    // usual main camera tag.
    s.camera->tag = "MainCamera";
    s.camera->add_component<dd::Camera>();
    auto* point = scene.create("DigPoint");
    point->transform().set_position({0.0f, 0.0f, distance});
    s.marker = point->add_component<dd::IndicatorMarker>();
    s.cross = scene.create("Cross");
    auto* holder = scene.create("Tutorial");
    s.tutorial = holder->add_component<Tutorial>();
    s.tutorial->DigPoint = s.marker;
    s.tutorial->Cross = s.cross;
  });
  return s;
}

TEST(Tutorial, FinishesOnlyWithinTwoUnits) {
  struct Case {
    float distance;
    bool finishes;
  };
  // The limit is inclusive: 2.0 still finishes, 2.01 does not.
  for (Case c : {Case{2.0f, true}, Case{2.01f, false}, Case{0.5f, true}}) {
    SCOPED_TRACE(c.distance);
    dd::test::TestEngine te;
    auto s = load_tutorial(te, c.distance);
    ASSERT_TRUE(s.marker->shown());
    s.tutorial->Dig();
    auto& prefs = dd::PreferenceStore::of(*te);
    EXPECT_EQ(Pref::get(prefs, Pref::DigTutorial), c.finishes ? 1 : 0);
    EXPECT_EQ(s.marker->shown(), !c.finishes);
    // The marker is only switched off; its object stays in the scene.
    EXPECT_TRUE(s.marker->object().active_self());
    EXPECT_EQ(s.cross->active_self(), !c.finishes);
  }
}

TEST(Tutorial, StaysFinishedAfterRestart) {
  auto dir = std::make_shared<dd::test::TempDir>();
  {
    dd::test::TestEngine te(dir);
    auto s = load_tutorial(te, 1.0f);
    s.tutorial->Dig();
    te->run_frame();
  }
  dd::test::TestEngine te(dir);
  auto s = load_tutorial(te, 1.0f);
  // After a restart the marker's whole object is inactive, whereas finishing during a run switches
  // off just the marker component.
  EXPECT_FALSE(s.marker->object().active_self());
  EXPECT_FALSE(s.cross->active_self());
  // Finished from creation: a dig right at the point changes nothing.
  s.tutorial->Dig();
  EXPECT_FALSE(s.cross->active_self());
  EXPECT_FALSE(s.marker->object().active_self());
}

}  // namespace
