#include "client/ui/ui_layer.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/ui/ui_geometry.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/core/engine.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/slider.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::client {
namespace {

// One window with a real OpenGL context in SDL's offscreen driver (no display needed) for the whole
// process. It is never closed: closing it unloads the OpenGL driver, whose allocations would then
// show up as leaks under LeakSanitizer.
struct OffscreenGl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string error;
  static OffscreenGl& get() {
    static OffscreenGl gl;
    return gl;
  }

 private:
  OffscreenGl() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window = SDL_CreateWindow("ui", 0, 0, 1280, 720, SDL_WINDOW_OPENGL);
    if (window) context = SDL_GL_CreateContext(window);
    if (!context) error = SDL_GetError();
  }
};

// The UI layer on that window, with an engine holding one canvas.
class UiLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenGl& gl = OffscreenGl::get();
    if (!gl.context) GTEST_SKIP() << "no OpenGL 3.3 context: " << gl.error;
    SDL_GL_MakeCurrent(gl.window, gl.context);
    ui_ = std::make_unique<UiLayer>(gl.window, gl.context);
    scene_ = &t_.load("ui", [](Scene&) {});
    canvas_ = scene_->create("Canvas");
    canvas_->add_component<Canvas>();
  }

  SceneObject* add(const char* name, glm::vec2 offset, glm::vec2 size, SceneObject* parent = nullptr) {
    SceneObject* o = (parent ? parent : canvas_)->create_child(name);
    o->add_component<UiRect>()->place({0, 0}, offset, size);
    return o;
  }

  // One game frame and one drawn frame.
  void frame() {
    t_->run_frame();
    glViewport(0, 0, 1280, 720);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ui_->draw(*t_, {});
  }

  bool mouse(Uint32 type, glm::vec2 p, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<Sint32>(p.x);
      e.motion.y = static_cast<Sint32>(p.y);
    } else {
      e.button.button = button;
      e.button.x = static_cast<Sint32>(p.x);
      e.button.y = static_cast<Sint32>(p.y);
    }
    return ui_->process_event(e);
  }
  bool click(glm::vec2 p) {
    bool down = mouse(SDL_MOUSEBUTTONDOWN, p);
    bool up = mouse(SDL_MOUSEBUTTONUP, p);
    return down && up;
  }

  // A finger event at `p` (screen pixels); SDL gives fingers in 0..1 of the window.
  bool touch(Uint32 type, SDL_FingerID finger, glm::vec2 p) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = p.x / 1280.0f;
    e.tfinger.y = p.y / 720.0f;
    return ui_->process_event(e);
  }

  // Pixels brighter than `level` in every channel inside a screen rect (origin top-left).
  int bright_pixels(const Rect& r, int level = 200) {
    return count_pixels(r,
                        [&](const unsigned char* p) { return p[0] > level && p[1] > level && p[2] > level; });
  }
  template <class Pred>
  int count_pixels(const Rect& r, Pred pred) {
    int x = static_cast<int>(r.x), y = 720 - static_cast<int>(r.y + r.h);
    int w = static_cast<int>(r.w), h = static_cast<int>(r.h);
    std::vector<unsigned char> px(static_cast<size_t>(w * h * 4));
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4) n += pred(&px[i]);
    return n;
  }

  test::TestEngine t_;
  std::unique_ptr<UiLayer> ui_;
  Scene* scene_ = nullptr;
  SceneObject* canvas_ = nullptr;
};

TEST_F(UiLayerTest, ClicksButtonsDragsSlidersAndScrollsLists) {
  SceneObject* sell = add("Sell", {100, 100}, {240, 80});
  sell->add_component<Image>()->color = {0.1f, 0.3f, 0.6f, 1.0f};
  int sells = 0;
  sell->add_component<Button>()->on_click.add([&] { ++sells; });
  SceneObject* text = add("Text", {0, 0}, {240, 80}, sell);
  text->add_component<Label>()->text = "Sell all";
  SceneObject* locked = add("Locked", {400, 100}, {240, 80});
  locked->add_component<Image>();
  auto* locked_button = locked->add_component<Button>();
  locked_button->interactable = false;
  int locked_clicks = 0;
  locked_button->on_click.add([&] { ++locked_clicks; });
  SceneObject* volume = add("Volume", {100, 300}, {400, 30});
  auto* slider = volume->add_component<Slider>();
  slider->set_max_value(10);
  std::vector<float> values;
  slider->on_value_changed.add([&](float v) { values.push_back(v); });
  SceneObject* list = add("List", {700, 300}, {300, 200});
  auto* scroll = list->add_component<ScrollView>();
  SceneObject* content = add("Content", {0, 0}, {300, 600}, list);
  scroll->set_content(content);

  frame();
  // The label's text is drawn in white over the dark button.
  EXPECT_GT(bright_pixels({100, 100, 240, 80}), 50);
  EXPECT_EQ(bright_pixels({100, 180, 240, 80}), 0);

  EXPECT_TRUE(click({220, 140}));  // on the label: the button's click
  EXPECT_EQ(sells, 1);
  EXPECT_TRUE(mouse(SDL_MOUSEBUTTONDOWN, {220, 140}));
  EXPECT_TRUE(mouse(SDL_MOUSEBUTTONUP, {600, 600}));  // released elsewhere: no click
  EXPECT_EQ(sells, 1);
  EXPECT_TRUE(click({520, 140}));  // the UI takes it, but the button is not interactable
  EXPECT_EQ(locked_clicks, 0);
  EXPECT_FALSE(click({50, 600}));  // nothing there: the game's click
  EXPECT_FALSE(mouse(SDL_MOUSEMOTION, {50, 600}));

  EXPECT_TRUE(mouse(SDL_MOUSEBUTTONDOWN, {200, 315}));
  EXPECT_TRUE(mouse(SDL_MOUSEMOTION, {400, 315}));
  EXPECT_TRUE(mouse(SDL_MOUSEMOTION, {900, 700}));  // dragged past the end, far off the bar
  EXPECT_TRUE(mouse(SDL_MOUSEBUTTONUP, {900, 700}));
  EXPECT_EQ(values, (std::vector<float>{2.5f, 7.5f, 10.0f}));

  EXPECT_TRUE(mouse(SDL_MOUSEMOTION, {800, 400}));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;  // towards the user: down the list
  EXPECT_TRUE(ui_->process_event(wheel));
  EXPECT_GT(scroll->normalized_position().y, 0.0f);
  // Dragging the content up also scrolls on; the press started on the list, so nothing is clicked.
  float before = scroll->normalized_position().y;
  EXPECT_TRUE(mouse(SDL_MOUSEBUTTONDOWN, {800, 450}));
  EXPECT_TRUE(mouse(SDL_MOUSEMOTION, {800, 350}));
  EXPECT_TRUE(mouse(SDL_MOUSEBUTTONUP, {800, 350}));
  EXPECT_GT(scroll->normalized_position().y, before);
}

TEST_F(UiLayerTest, AdOverlayTakesThePointerAndClosesByItsX) {
  LocalAdNetwork& net = LocalAdNetwork::of(*t_);
  int opened_banners = 0;
  auto banner = net.create_banner("banner", AdSize::banner(), AdPosition::Bottom);
  banner->on_opened.add([&] { ++opened_banners; });
  banner->load_ad(AdRequest{});
  std::shared_ptr<InterstitialAd> ad;
  net.load_interstitial("u", AdRequest{},
                        [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError>) { ad = a; });
  t_->run_for(1.0);
  ASSERT_TRUE(ad);
  ASSERT_TRUE(banner->loaded());
  frame();
  Rect b = banner_rect(banner->size(), banner->position(), {1280, 720});
  EXPECT_GT(bright_pixels(b), 20);  // the banner's title
  EXPECT_TRUE(click(b.centre()));
  frame();
  EXPECT_EQ(opened_banners, 1);

  int closed = 0;
  ad->on_closed.add([&] { ++closed; });
  ad->show();
  frame();
  ASSERT_TRUE(net.overlay());
  OverlayLayout l = overlay_layout({1280, 720});
  EXPECT_GT(bright_pixels(l.panel), 500);  // the creative's texts
  EXPECT_TRUE(click({10, 10}));            // outside the panel: taken, but the ad stays
  EXPECT_TRUE(click(b.centre()));          // the banner lies under the ad now
  EXPECT_EQ(opened_banners, 1);
  EXPECT_TRUE(net.overlay());
  EXPECT_TRUE(click(l.close.centre()));
  EXPECT_FALSE(net.overlay());
  frame();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(click({10, 10}));  // the pointer is the game's again
}

TEST_F(UiLayerTest, ConsentFormAnswersThroughItsButtons) {
  LocalAdNetwork& net = LocalAdNetwork::of(*t_);
  auto& consent = net.local_consent();
  consent.set_mode(LocalConsentService::Mode::Required);
  consent.request_info_update({}, nullptr);
  t_->run_for(0.5);
  bool done = false;
  consent.load_and_show_form_if_required([&](std::optional<FormError>) { done = true; });
  t_->run_for(0.5);
  ASSERT_TRUE(consent.form_showing());
  frame();
  OverlayLayout l = overlay_layout({1280, 720});
  EXPECT_GT(bright_pixels(l.accept), 50);  // white "Accept" on blue
  EXPECT_TRUE(click(l.panel.centre()));    // the text: nothing answered
  EXPECT_TRUE(consent.form_showing());
  EXPECT_TRUE(click(l.accept.centre()));
  EXPECT_FALSE(consent.form_showing());
  t_->run_frames(2);
  EXPECT_TRUE(done);
  EXPECT_EQ(consent.status(), ConsentStatus::Obtained);
  EXPECT_TRUE(consent.personalised_ads());
}

TEST_F(UiLayerTest, RewardedAdPromisesItsRewardAndConfirmsItWhenWatched) {
  LocalAdNetwork& net = LocalAdNetwork::of(*t_);
  net.settings().of(AdFormat::Rewarded).duration = 1.0;
  auto load = [&] {
    std::shared_ptr<RewardedAd> ad;
    net.load_rewarded("u", AdRequest{},
                      [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
    t_->run_for(1.0);
    return ad;
  };
  OverlayLayout l = overlay_layout({1280, 720});
  const Rect toast{640 - 230, 720 * 0.72f, 460, 72};
  auto green = [](const unsigned char* p) { return p[1] > 120 && p[0] < 60 && p[2] < 100; };

  int rewards = 0;
  auto closed_early = load();
  ASSERT_TRUE(closed_early);
  closed_early->show([&](const Reward&) { ++rewards; });
  frame();
  EXPECT_GT(bright_pixels({l.panel.x, l.panel.y + l.panel.h - 100, l.panel.w, 56}), 100);  // the promise
  EXPECT_TRUE(click(l.close.centre()));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(count_pixels(toast, green), 0);

  auto watched = load();
  ASSERT_TRUE(watched);
  watched->show([&](const Reward&) { ++rewards; });
  for (int i = 0; i < 120 && (i < 2 || net.overlay()); ++i) frame();
  EXPECT_FALSE(net.overlay());
  frame();
  EXPECT_EQ(rewards, 1);
  EXPECT_GT(count_pixels(toast, green), 1000);
}

TEST_F(UiLayerTest, IndicatorsPinTargetsOnScreenAndPointAtThoseOffIt) {
  SceneObject* eye = scene_->create("Eye");
  eye->tag = "MainCamera";
  eye->add_component<Camera>();
  SceneObject* chest = scene_->create("Chest");
  chest->transform().set_position({0, 0, 10});
  auto* marker = chest->add_component<IndicatorMarker>();
  marker->color = {1, 1, 1, 1};
  const Rect centre{600, 280, 80, 90}, right_edge{1180, 260, 100, 200};

  frame();
  EXPECT_GT(bright_pixels(centre), 50);  // the pin over the target and "10 m" above it
  EXPECT_EQ(bright_pixels(right_edge), 0);

  chest->transform().set_position({100, 0, 10});  // far to the right
  frame();
  EXPECT_EQ(bright_pixels(centre), 0);
  EXPECT_GT(bright_pixels(right_edge), 50);

  marker->set_enabled(false);
  frame();
  EXPECT_EQ(bright_pixels({0, 0, 1280, 720}), 0);
}

TEST_F(UiLayerTest, ASecondFingerTapsAButtonWhileTheFirstHoldsTheStickOrDragsTheView) {
  SceneObject* dig = add("Dig", {1000, 560}, {180, 80});
  dig->add_component<Image>();
  int digs = 0;
  dig->add_component<Button>()->on_click.add([&] { ++digs; });
  SceneObject* list = add("List", {100, 100}, {300, 200});
  auto* scroll = list->add_component<ScrollView>();
  scroll->set_content(add("Content", {0, 0}, {300, 600}, list));
  frame();

  // The first finger on open ground is the game's (the stick): the UI leaves it, and a second finger
  // taps DIG, with the first still down and moving.
  EXPECT_FALSE(touch(SDL_FINGERDOWN, 1, {200, 600}));
  EXPECT_FALSE(touch(SDL_FINGERMOTION, 1, {200, 560}));
  EXPECT_TRUE(touch(SDL_FINGERDOWN, 2, {1090, 600}));
  EXPECT_FALSE(touch(SDL_FINGERMOTION, 1, {210, 540}));
  EXPECT_TRUE(touch(SDL_FINGERUP, 2, {1092, 598}));
  EXPECT_EQ(digs, 1);
  // SDL's mouse copy of a finger never clicks a second time.
  SDL_Event copy{};
  copy.type = SDL_MOUSEBUTTONUP;
  copy.button.which = SDL_TOUCH_MOUSEID;
  copy.button.button = SDL_BUTTON_LEFT;
  copy.button.x = 1090;
  copy.button.y = 600;
  ui_->process_event(copy);
  EXPECT_EQ(digs, 1);
  // A tap that slides off the button before it lifts does nothing, as with a mouse.
  EXPECT_TRUE(touch(SDL_FINGERDOWN, 3, {1090, 600}));
  EXPECT_TRUE(touch(SDL_FINGERUP, 3, {700, 300}));  // still the UI's: it came down on DIG
  EXPECT_EQ(digs, 1);
  EXPECT_FALSE(touch(SDL_FINGERUP, 1, {210, 540}));

  // With the first finger scrolling a list, a second one still taps; the scroll goes on.
  EXPECT_TRUE(touch(SDL_FINGERDOWN, 4, {250, 250}));
  EXPECT_TRUE(touch(SDL_FINGERMOTION, 4, {250, 200}));
  EXPECT_TRUE(touch(SDL_FINGERDOWN, 5, {1090, 600}));
  EXPECT_TRUE(touch(SDL_FINGERUP, 5, {1090, 600}));
  EXPECT_EQ(digs, 2);
  EXPECT_TRUE(touch(SDL_FINGERMOTION, 4, {250, 150}));
  EXPECT_TRUE(touch(SDL_FINGERUP, 4, {250, 150}));
  EXPECT_GT(scroll->normalized_position().y, 0.0f);
  // The first finger alone clicks as it did.
  EXPECT_TRUE(touch(SDL_FINGERDOWN, 6, {1090, 600}));
  EXPECT_TRUE(touch(SDL_FINGERUP, 6, {1090, 600}));
  EXPECT_EQ(digs, 3);
}

}  // namespace
}  // namespace dd::client
