#include "client/ui/ui_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/core/engine.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/scroll_view.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::client {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

SceneObject* add(SceneObject* parent, const char* name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
  SceneObject* o = parent->create_child(name);
  o->add_component<UiRect>()->place(anchor, offset, size);
  return o;
}

// A HUD canvas with a button and a scrolling list of three rows (each 100 units tall, the view 150).
struct HudFixture {
  test::TestEngine t;
  Scene* scene = nullptr;
  SceneObject *hud = nullptr, *sell = nullptr, *list = nullptr, *content = nullptr;
  SceneObject* rows[3] = {};
  HudFixture() {
    scene = &t.load("ui", [](Scene&) {});
    hud = scene->create("Hud");
    hud->add_component<Canvas>();
    sell = add(hud, "Sell", {0, 0}, {10, 10}, {200, 60});
    sell->add_component<Image>();
    sell->add_component<Button>();
    add(sell, "Text", {0.5f, 0.5f}, {0, 0}, {200, 60})->add_component<Label>()->text = "Sell";
    list = add(hud, "List", {0, 0}, {400, 100}, {300, 150});
    auto* view = list->add_component<ScrollView>();
    content = add(list, "Content", {0, 0}, {0, 0}, {300, 300});
    view->set_content(content);
    for (int i = 0; i < 3; ++i) {
      rows[i] = add(content, "Row", {0, 0}, {0, 100.0f * static_cast<float>(i)}, {300, 100});
      rows[i]->add_component<Button>();
    }
  }
  SceneObject* at(glm::vec2 p) { return hit_test(collect_ui(*t), p); }
};

TEST(UiHitTest, FollowsDrawOrderAndSkipsInactiveObjects) {
  HudFixture f;
  EXPECT_EQ(f.at({100, 40}), f.sell);
  // The label on the button takes no pointer: a click on it is the button's.
  EXPECT_EQ(handler_of<Button>(f.sell->child(0)), f.sell->get_component<Button>());
  EXPECT_EQ(f.at({5, 5}), nullptr);

  // A popup canvas sorted above, created before the HUD in scene order, still covers it.
  SceneObject* popup = f.scene->create("Popup");
  auto* canvas = popup->add_component<Canvas>();
  canvas->sort_order = 10;
  SceneObject* cover = popup->create_child("Cover");
  cover->add_component<UiRect>()->stretch();
  cover->add_component<Image>();
  EXPECT_EQ(f.at({100, 40}), cover);
  canvas->sort_order = -1;  // now under the HUD
  EXPECT_EQ(f.at({100, 40}), f.sell);
  EXPECT_EQ(f.at({5, 5}), cover);
  cover->get_component<Image>()->raycast_target = false;
  EXPECT_EQ(f.at({5, 5}), nullptr);
  popup->set_active(false);
  f.sell->set_active(false);
  EXPECT_EQ(f.at({100, 40}), nullptr);
  for (const UiNode& n : collect_ui(*f.t)) EXPECT_NE(n.object, f.sell) << "inactive objects are not drawn";
}

TEST(UiHitTest, ScrollViewClipsItsContent) {
  HudFixture f;
  EXPECT_EQ(f.at({450, 120}), f.rows[0]);
  EXPECT_EQ(f.at({450, 230}), f.rows[1]);
  // Row 2 starts at y 300, below the viewport (100..250): neither drawn nor clickable there.
  EXPECT_EQ(f.at({450, 320}), nullptr);
  bool drawn = false;
  for (const UiNode& n : collect_ui(*f.t)) drawn |= n.object == f.rows[2];
  EXPECT_FALSE(drawn);

  f.list->get_component<ScrollView>()->set_normalized_position({0, 1});  // to the end: shifted up 150
  EXPECT_EQ(f.at({450, 120}), f.rows[1]);
  EXPECT_EQ(f.at({450, 200}), f.rows[2]);
  // Row 0 now lies at -50..50, above the viewport, over nothing else.
  EXPECT_EQ(f.at({450, 20}), nullptr);
  for (const UiNode& n : collect_ui(*f.t))
    if (n.object == f.rows[1]) {
      ASSERT_TRUE(n.clip);
      EXPECT_EQ(*n.clip, (Rect{400, 100, 300, 150}));
    }
}

TEST(UiHitTest, CanvasScaleReachesNodes) {
  HudFixture f;
  Screen::of(*f.t) = Screen{2560, 1440};
  EXPECT_EQ(f.at({300, 100}), f.sell);  // the button is twice as large on a twice-as-large screen
  for (const UiNode& n : collect_ui(*f.t))
    if (n.object == f.sell) {
      EXPECT_FLOAT_EQ(n.scale, 2.0f);
      EXPECT_EQ(n.rect, (Rect{20, 20, 400, 120}));
    }
}

float fan_area(const Rect& r, const std::vector<glm::vec2>& pts) {
  glm::vec2 c = r.centre();
  float area = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    glm::vec2 a = pts[i] - c, b = pts[i + 1] - c;
    area += std::fabs(a.x * b.y - a.y * b.x) * 0.5f;
  }
  return area;
}

TEST(RadialFill, SweepsFromItsOriginInItsDirection) {
  const Rect r{0, 0, 200, 100};
  struct Case {
    float amount;
    int origin;
    bool clockwise;
    glm::vec2 start, end;
  };
  const Case cases[] = {
      {0.25f, 0, true, {100, 0}, {200, 50}},    // top, clockwise: ends at the right edge
      {0.25f, 0, false, {100, 0}, {0, 50}},     // top, anticlockwise: ends at the left edge
      {0.5f, 1, true, {200, 50}, {0, 50}},      // right, half way round through the bottom
      {0.75f, 2, true, {100, 100}, {200, 50}},  // bottom, three quarters: left, top, then right
      {1.0f, 3, true, {0, 50}, {0, 50}},        // a full turn closes on itself
  };
  for (const Case& c : cases) {
    auto pts = radial_fill_fan(r, c.amount, c.origin, c.clockwise, false);
    ASSERT_GE(pts.size(), 2u);
    EXPECT_NEAR(pts.front().x, c.start.x, 1e-3f);
    EXPECT_NEAR(pts.front().y, c.start.y, 1e-3f);
    EXPECT_NEAR(pts.back().x, c.end.x, 1e-3f) << c.amount << " from " << c.origin;
    EXPECT_NEAR(pts.back().y, c.end.y, 1e-3f) << c.amount << " from " << c.origin;
    // Quarters of a rectangle through its centre cover a quarter of it each, corners included.
    EXPECT_NEAR(fan_area(r, pts), c.amount * r.w * r.h, 1e-1f) << c.amount << " from " << c.origin;
    for (const glm::vec2& p : pts) EXPECT_TRUE(Rect({-0.01f, -0.01f, 200.02f, 100.02f}).contains(p));
  }
  EXPECT_TRUE(radial_fill_fan(r, 0.0f, 0, true, false).empty());
  EXPECT_TRUE(radial_fill_fan(r, -1.0f, 0, true, false).empty());
  // On a round sprite the fan follows the ellipse.
  auto round = radial_fill_fan(r, 0.5f, 0, true, true);
  EXPECT_NEAR(fan_area(r, round), 0.5f * kPi * 100 * 50, 0.01f * kPi * 100 * 50);
  EXPECT_NEAR(round.back().x, 100, 1e-3f);
  EXPECT_NEAR(round.back().y, 100, 1e-3f);
}

TEST(LinearFill, CutsFromItsOrigin) {
  const Rect r{10, 20, 100, 50};
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    Rect expected;
  };
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0.25f, {10, 20, 25, 50}},  // from the left
      {FillMethod::Horizontal, 1, 0.25f, {85, 20, 25, 50}},  // from the right
      {FillMethod::Vertical, 0, 0.4f, {10, 50, 100, 20}},    // from the bottom
      {FillMethod::Vertical, 1, 0.4f, {10, 20, 100, 20}},    // from the top
      {FillMethod::Horizontal, 0, 3.0f, {10, 20, 100, 50}},  // clamped
  };
  for (const Case& c : cases) EXPECT_EQ(linear_fill_rect(r, c.method, c.origin, c.amount), c.expected);
}

TEST(BannerPlacement, SitsAtItsPositionInsideTheScreen) {
  const glm::vec2 screen{1280, 720};
  const AdSize small = AdSize::banner();
  struct Case {
    AdPosition position;
    glm::vec2 top_left;
  };
  const Case cases[] = {
      {AdPosition::Top, {480, 0}},        {AdPosition::Bottom, {480, 670}},
      {AdPosition::TopLeft, {0, 0}},      {AdPosition::TopRight, {960, 0}},
      {AdPosition::BottomLeft, {0, 670}}, {AdPosition::BottomRight, {960, 670}},
      {AdPosition::Center, {480, 335}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(banner_rect(small, c.position, screen), (Rect{c.top_left.x, c.top_left.y, 320, 50}));
  // On a screen twice as tall everything doubles.
  EXPECT_EQ(banner_rect(AdSize::medium_rectangle(), AdPosition::BottomLeft, {2560, 1440}),
            (Rect{0, 940, 600, 500}));
}

bool inside(const Rect& a, const Rect& b) {
  const float e = 1e-3f;
  return a.x >= b.x - e && a.y >= b.y - e && a.x + a.w <= b.x + b.w + e && a.y + a.h <= b.y + b.h + e;
}

TEST(OverlayLayout, ButtonsLieInsideThePanelApart) {
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(800, 1280), glm::vec2(320, 240)}) {
    OverlayLayout l = overlay_layout(screen);
    EXPECT_TRUE(inside(l.panel, {0, 0, screen.x, screen.y}));
    for (const Rect& b : {l.close, l.accept, l.decline}) EXPECT_TRUE(inside(b, l.panel));
    EXPECT_FALSE(intersect(l.accept, l.decline));
    EXPECT_GT(l.close.x, l.panel.centre().x);  // top right
    EXPECT_LT(l.close.y, l.panel.centre().y);
  }
}

TEST(IndicatorArrow, PointsAlongItsAngle) {
  for (float angle : {0.0f, kPi * 0.5f, -kPi * 0.75f}) {
    auto t = arrow_triangle({100, 100}, angle, 20);
    EXPECT_EQ(t[0], glm::vec2(100, 100));
    glm::vec2 back = (t[1] + t[2]) * 0.5f;
    glm::vec2 dir = glm::normalize(t[0] - back);
    EXPECT_NEAR(dir.x, std::cos(angle), 1e-5f);
    EXPECT_NEAR(dir.y, std::sin(angle), 1e-5f);
  }
}

}  // namespace
}  // namespace dd::client
