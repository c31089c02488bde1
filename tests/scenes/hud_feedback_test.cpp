// The game's HUD as a player meets it: nothing on screen covers anything else at the window sizes
// people play at, and the shovel says why it stopped.
#ifdef DD_HAVE_CLIENT
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app/game_host.hpp"
#include "app/runner.hpp"
#include "client/ui/ui_geometry.hpp"
#include "client/ui/ui_painter.hpp"
#include "digging/dig_feedback.hpp"
#include "digging/showel_particle.hpp"
#include "frontend/ambience.hpp"
#include "frontend/footsteps.hpp"
#include "frontend/options_panel.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/form_pages.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_placement.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_tree.hpp"
#include "scenes/build_list.hpp"
#include "selling/sell_menu.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {
namespace {

struct HudGame {
  TestEngine t;
  app::GameHost host{*t};
  explicit HudGame(const std::string& ads, float energy = 100.0f) {
    app::Options o;
    o.headless = true;
    o.consent = app::ConsentMode::NotRequired;
    o.ads = ads;
    std::string err;
    EXPECT_TRUE(app::configure_engine(*t, o, &err)) << err;
    t->scenes().wait_for_preparation = true;
    t->scenes().load(0);
    for (int i = 0; i < 900 && t->scenes().active_scene_name() != scenes::kMainMenu; ++i) t->run_frame();
    PreferenceStore::of(*t).set_float("Energy", energy);
    EXPECT_EQ(host.load(scenes::kGame), "");
    for (int i = 0; i < 900 && t->scenes().active_scene_name() != scenes::kGame; ++i) t->run_frame();
    t->run_for(3.0);  // the banners come in
  }
  ~HudGame() { t->shutdown(); }
};

struct HudBox {
  std::string name;
  Rect r;
  bool text_only = false;   // a label and nothing else
  bool holds_text = false;  // a bar or button, which may carry its own text
};

bool drawn(const SceneObject& o) {
  if (auto* i = o.get_component<Image>(); i && i->color.w > 0.0f) return true;
  if (auto* l = o.get_component<Label>(); l && !l->text.empty()) return true;
  // A list shows its rows through its view.
  return o.get_component<Button>() || o.get_component<Slider>() || o.get_component<ScrollView>();
}

// The shown widgets directly under `parent` (a text on its own bar or button is part of it), what is
// drawn over it, and the banners over everything.
std::vector<HudBox> elements(Engine& e, SceneObject* parent) {
  std::vector<HudBox> out;
  for (const auto& child : parent->children()) {
    SceneObject* c = child.get();
    auto* r = c->get_component<UiRect>();
    if (!c->active_in_hierarchy() || !r || r->hidden || !drawn(*c)) continue;
    const bool text = c->get_component<Label>() && !c->get_component<Image>() &&
                      !c->get_component<Button>() && !c->get_component<Slider>();
    Rect at = r->screen_rect();
    // A slider's knob is drawn round its value, three quarters of the bar's height each way.
    if (auto* s = c->get_component<Slider>(); s && s->show_handle)
      at = {at.x - at.h * 0.75f, at.y - at.h * 0.25f, at.w + at.h * 1.5f, at.h * 1.5f};
    out.push_back({c->name, at, text, c->get_component<Slider>() || c->get_component<Button>()});
  }
  // What is drawn over `parent`: its later siblings (the HUD's buttons over an open panel).
  if (SceneObject* up = parent->parent()) {
    bool after = false;
    for (const auto& sibling : up->children()) {
      SceneObject* c = sibling.get();
      auto* r = c->get_component<UiRect>();
      if (after && c->active_in_hierarchy() && r && !r->hidden && drawn(*c))
        out.push_back({c->name + " (over it)", r->screen_rect()});
      after = after || c == parent;
    }
  }
  const glm::vec2 screen = Screen::of(e).size();
  for (const auto& b : LocalAdNetwork::of(e).banners())
    if (b->visible()) out.push_back({"banner", client::banner_rect(b->size(), b->position(), screen)});
  return out;
}

bool inside(const Rect& a, const Rect& b) {
  return a.x >= b.x - 0.5f && a.y >= b.y - 0.5f && a.x + a.w <= b.x + b.w + 0.5f &&
         a.y + a.h <= b.y + b.h + 0.5f;
}

// A text laid over its own bar or button (the energy's "100 / 100") is one element with it.
bool text_on_its_own_bar(const HudBox& a, const HudBox& b) {
  return (a.text_only && b.holds_text && inside(a.r, b.r)) ||
         (b.text_only && a.holds_text && inside(b.r, a.r));
}

// Overlapping pairs, and elements reaching off a screen of `screen` pixels. Banners sit where the ads
// put them, so two banners are not a pair of ours.
std::vector<std::string> overlaps(const std::vector<HudBox>& boxes, glm::vec2 screen) {
  std::vector<std::string> out;
  for (const HudBox& b : boxes)
    if (!inside(b.r, {0, 0, screen.x, screen.y})) out.push_back(b.name + " off screen");
  auto across = [](float a0, float a1, float b0, float b1) {
    return std::min(a1, b1) - std::max(a0, b0) > 0.5f;
  };
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Rect &a = boxes[i].r, &b = boxes[j].r;
      if (across(a.x, a.x + a.w, b.x, b.x + b.w) && across(a.y, a.y + a.h, b.y, b.y + b.h) &&
          !text_on_its_own_bar(boxes[i], boxes[j]) &&
          (boxes[i].name != "banner" || boxes[j].name != "banner"))
        out.push_back(boxes[i].name + " / " + boxes[j].name);
    }
  return out;
}

struct Size {
  int w, h;                // drawable pixels
  bool touch = false;      // laid out for fingers
  float per_point = 1.0f;  // drawable pixels per point (a phone's device-pixel ratio)
};

std::string describe(const std::vector<HudBox>& boxes) {
  std::string out;
  for (const HudBox& b : boxes)
    out += "\n  " + b.name + " " + std::to_string(int(b.r.x)) + "," + std::to_string(int(b.r.y)) + " " +
           std::to_string(int(b.r.w)) + "x" + std::to_string(int(b.r.h));
  return out;
}

// Every shown button under `parent` a fingertip can hit: at least 44 points each way.
std::vector<std::string> small_buttons(Engine& e, SceneObject* parent) {
  std::vector<std::string> out;
  const float per_point = Screen::of(e).pixels_per_point;
  for (const client::UiNode& n : client::collect_ui(e)) {
    if (!n.object->get_component<Button>()) continue;
    bool under = false;
    for (SceneObject* o = n.object; o && !under; o = o->parent()) under = o == parent;
    const float w = n.rect.w / per_point, h = n.rect.h / per_point;
    if (under && (w < 44.0f || h < 44.0f))
      out.push_back(n.object->name + " " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
  }
  return out;
}

bool under(const SceneObject* o, const SceneObject* parent) {
  for (; o; o = o->parent())
    if (o == parent) return true;
  return false;
}

// The window's own fonts, to lay texts out as it draws them.
struct Fonts {
  ImGuiContext* context = ImGui::CreateContext();
  client::UiPainter painter;
  Fonts() {
    painter.load_fonts();
    ImGui::GetIO().Fonts->Build();
  }
  ~Fonts() { ImGui::DestroyContext(context); }
};

// Every shown text under `parent` that runs out of its box: wider than it, or wrapped onto more lines
// than its height holds.
std::vector<std::string> spilt_texts(Engine& e, SceneObject* parent, const client::UiPainter& painter) {
  std::vector<std::string> out;
  for (const client::UiNode& n : client::collect_ui(e)) {
    auto* l = n.object->get_component<Label>();
    if (!l || l->text.empty() || !l->is_active_and_enabled() || !under(n.object, parent)) continue;
    const float size = l->font_size * n.scale;
    const auto fit = painter.measure(l->shown(), n.rect.w, size, l->bold || l->outline, l->wrap);
    if (fit.widest_px > n.rect.w + 1.0f || static_cast<float>(fit.lines) * size > n.rect.h + 0.15f * size)
      out.push_back(n.object->name + " \"" + l->shown() + "\" " + std::to_string(fit.lines) + " lines in " +
                    std::to_string(int(n.rect.w)) + "x" + std::to_string(int(n.rect.h)));
  }
  return out;
}

// What of the HUD canvas is drawn after the open `panel` and over one of its `areas`: it would stand on
// the panel's contents.
std::vector<std::string> drawn_over(Engine& e, SceneObject* canvas, SceneObject* panel,
                                    const std::vector<Rect>& areas) {
  std::vector<std::string> out;
  bool after = false;
  for (const client::UiNode& n : client::collect_ui(e)) {
    after = after || n.object == panel;
    if (!after || under(n.object, panel) || !under(n.object, canvas) || !drawn(*n.object)) continue;
    for (const Rect& a : areas)
      if (n.rect.x < a.x + a.w && a.x < n.rect.x + n.rect.w && n.rect.y < a.y + a.h &&
          a.y < n.rect.y + n.rect.h)
        out.push_back(n.object->name);
  }
  return out;
}

// The arrival view, the pause and settings panels and the sell-and-shop panel at one screen size: no two
// elements overlap (banners included), every text fits its box, and with touch every button takes a
// fingertip.
void check_layout(HudGame& g, Size s, bool with_settings = false) {
  static Fonts fonts;
  Screen& screen = Screen::of(*g.t);
  screen.width = s.w;
  screen.height = s.h;
  screen.touch = s.touch;
  screen.pixels_per_point = s.per_point;
  g.t->run_frame();
  const std::string at = std::to_string(s.w) + "x" + std::to_string(s.h) + (s.touch ? " touch" : "");
  SceneObject* canvas = find_ui(*g.t, "Canvas");
  ASSERT_TRUE(canvas);
  const auto banners = [&] {
    int n = 0;
    for (const HudBox& b : elements(*g.t, canvas)) n += b.name == "banner";
    return n;
  };
  auto check = [&](SceneObject* parent, const std::string& what, bool whole = true) {
    ASSERT_TRUE(parent) << what;
    const auto boxes = elements(*g.t, parent);
    EXPECT_EQ(overlaps(boxes, whole ? Screen::of(*g.t).size() : glm::vec2(1e9f)), std::vector<std::string>{})
        << what << " at " << at << describe(boxes);
    if (s.touch && whole) {
      EXPECT_EQ(small_buttons(*g.t, parent), std::vector<std::string>{}) << what << " at " << at;
    }
    EXPECT_EQ(spilt_texts(*g.t, parent, fonts.painter), std::vector<std::string>{}) << what << " at " << at;
  };
  EXPECT_GE(banners(), 2) << "the top and bottom banners are part of what must not be covered";
  // A key to press means nothing on a touch screen.
  auto* shop_text = find_ui(*g.t, "Canvas/ShopBtn/Text");
  ASSERT_TRUE(shop_text);
  EXPECT_EQ(shop_text->get_component<Label>()->shown(), s.touch ? "SELL & SHOP" : "SELL & SHOP (TAB)") << at;
  check(canvas, "arrival");
  // What shows while the player digs, with the dig-mode badge: over a find its name and the grab
  // button; after a grab the toast; the hint that the ground is out of reach; and the bag-full and
  // empty-energy messages, which stay while the player goes on, together as they come.
  struct Feedback {
    const char* what;
    std::vector<const char*> shown;
  };
  const Feedback feedback[] = {
      {"over a find in dig mode", {"Canvas/GrabButton", "Canvas/ItemName", "Canvas/DigOn"}},
      {"the grab that fills the bag", {"Canvas/Collected", "Canvas/Inform", "Canvas/DigOn"}},
      {"over a find with the bag full and no energy",
       {"Canvas/GrabButton", "Canvas/ItemName", "Canvas/DigOn", "Canvas/Inform", "Canvas/EnergyInfo"}},
      {"a grab with no energy", {"Canvas/Collected", "Canvas/EnergyInfo", "Canvas/DigOn"}},
      {"ground out of reach with the bag full", {"Canvas/TooFar", "Canvas/Inform", "Canvas/DigOn"}},
  };
  for (const Feedback& f : feedback) {
    std::vector<SceneObject*> shown;
    for (const char* name : f.shown) {
      shown.push_back(find_ui(*g.t, name));
      ASSERT_TRUE(shown.back()) << name;
      shown.back()->set_active(true);
      if (auto* l = shown.back()->get_component<Label>(); l && l->text.empty())
        l->text = std::string(name) == "Canvas/Collected" ? "+1 Rusty Coin" : "Rusty Coin";
    }
    check(canvas, f.what);
    for (SceneObject* o : shown) o->set_active(false);
  }

  ASSERT_EQ(g.host.press("Escape"), "");
  g.t->run_for(0.5);
  EXPECT_GE(banners(), 3) << "the medium banner shows with the pause panel";
  check(find_ui(*g.t, "Canvas/Pause Panel"), "pause");
  // The settings panel opened from the pause panel, over it, with the pause panel's medium banner.
  if (with_settings) {
    SceneObject* settings = find_ui(*g.t, "Canvas/Settings Panel");
    ASSERT_TRUE(settings);
    settings->set_active(true);
    g.t->run_frame();
    // A tall screen shows the rows a page at a time.
    auto* pages = settings->get_component<FormPages>();
    ASSERT_TRUE(pages);
    for (size_t page = 0; page < pages->pages.size(); ++page) {
      pages->show(page);
      g.t->run_frame();
      check(settings, "settings page " + std::to_string(page));
      if (ui_form(screen) != UiForm::Tall) break;
    }
    pages->show(0);
    // The controls page over it: its rows scroll in their own view, and every one of them comes into it.
    auto* options = settings->get_component<OptionsPanel>();
    ASSERT_TRUE(options);
    options->OpenControls(true);
    g.t->run_frame();
    SceneObject* controls = find_ui(*g.t, "Canvas/Settings Panel/Controls");
    check(controls, "controls");
    auto* scroll = find_ui(*g.t, "Canvas/Settings Panel/Controls/Rows")->get_component<ScrollView>();
    ASSERT_TRUE(scroll);
    const Rect view = scroll->object().get_component<UiRect>()->screen_rect();
    for (float to : {0.0f, 1.0f}) {
      scroll->set_normalized_position({0.0f, to});
      g.t->run_frame();
      const char* end = to == 0.0f ? "Row Forward" : "Row Hints";
      SceneObject* row = find_ui(*g.t, std::string("Canvas/Settings Panel/Controls/Rows/Content/") + end);
      ASSERT_TRUE(row) << end;
      EXPECT_TRUE(inside(row->get_component<UiRect>()->screen_rect(), view)) << end << " shows at " << at;
      check(row, end, false);
    }
    scroll->set_normalized_position({0.0f, 0.0f});
    options->OpenControls(false);
    settings->set_active(false);
  }
  ASSERT_EQ(g.host.press("Escape"), "");
  g.t->run_for(0.5);

  // A find in the bag, so the sell list has a row with its SELL button.
  auto* sell = find_ui(*g.t, "Canvas/SellShop/Sell")->get_component<SellMenu>();
  ASSERT_TRUE(sell);
  sell->PickItem("Rusty Coin");
  ASSERT_EQ(g.host.press("Tab"), "");
  g.t->run_for(1.0);
  for (const char* panel : {"Canvas/SellShop", "Canvas/SellShop/Sell", "Canvas/SellShop/Shop",
                            "Canvas/SellShop/Sell/Rows/Content/ItemRow"})
    check(find_ui(*g.t, panel), panel);
  std::vector<Rect> areas;
  for (const char* area : {"Canvas/SellShop/Sell", "Canvas/SellShop/Shop"})
    areas.push_back(find_ui(*g.t, area)->get_component<UiRect>()->screen_rect());
  EXPECT_EQ(drawn_over(*g.t, canvas, find_ui(*g.t, "Canvas/SellShop"), areas), std::vector<std::string>{})
      << "HUD drawn over the open sell-and-shop panel at " << at;
  // A tall screen shows the sell list and the shop in turn: the shop's page as well.
  if (ui_form(screen) == UiForm::Tall) {
    auto* pages = find_ui(*g.t, "Canvas/SellShop")->get_component<FormPages>();
    ASSERT_TRUE(pages);
    EXPECT_TRUE(find_ui(*g.t, "Canvas/SellShop/Shop")->get_component<UiRect>()->hidden)
        << "one page at a time";
    pages->show(1);
    g.t->run_frame();
    check(find_ui(*g.t, "Canvas/SellShop"), "the shop's page");
    pages->show(0);
  }
  ASSERT_EQ(g.host.press("Tab"), "");
  g.t->run_for(0.5);
}

// House ads everywhere but the full-screen kinds, so the banners show and nothing covers the view.
constexpr const char* kBannersOnly = "interstitial.fill=0,rewarded_interstitial.fill=0,app_open.fill=0";

TEST(Hud, NoTwoElementsOverlapAtArrivalInThePauseOrTheShopAtAnyCommonSize) {
  HudGame g(kBannersOnly);
  for (Size s : {Size{1280, 720}, Size{1920, 1080}, Size{800, 600}, Size{1280, 800}, Size{1024, 768}})
    check_layout(g, s, true);
}

TEST(Hud, OnPhonesAndTabletsNothingOverlapsAndEveryButtonTakesAFingertip) {
  HudGame g(kBannersOnly);
  // Portrait and landscape phones at three pixels a point, a tablet at two, and a narrow window with a
  // mouse, which takes the tall layout too.
  for (Size s : {Size{1170, 2532, true, 3.0f}, Size{2532, 1170, true, 3.0f}, Size{1536, 2048, true, 2.0f},
                 Size{360, 640, true, 1.0f}, Size{2048, 1536, true, 2.0f}, Size{600, 900}})
    check_layout(g, s, true);
}

TEST(Hud, TooFarShowsOnlyInDigModeWhileTheViewMeetsGroundOutOfReach) {
  struct Case {
    float pitch;  // degrees below the horizon
    bool dig_mode;
    float energy;
    bool can_dig, too_far;
  };
  const Case cases[] = {
      {70.0f, true, 100.0f, true, false},    // ground at the feet: a swing digs
      {22.0f, true, 100.0f, false, true},    // ground about four metres off
      {22.0f, false, 100.0f, false, false},  // the same, out of dig mode
      {4.0f, true, 100.0f, false, false},    // ground far beyond six metres
      {-30.0f, true, 100.0f, false, false},  // the sky
      {22.0f, true, 0.0f, false, false},     // no energy: the shovel's own message speaks
  };
  for (float energy : {100.0f, 0.0f}) {
    HudGame g("fill=0", energy);
    auto* feedback = find_ui(*g.t, "Canvas")->get_component<DigFeedback>();
    ASSERT_TRUE(feedback && feedback->shovel);
    SceneObject* hint = find_ui(*g.t, "Canvas/TooFar");
    ASSERT_TRUE(hint);
    for (const Case& c : cases) {
      if (c.energy != energy) continue;
      ShowelParticle* shovel = feedback->shovel.get();
      if (shovel->dig_mode() != c.dig_mode) shovel->ToggleDig();
      ASSERT_EQ(g.host.look(0.0f, c.pitch), "");
      g.t->run_frame();
      g.t->run_frame();
      const std::string what = "pitch " + std::to_string(c.pitch) + (c.dig_mode ? " dig mode" : "") +
                               " energy " + std::to_string(c.energy);
      EXPECT_EQ(feedback->can_dig(), c.can_dig) << what;
      EXPECT_EQ(feedback->too_far(), c.too_far) << what;
      EXPECT_EQ(hint->active_self(), c.too_far) << what;
    }
  }
}

TEST(Hud, TheWorldIsHeardTheWindAllTheTimeStepsWhileWalkingAndBirdsNowAndThen) {
  HudGame g("fill=0");
  auto playing = [&](const std::string& stem) {
    for (const VoiceInfo& v : Mixer::of(*g.t).voices())
      if (v.clip.rfind(stem, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(playing("wind"));
  auto* steps = find_ui(*g.t, "Canvas")->scene().find("Player")->get_component<Footsteps>();
  ASSERT_TRUE(steps);
  const int before = steps->steps_taken();
  g.t->run_for(1.0);
  EXPECT_EQ(steps->steps_taken(), before) << "no steps while standing";
  ASSERT_EQ(g.host.walk(0.0f, 1.0f), "");
  g.t->run_for(2.0);
  ASSERT_EQ(g.host.walk(0.0f, 0.0f), "");
  EXPECT_GE(steps->steps_taken() - before, 5) << "about four metres a second, a step a stride";
  auto* air = find_ui(*g.t, "Canvas")->scene().find("Ambience")->get_component<Ambience>();
  ASSERT_TRUE(air);
  g.t->run_for(25.0);
  EXPECT_GE(air->birds_called(), 2);
}

}  // namespace
}  // namespace dd::test
#endif
