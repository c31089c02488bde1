/*
 * Checks which markers count as shown and where an indicator is drawn for a target in the world.
 * The first test switches a marker and its object on and off and reads the shown list straight
 * away, without running a frame. The second feeds targets to place_indicator with a camera at the
 * origin looking along +z.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/gfx/camera.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

TEST(IndicatorMarker, IsShownWhileEnabledAndReportsItsDistance) {
  test::TestEngine t;
  Scene& s = t.load("ind", [](Scene&) {});
  SceneObject* sell = s.create("SellPoint");
  sell->transform().set_position({3, 0, 4});
  auto* marker = sell->add_component<IndicatorMarker>();
  marker->set_enabled(false);
  EXPECT_TRUE(IndicatorMarker::all_shown(*t).empty());
  marker->set_enabled(true);
  EXPECT_EQ(IndicatorMarker::all_shown(*t), std::vector<IndicatorMarker*>{marker});
  EXPECT_FLOAT_EQ(marker->distance_from({0, 0, 0}), 5);
  // The marker itself stays enabled; its object being inactive is enough to hide it.
  sell->set_active(false);
  EXPECT_FALSE(marker->shown());
}

TEST(IndicatorPlacement, PinsOffScreenTargetsToTheEdgeOnTheirSide) {
  test::TestEngine t;
  Scene& s = t.load("ind", [](Scene&) {});
  auto* cam = s.create("Camera")->add_component<Camera>();
  glm::vec2 screen(1280, 720);
  struct Case {
    glm::vec3 target;
    bool on_screen;
    glm::vec2 position;
  };
  const Case cases[] = {
      {{0, 0, 10}, true, {640, 360}},      // straight ahead
      {{100, 0, 10}, false, {1240, 360}},  // far right: on the right edge, at the centre's height
      {{-100, 0, 10}, false, {40, 360}},   // far left
      {{0, 100, 10}, false, {640, 40}},    // far above
      {{5, 0, -10}, false, {1240, 360}},   // behind and to the right: still pointed at from the right
  };
  for (const Case& c : cases) {
    // The margin of 40 px keeps pinned markers off the border: the right edge is 1280 - 40 = 1240,
    // the left and top ones 40.
    IndicatorPlacement p = place_indicator(*cam, c.target, screen, 40);
    EXPECT_EQ(p.on_screen, c.on_screen) << c.target.x << "," << c.target.y << "," << c.target.z;
    EXPECT_NEAR(p.position.x, c.position.x, 0.5f);
    EXPECT_NEAR(p.position.y, c.position.y, 0.5f);
  }
  // Screen y grows downwards, so an arrow pointing up has the angle -90 degrees.
  EXPECT_NEAR(place_indicator(*cam, {0, 100, 10}, screen).angle, -std::numbers::pi / 2, 1e-4);
}

}  // namespace
}  // namespace dd
