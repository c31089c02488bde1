/*
 * Exercises the UI widgets and the layout, lookup and picking code around them, inside a test
 * engine whose time moves as a test runs frames. The first tests put one widget in an empty scene
 * and watch its callbacks or its tween. The rest start from UiFixture, a canvas tree they look up
 * by path and then alter, mostly reading rectangles straight after a change with no frame in
 * between. Canvas figures rest on a 1280 by 720 screen, tween figures on a step of 1/60 s per
 * frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/key_shortcut.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_tree.hpp"
#include "platform/ui/ui_tweens.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

// The list of seen values is the main check: a call that leaves the value as it is must add
// nothing to it. The maximum is set before the listener is added, so the list starts with the
// first set_value.
TEST(Slider, ClampsRoundsAndNotifiesOnlyOnChange) {
  test::TestEngine t;
  Scene& s = t.load("ui", [](Scene&) {});
  auto* slider = s.create("Energy")->add_component<Slider>();
  slider->set_max_value(100);
  std::vector<float> seen;
  slider->on_value_changed.add([&](float v) { seen.push_back(v); });

  slider->set_value(40);
  slider->set_value(40);   // unchanged: no action
  slider->set_value(250);  // clamped to the maximum
  slider->set_value(-3);   // clamped to the minimum
  slider->set_max_value(100);
  slider->set_value(80);
  slider->set_max_value(50);  // lowering the maximum pulls the value down
  // 50 is whole already, so switching rounding on adds nothing; 12.6 is then rounded to 13.
  slider->set_whole_numbers(true);
  slider->set_value(12.6f);
  slider->set_value_without_notify(30);
  EXPECT_EQ(seen, (std::vector<float>{40, 100, 0, 80, 50, 13}));
  EXPECT_FLOAT_EQ(slider->value(), 30);
  EXPECT_FLOAT_EQ(slider->normalized_value(), 0.6f);
}

// click() reports whether the click went through. Each obstacle is removed before the next is put
// up, so each refusal has a single cause, and two of the five attempts count.
TEST(Button, ClicksOnlyWhenInteractableEnabledAndActive) {
  test::TestEngine t;
  Scene& s = t.load("ui", [](Scene&) {});
  SceneObject* panel = s.create("Panel");
  auto* button = panel->create_child("Sell")->add_component<Button>();
  int clicks = 0;
  button->on_click.add([&] { ++clicks; });

  EXPECT_TRUE(button->click());
  button->interactable = false;
  EXPECT_FALSE(button->click());
  button->interactable = true;
  panel->set_active(false);
  EXPECT_FALSE(button->click());
  panel->set_active(true);
  button->set_enabled(false);
  EXPECT_FALSE(button->click());
  button->set_enabled(true);
  EXPECT_TRUE(button->click());
  EXPECT_EQ(clicks, 2);
}

TEST(KeyShortcut, ClicksItsButtonOnTheFrameTheKeyIsPressed) {
  test::TestEngine t;
  Scene& s = t.load("ui", [](Scene&) {});
  SceneObject* o = s.create("Dig");
  auto* button = o->add_component<Button>();
  o->add_component<KeyShortcut>()->key = Key::F;
  int clicks = 0;
  button->on_click.add([&] { ++clicks; });
  Input::of(*t).press_key(Key::F);
  // Three frames after one press: a shortcut that fired on each of them would click more than
  // once.
  t->run_frames(3);
  EXPECT_EQ(clicks, 1);
  button->interactable = false;
  Input::of(*t).press_key(Key::F);
  t->run_frame();
  EXPECT_EQ(clicks, 1);
}

TEST(ImageFillTween, FollowsGameTimeAndStopsWhenTimeIsFrozen) {
  test::TestEngine t;
  Scene& s = t.load("ui", [](Scene&) {});
  auto* image = s.create("Bar")->add_component<Image>();
  image->set_fill_amount(0);

  t->clock().set_time_scale(0);
  tween_fill_amount(*image, 1, 0.5f);
  t->run_frames(60);
  EXPECT_FLOAT_EQ(image->fill_amount(), 0);

  t->clock().set_time_scale(1);
  t->run_frames(15);  // a quarter of a second: half way
  EXPECT_NEAR(image->fill_amount(), 0.5f, 1e-3f);
  // 45 frames have now passed, 0.75 s against a length of 0.5 s: the fill stops at its target
  // instead of running past it.
  t->run_frames(30);
  EXPECT_FLOAT_EQ(image->fill_amount(), 1);

  // Real-time tweens run on while the game is paused.
  t->clock().set_time_scale(0);
  tween_fill_amount(*image, 0, 0.5f).realtime();
  // 31 frames last just over the 0.5 s of the tween, so it ends even if the summed frame times
  // fall a little short.
  t->run_frames(31);
  EXPECT_FLOAT_EQ(image->fill_amount(), 0);
}

TEST(SliderTween, RunsValueChangedActionsAndDiesWithItsObject) {
  test::TestEngine t;
  Scene& s = t.load("ui", [](Scene&) {});
  SceneObject* o = s.create("Energy");
  auto* slider = o->add_component<Slider>();
  slider->set_max_value(100);
  int changes = 0;
  slider->on_value_changed.add([&](float) { ++changes; });
  tween_value(*slider, 100, 0.1f);
  t->run_frames(10);
  EXPECT_FLOAT_EQ(slider->value(), 100);
  EXPECT_EQ(changes, 6);  // 0.1 s at 1/60 s per frame

  tween_value(*slider, 0, 1.0f);
  t->run_frame();
  // Destroyed one frame into a tween of 60, so the tween is still running and has to be dropped
  // without reaching its end.
  o->destroy();
  t->run_frames(5);  // the tween must not touch the destroyed slider
  EXPECT_EQ(t->tweens().count(), 0u);
}

// A canvas with a panel over its whole area, a buy button that is not interactable, and an energy
// slider that is switched off. Tests depend on these states, so changing a name, an order or a
// flag here changes what they expect.
struct UiFixture {
  test::TestEngine t;
  Scene* scene = nullptr;
  Canvas* canvas = nullptr;
  UiFixture() {
    scene = &t.load("ui", [](Scene&) {});
    SceneObject* root = scene->create("Canvas");
    canvas = root->add_component<Canvas>();
    SceneObject* panel = root->create_child("Panel");
    panel->add_component<UiRect>()->stretch();
    panel->add_component<Image>();
    SceneObject* buy = panel->create_child("Buy");
    // Canvas y grows downwards, so {1, 1} is the bottom-right corner. On a 1280 by 720 canvas the
    // button spans x 1060 to 1260 and y 640 to 700, which puts the pixel {1160, 670} of the
    // picking test at its centre.
    buy->add_component<UiRect>()->place({1, 1}, {-20, -20}, {200, 60});
    auto* b = buy->add_component<Button>();
    b->interactable = false;
    buy->add_component<Image>();
    buy->create_child("Text")->add_component<Label>()->text = "$150";
    SceneObject* bar = panel->create_child("Energy");
    // The maximum goes in first because set_value clamps to the range in force at that moment.
    bar->add_component<Slider>()->set_max_value(100);
    bar->get_component<Slider>()->set_value(35);
    bar->set_active(false);
  }
};

TEST(UiTree, ListsEveryObjectByPathWithKindTextValueAndInteractable) {
  UiFixture f;
  auto list = list_ui(*f.t);
  std::vector<std::string> paths;
  for (auto& e : list) paths.push_back(e.path);
  // Parents come before their children and siblings in the order they were created; the indices
  // used below rest on this.
  EXPECT_EQ(paths, (std::vector<std::string>{"Canvas", "Canvas/Panel", "Canvas/Panel/Buy",
                                             "Canvas/Panel/Buy/Text", "Canvas/Panel/Energy"}));
  EXPECT_EQ(list[0].info.kind, "Canvas");
  EXPECT_EQ(list[1].info.kind, "Image");
  EXPECT_FALSE(list[1].info.value.has_value());  // a plain image has no fill value
  EXPECT_EQ(list[2].info.kind, "Button");        // the button describes its object, not its image
  // The text comes from the label on the child object.
  EXPECT_EQ(list[2].info.text, "$150");
  EXPECT_EQ(list[2].info.interactable, false);
  EXPECT_EQ(list[3].info.kind, "Label");
  EXPECT_EQ(list[4].info.kind, "Slider");
  EXPECT_EQ(list[4].info.value, 35.0f);
  EXPECT_FALSE(list[4].active);

  EXPECT_EQ(find_ui(*f.t, "Canvas/Panel/Buy"), list[2].object);
  EXPECT_EQ(find_ui(*f.t, "Canvas/Panel/Energy"), list[4].object);  // inactive objects are found too
  EXPECT_EQ(find_ui(*f.t, "Canvas/Panel/Nope"), nullptr);
  EXPECT_EQ(find_ui(*f.t, "Other/Panel"), nullptr);
}

TEST(UiRect, ResolvesAnchorsAgainstTheScaledCanvas) {
  UiFixture f;
  SceneObject* buy = find_ui(*f.t, "Canvas/Panel/Buy");
  auto* rect = buy->get_component<UiRect>();
  // Bottom-right anchor, pivot at its own bottom-right corner, 20 units in from both edges.
  EXPECT_EQ(rect->canvas_rect(), (Rect{1280 - 220, 720 - 80, 200, 60}));
  // No frame is run after the screen changes, so scale and rectangles must be worked out when they
  // are asked for.
  Screen::of(*f.t) = Screen{2560, 1440};  // twice the reference resolution: everything doubles
  EXPECT_EQ(rect->screen_rect(), (Rect{2 * 1060, 2 * 640, 400, 120}));
  Screen::of(*f.t) = Screen{1280, 1440};  // taller screen, matching width and height half and half
  // The width ratio is 1 and the height ratio 2; blending them evenly as factors gives the square
  // root of 2, where a plain average would give 1.5.
  EXPECT_NEAR(f.canvas->scale_factor(), 1.41421f, 1e-4f);
}

TEST(UiPick, FindsTheTopmostPointerTargetUnderAPixel) {
  UiFixture f;
  SceneObject* buy = find_ui(*f.t, "Canvas/Panel/Buy");
  SceneObject* panel = find_ui(*f.t, "Canvas/Panel");
  // The fixture made this button not interactable, and it is picked all the same.
  EXPECT_EQ(pick_ui(*f.t, {1160, 670}), buy);  // the button lies over the panel image
  EXPECT_EQ(pick_ui(*f.t, {100, 100}), panel);
  panel->get_component<Image>()->raycast_target = false;
  EXPECT_EQ(pick_ui(*f.t, {100, 100}), nullptr);
  // A canvas with a higher sort order stacks above.
  SceneObject* popup = f.scene->create("Popup");
  popup->add_component<Canvas>()->sort_order = 5;
  SceneObject* cover = popup->create_child("Cover");
  cover->add_component<UiRect>()->stretch();
  cover->add_component<Image>();
  EXPECT_EQ(pick_ui(*f.t, {1160, 670}), cover);
  popup->set_active(false);
  EXPECT_EQ(pick_ui(*f.t, {1160, 670}), buy);
}

TEST(Slider, DragMapsThePointerAcrossItsRect) {
  UiFixture f;
  SceneObject* bar = find_ui(*f.t, "Canvas/Panel/Energy");
  bar->set_active(true);
  // The bar covers x from 100 to 300, so a pointer at 150 is a quarter of the way along: 0.25 *
  // 100 = 25.
  bar->add_component<UiRect>()->place({0, 0}, {100, 0}, {200, 20});
  auto* slider = bar->get_component<Slider>();
  EXPECT_TRUE(slider->drag_to({150, 10}));
  EXPECT_FLOAT_EQ(slider->value(), 25);
  EXPECT_TRUE(slider->drag_to({900, 10}));
  EXPECT_FLOAT_EQ(slider->value(), 100);
  slider->interactable = false;
  // x = 100 is the left end and would give 0, so the unchanged 100 shows that the refused drag did
  // nothing.
  EXPECT_FALSE(slider->drag_to({100, 10}));
  EXPECT_FLOAT_EQ(slider->value(), 100);
}

TEST(ScrollView, ShiftsALaidOutContentByItsPosition) {
  UiFixture f;
  SceneObject* panel = find_ui(*f.t, "Canvas/Panel");
  SceneObject* view = panel->create_child("Scroll");
  view->add_component<UiRect>()->place({0, 0}, {0, 0}, {300, 200});
  auto* scroll = view->add_component<ScrollView>();
  SceneObject* content = view->create_child("Content");
  auto* crect = content->add_component<UiRect>();
  // The content has no height of its own; the length to scroll comes from its rows through the
  // layout group.
  crect->place({0, 0}, {0, 0}, {300, 0});
  auto* layout = content->add_component<LayoutGroup>();
  layout->spacing = 10;
  layout->padding = {0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) content->create_child("Row")->add_component<UiRect>()->size = {300, 60};
  scroll->set_content(content);

  EXPECT_FLOAT_EQ(layout->content_length(), 5 * 60 + 4 * 10);
  // 340 units of rows in a view 200 high leave 140 to scroll.
  EXPECT_EQ(scroll->overhang(), glm::vec2(0, 140));
  auto* third = content->child(2)->get_component<UiRect>();
  // Two rows and two gaps lie above: 2 * (60 + 10) = 140. Position 1 scrolls by the full overhang,
  // which brings this row to 140 - 140 = 0.
  EXPECT_EQ(third->canvas_rect(), (Rect{0, 140, 300, 60}));
  scroll->set_normalized_position({0, 1});
  EXPECT_EQ(third->canvas_rect(), (Rect{0, 0, 300, 60}));
  // Scrolls back by 70 of the 140 units: 1 - 70 / 140 = 0.5.
  scroll->scroll_by({0, -70});
  EXPECT_FLOAT_EQ(scroll->normalized_position().y, 0.5f);
  content->child(0)->set_active(false);  // inactive rows take no space
  EXPECT_FLOAT_EQ(layout->content_length(), 4 * 60 + 3 * 10);
}

// A layout pass remembers every rectangle it works out; it must give exactly what working each one out
// afresh gives, for rows that are inactive, placed on their own, scrolled or nested, and forget them
// when it ends.
TEST(UiLayoutPass, GivesTheRectanglesOfAFreshLayout) {
  UiFixture f;
  SceneObject* view = find_ui(*f.t, "Canvas/Panel")->create_child("Scroll");
  view->add_component<UiRect>()->place({0, 0}, {40, 30}, {300, 200});
  auto* scroll = view->add_component<ScrollView>();
  SceneObject* content = view->create_child("Content");
  content->add_component<UiRect>()->place({0, 0}, {0, 0}, {300, 0});
  auto* layout = content->add_component<LayoutGroup>();
  layout->spacing = 7.5f;
  scroll->set_content(content);
  std::vector<UiRect*> rects;
  for (int i = 0; i < 9; ++i) {
    SceneObject* row = content->create_child("Row" + std::to_string(i));
    auto* r = row->add_component<UiRect>();
    // Heights run from 40 to 48, so no two rows match and a rectangle mixed up with another row's
    // would show.
    r->size = {300, 40.0f + static_cast<float>(i)};
    r->ignore_layout = i == 4;
    row->set_active(i != 2);
    rects.push_back(r);
    SceneObject* label = row->create_child("Label");
    rects.push_back(label->add_component<UiRect>());
    rects.back()->place({1, 0.5f}, {-10, 0}, {80, 20});
  }
  scroll->set_normalized_position({0, 0.37f});
  std::vector<Rect> fresh, fresh_unscrolled;
  // The reference values are taken before a pass exists, so nothing remembered can enter them.
  for (UiRect* r : rects) {
    fresh.push_back(r->screen_rect());
    // The rectangle without the scroll shift is compared too, since a pass must not hand out the
    // scrolled one in its place.
    fresh_unscrolled.push_back(r->canvas_rect(false));
  }
  const float length = layout->content_length();
  {
    UiLayoutPass pass;
    // Two passes overlap here, and the rectangles have to hold up under both. The closing brace
    // ends both, the inner one first.
    UiLayoutPass nested;
    for (size_t i = rects.size(); i-- > 0;) {  // the last row first: nothing relies on the walk order
      EXPECT_EQ(rects[i]->screen_rect(), fresh[i]) << i;
      EXPECT_EQ(rects[i]->canvas_rect(false), fresh_unscrolled[i]) << i;
    }
    EXPECT_EQ(layout->content_length(), length);
  }
  // After the pass, a change shows at once: the second row moves up into the first one's place.
  scroll->set_normalized_position({0, 0});
  // Each row added two entries, its own rectangle and its label's, so rects[0] is the first row
  // and rects[2] the second.
  const float first_y = rects[0]->canvas_rect().y;
  content->child(0)->set_active(false);
  EXPECT_EQ(rects[2]->canvas_rect().y, first_y);
}

}  // namespace
}  // namespace dd
