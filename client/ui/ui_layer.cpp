#include "client/ui/ui_layer.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "client/ui/ui_geometry.hpp"
#include "client/ui/ui_painter.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/ref.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/view_3d.hpp"

namespace dd::client {

namespace {
constexpr float kHalfPi = std::numbers::pi_v<float> * 0.5f;
constexpr float kDragSlop = 8.0f;     // pixels a press may move before it becomes a scroll
constexpr float kWheelStep = 48.0f;   // canvas units per wheel notch
constexpr double kRewardToast = 2.5;  // seconds the reward message stays after a rewarded ad
constexpr double kWatchedLeft = 0.3;  // an ad that vanished with this little left was watched through

enum class Target { None, Widget, Banner, AdClose, ConsentAccept, ConsentDecline, Modal };

struct PointerHit {
  Target kind = Target::None;
  Ref<SceneObject> object;
  std::weak_ptr<BannerView> banner;
  bool same(const PointerHit& o) const {
    return kind == o.kind && object.get() == o.object.get() && banner.lock() == o.banner.lock();
  }
};

float ui_scale(const glm::vec2& screen) {
  return std::max(0.5f, std::min(screen.x / 1280.0f, screen.y / 720.0f));
}

glm::vec4 mix_rgb(const glm::vec4& c, const glm::vec3& to, float t) {
  return {c.x + (to.x - c.x) * t, c.y + (to.y - c.y) * t, c.z + (to.z - c.z) * t, c.w};
}

std::string metres(float d) {
  return std::to_string(static_cast<long>(std::lround(d))) + " m";
}
}  // namespace

struct UiLayer::State {
  SDL_Window* window = nullptr;
  ImGuiContext* context = nullptr;
  UiPainter painter;
  Engine* engine = nullptr;  // the engine of the last frame drawn; events before it reach ImGui only

  PointerHit pressed;
  glm::vec2 press_at{0.0f};
  glm::vec2 last_pointer{0.0f};
  Ref<Slider> dragging;
  Ref<ScrollView> scroll_candidate;
  bool scrolling = false;
  bool over_ui = false;
  bool modal = false;

  // The reward message after a rewarded ad that ran to its end.
  bool had_rewarded = false;
  double last_left = 0;
  bool closed_by_player = false;
  double toast_until = -1;

  glm::vec2 screen() const { return engine ? Screen::of(*engine).size() : glm::vec2(0.0f); }

  // Window coordinates (SDL events) to screen pixels (the engine's Screen, what layouts use).
  glm::vec2 to_pixels(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    glm::vec2 s = screen();
    if (ww <= 0 || wh <= 0 || s.x <= 0 || s.y <= 0) return {x, y};
    return {x * s.x / static_cast<float>(ww), y * s.y / static_cast<float>(wh)};
  }

  LocalAdNetwork* network() const { return engine ? engine->service<LocalAdNetwork>() : nullptr; }

  PointerHit hit_at(const glm::vec2& px) const {
    PointerHit hit;
    if (!engine) return hit;
    LocalAdNetwork* net = network();
    if (auto overlay = net ? net->overlay() : std::nullopt) {
      OverlayLayout l = overlay_layout(screen());
      if (overlay->kind == OverlayKind::ConsentForm)
        hit.kind = l.accept.contains(px)    ? Target::ConsentAccept
                   : l.decline.contains(px) ? Target::ConsentDecline
                                            : Target::Modal;
      else
        hit.kind = l.close.contains(px) ? Target::AdClose : Target::Modal;
      return hit;
    }
    if (net) {
      auto banners = net->banners();
      for (auto it = banners.rbegin(); it != banners.rend(); ++it)
        if ((*it)->visible() && banner_rect((*it)->size(), (*it)->position(), screen()).contains(px)) {
          hit.kind = Target::Banner;
          hit.banner = *it;
          return hit;
        }
    }
    if (SceneObject* o = hit_test(collect_ui(*engine), px)) {
      hit.kind = Target::Widget;
      hit.object = Ref<SceneObject>(o);
    }
    return hit;
  }

  bool pointer_routed() const {
    // With the cursor locked for looking around the pointer means nothing on screen, except that a
    // full-screen ad or form still takes every click.
    return engine && (!SDL_GetRelativeMouseMode() || modal);
  }

  bool press(const glm::vec2& px) {
    pressed = hit_at(px);
    press_at = last_pointer = px;
    scrolling = false;
    dragging.reset();
    scroll_candidate.reset();
    if (pressed.kind != Target::Widget) return pressed.kind != Target::None;
    SceneObject* o = pressed.object.get();
    if (!handler_of<Button>(o))
      if (Slider* slider = handler_of<Slider>(o); slider && slider->drag_to(px))
        dragging = Ref<Slider>(slider);
    if (!dragging)
      if (ScrollView* sv = handler_of<ScrollView>(o); sv && sv->interactable && sv->is_active_and_enabled())
        scroll_candidate = Ref<ScrollView>(sv);
    return true;
  }

  bool move(const glm::vec2& px) {
    glm::vec2 delta = px - last_pointer;
    last_pointer = px;
    if (Slider* slider = dragging.get()) {
      slider->drag_to(px);
      return true;
    }
    if (ScrollView* sv = scroll_candidate.get()) {
      if (!scrolling && glm::length(px - press_at) > kDragSlop) {
        scrolling = true;
        delta = px - press_at;
        pressed = {};  // a drag through a list is a scroll, not a click on what it started on
      }
      if (scrolling) {
        auto* rect = sv->object().get_component<UiRect>();
        const Canvas* canvas = rect ? rect->canvas() : nullptr;
        float scale = canvas ? canvas->scale_factor() : 1.0f;
        sv->scroll_by(-delta / scale);  // content follows the pointer
        return true;
      }
    }
    return pressed.kind != Target::None || hit_at(px).kind != Target::None;
  }

  bool release(const glm::vec2& px) {
    bool had = pressed.kind != Target::None || dragging || scrolling;
    PointerHit was = pressed;
    pressed = {};
    dragging.reset();
    scroll_candidate.reset();
    scrolling = false;
    if (was.kind != Target::None && was.same(hit_at(px))) activate(was);
    return had || hit_at(px).kind != Target::None;
  }

  void activate(const PointerHit& hit) {
    LocalAdNetwork* net = network();
    switch (hit.kind) {
      case Target::Widget:
        // The same delivery as a scripted click: only an interactable, enabled, active button.
        if (Button* b = handler_of<Button>(hit.object.get()); b && b->can_click()) b->click();
        break;
      case Target::Banner:
        if (auto b = hit.banner.lock()) b->click();
        break;
      case Target::AdClose:
        if (net && net->close_overlay()) closed_by_player = true;
        break;
      case Target::ConsentAccept:
        if (net) net->local_consent().accept();
        break;
      case Target::ConsentDecline:
        if (net) net->local_consent().decline();
        break;
      case Target::Modal:
      case Target::None:
        break;
    }
  }

  bool wheel(const SDL_MouseWheelEvent& w) {
    PointerHit hit = hit_at(last_pointer);
    if (hit.kind != Target::Widget) return hit.kind != Target::None;
    if (ScrollView* sv = handler_of<ScrollView>(hit.object.get());
        sv && sv->interactable && sv->is_active_and_enabled()) {
      float flip = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      // Wheel up (positive y) goes back towards the start.
      sv->scroll_by(glm::vec2(static_cast<float>(w.x), -static_cast<float>(w.y)) * flip * kWheelStep);
    }
    return true;
  }

  // ---- drawing ----
  void draw_indicators(Engine& e) {
    Camera* cam = Camera::main(e);
    if (!cam) return;
    glm::vec2 scr = screen();
    float s = ui_scale(scr);
    for (IndicatorMarker* m : IndicatorMarker::all_shown(e)) {
      IndicatorPlacement p = place_indicator(*cam, m->target_position(), scr, 40.0f * s);
      glm::vec4 dark(0.0f, 0.0f, 0.0f, 0.7f * m->color.w);
      glm::vec2 label_at;
      if (p.on_screen) {
        // A pin just above the target, pointing down at it.
        glm::vec2 tip = p.position - glm::vec2(0.0f, 6.0f * s);
        auto t = arrow_triangle(tip, kHalfPi, 20.0f * s);
        painter.polygon({t[0], t[1], t[2]}, m->color);
        painter.polyline({t[0], t[1], t[2]}, dark, 1.5f * s, true);
        label_at = tip - glm::vec2(0.0f, 34.0f * s);
      } else {
        auto t = arrow_triangle(p.position, p.angle, 28.0f * s);
        painter.polygon({t[0], t[1], t[2]}, m->color);
        painter.polyline({t[0], t[1], t[2]}, dark, 1.5f * s, true);
        // Beside the arrow, on the screen side, clear of it whichever way it points.
        glm::vec2 d(std::cos(p.angle), std::sin(p.angle));
        label_at = p.position - d * ((28.0f + 8.0f + std::fabs(d.x) * 36.0f + std::fabs(d.y) * 12.0f) * s);
      }
      if (m->show_distance)
        painter.outlined_text(metres(p.distance), {label_at.x - 60 * s, label_at.y - 12 * s, 120 * s, 24 * s},
                              20.0f * s, TextAlign::Centre, m->color);
    }
  }

  bool is_hovered(const Button* b, const PointerHit& hover) const {
    return hover.kind == Target::Widget && handler_of<Button>(hover.object.get()) == b;
  }

  void draw_node(const UiNode& n, const PointerHit& hover, const PreviewFn& preview) {
    SceneObject& o = *n.object;
    if (n.clip) painter.push_clip(*n.clip);
    auto* button = o.get_component<Button>();
    glm::vec4 tint(1.0f);
    bool hovered = false;
    if (button) {
      hovered = button->can_click() && is_hovered(button, hover);
      bool down =
          hovered && pressed.kind == Target::Widget && handler_of<Button>(pressed.object.get()) == button;
      tint = button->can_click() ? button->normal_color : button->disabled_color;
      if (down)
        tint = mix_rgb(tint, glm::vec3(0.0f), 0.25f);
      else if (hovered)
        tint = mix_rgb(tint, glm::vec3(1.0f), 0.15f);
    }
    auto* img = o.get_component<Image>();
    if (img && img->is_active_and_enabled())
      painter.image_component(*img, n.rect, img->color * tint);
    else if (hovered)
      painter.rect(n.rect, {1.0f, 1.0f, 1.0f, 0.12f}, 6.0f * n.scale);
    if (auto* slider = o.get_component<Slider>(); slider && slider->is_active_and_enabled())
      draw_slider(*slider, n);
    if (auto* view = o.get_component<View3D>(); view && view->is_active_and_enabled() && preview) {
      int w = static_cast<int>(std::lround(n.rect.w)), h = static_cast<int>(std::lround(n.rect.h));
      if (w > 0 && h > 0) painter.image(preview(*view, w, h), n.rect);
    }
    if (auto* label = o.get_component<Label>(); label && label->is_active_and_enabled())
      painter.text(label->text, n.rect, label->font_size * n.scale, label->alignment, label->color,
                   label->bold, label->wrap);
    if (n.clip) painter.pop_clip();
  }

  void draw_slider(const Slider& slider, const UiNode& n) {
    const Rect& r = n.rect;
    float t = slider.normalized_value();
    float round = std::min(r.h * 0.5f, 8.0f * n.scale);
    painter.rect(r, slider.background_color, round);
    if (t > 0.0f) {
      painter.push_clip({r.x, r.y, r.w * t, r.h});
      painter.rect(r, slider.fill_color, round);
      painter.pop_clip();
    }
    if (!slider.show_handle) return;
    float radius = std::max(r.h * 0.75f, 6.0f * n.scale);
    glm::vec2 c(r.x + r.w * t, r.y + r.h * 0.5f);
    Rect knob{c.x - radius, c.y - radius, radius * 2, radius * 2};
    bool live = slider.interactable;
    painter.sprite("Circle", knob,
                   live ? glm::vec4(0.96f, 0.96f, 0.96f, 1.0f) : glm::vec4(0.6f, 0.6f, 0.6f, 0.8f));
    painter.polyline(ellipse_points(knob, 32), {0.1f, 0.1f, 0.1f, 0.6f}, std::max(1.0f, n.scale), true);
  }

  void draw_banners(LocalAdNetwork& net) {
    glm::vec2 scr = screen();
    float s = banner_scale(scr);
    for (const auto& b : net.banners()) {
      if (!b->visible()) continue;
      Rect r = banner_rect(b->size(), b->position(), scr);
      if (!b->loaded()) {
        // Waiting for its ad: an empty frame.
        painter.rect(r, {0.0f, 0.0f, 0.0f, 0.35f});
        painter.frame(r, {1.0f, 1.0f, 1.0f, 0.3f}, 1.0f);
        continue;
      }
      float round = 6.0f * s;
      painter.gradient(r, {0.16f, 0.42f, 0.82f, 0.97f}, {0.06f, 0.2f, 0.5f, 0.97f}, round);
      painter.frame(r, {1.0f, 1.0f, 1.0f, 0.4f}, 1.5f * s, round);
      Rect badge{r.x + 5 * s, r.y + 5 * s, 26 * s, 16 * s};
      painter.rect(badge, {1.0f, 0.8f, 0.15f, 1.0f}, 3 * s);
      painter.text("Ad", badge, 12 * s, TextAlign::Centre, {0.1f, 0.1f, 0.1f, 1.0f}, true, false);
      bool tall = r.h > 120 * s;
      float title = tall ? 30 * s : std::min(r.h * 0.38f, 22 * s);
      Rect text_box{r.x + 36 * s, r.y + 4 * s, r.w - 44 * s, tall ? r.h * 0.6f : r.h - 8 * s};
      painter.text(b->title().empty() ? "House ad" : b->title(), text_box, title, TextAlign::Centre,
                   {1.0f, 1.0f, 1.0f, 1.0f}, true, true);
      if (tall)
        painter.text("Tap to find out more", {r.x, r.y + r.h * 0.65f, r.w, r.h * 0.3f}, 20 * s,
                     TextAlign::Centre, {0.85f, 0.92f, 1.0f, 1.0f}, false, true);
    }
  }

  void draw_button(const Rect& r, const std::string& text, glm::vec4 fill, const glm::vec4& ink, bool hovered,
                   float ts) {
    if (hovered) fill = mix_rgb(fill, glm::vec3(1.0f), 0.15f);
    painter.rect(r, fill, 10 * ts);
    painter.text(text, r, 28 * ts, TextAlign::Centre, ink, true, false);
  }

  void draw_overlay(const AdOverlay& ov, LocalAdNetwork& net, const PointerHit& hover) {
    glm::vec2 scr = screen();
    OverlayLayout l = overlay_layout(scr);
    float ts = l.text_scale;
    const Rect& p = l.panel;
    painter.rect({0, 0, scr.x, scr.y}, {0.0f, 0.0f, 0.0f, 0.78f});
    if (ov.kind == OverlayKind::ConsentForm) {
      glm::vec4 ink(0.12f, 0.12f, 0.16f, 1.0f);
      painter.rect(p, {0.97f, 0.97f, 0.98f, 1.0f}, 14 * ts);
      painter.text(ov.title, {p.x + 40 * ts, p.y + 36 * ts, p.w - 80 * ts, 56 * ts}, 40 * ts,
                   TextAlign::Centre, ink, true);
      painter.text(ov.body, {p.x + 60 * ts, p.y + 120 * ts, p.w - 120 * ts, l.accept.y - p.y - 140 * ts},
                   28 * ts, TextAlign::Top, {0.25f, 0.25f, 0.3f, 1.0f});
      draw_button(l.decline, "Decline", {0.85f, 0.86f, 0.88f, 1.0f}, ink,
                  hover.kind == Target::ConsentDecline, ts);
      draw_button(l.accept, "Accept", {0.15f, 0.45f, 0.9f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
                  hover.kind == Target::ConsentAccept, ts);
      return;
    }
    // The house-ad creative.
    glm::vec4 white(1.0f), soft(1.0f, 0.95f, 0.85f, 1.0f);
    painter.gradient(p, {0.95f, 0.55f, 0.15f, 1.0f}, {0.6f, 0.2f, 0.35f, 1.0f}, 16 * ts);
    painter.frame(p, {1.0f, 1.0f, 1.0f, 0.5f}, 2 * ts, 16 * ts);
    painter.text(ov.title, {p.x + 80 * ts, p.y + 80 * ts, p.w - 160 * ts, 130 * ts}, 56 * ts,
                 TextAlign::Centre, white, true);
    painter.text(ov.body, {p.x + 80 * ts, p.y + 220 * ts, p.w - 160 * ts, 120 * ts}, 28 * ts, TextAlign::Top,
                 soft);
    Rect badge{p.x + 18 * ts, p.y + p.h - 44 * ts, 46 * ts, 28 * ts};
    painter.rect(badge, {1.0f, 0.85f, 0.2f, 1.0f}, 4 * ts);
    painter.text("Ad", badge, 20 * ts, TextAlign::Centre, {0.1f, 0.1f, 0.1f, 1.0f}, true, false);

    // Countdown: a ring emptying with the time left, the whole seconds inside it.
    double total = 0;
    for (int i = 0; i < kAdFormatCount; ++i)
      if (i != static_cast<int>(AdFormat::Banner) && ov.kind == overlay_kind_of(static_cast<AdFormat>(i)))
        total = net.settings().of(static_cast<AdFormat>(i)).duration;
    Rect ring{p.x + 20 * ts, p.y + 20 * ts, 52 * ts, 52 * ts};
    painter.sprite("Circle", ring, {0.0f, 0.0f, 0.0f, 0.45f});
    float left = total > 0 ? static_cast<float>(std::clamp(ov.seconds_left / total, 0.0, 1.0)) : 0.0f;
    float inset = 5 * ts;
    Rect arc{ring.x + inset, ring.y + inset, ring.w - 2 * inset, ring.h - 2 * inset};
    painter.polyline(radial_fill_fan(arc, left, 0, false, true), {1.0f, 1.0f, 1.0f, 0.9f}, 3.5f * ts, false);
    painter.text(std::to_string(static_cast<int>(std::ceil(ov.seconds_left))), ring, 26 * ts,
                 TextAlign::Centre, white, true, false);

    std::string note;
    if (ov.rewarded)
      note = ov.seconds_left > 0 ? "Watch to the end for your reward" : "Reward earned!";
    else
      note = "Closes in " + std::to_string(static_cast<int>(std::ceil(ov.seconds_left))) + " s";
    Rect bar{p.x + 80 * ts, p.y + p.h - 100 * ts, p.w - 160 * ts, 56 * ts};
    painter.rect(bar, {0.0f, 0.0f, 0.0f, 0.35f}, 10 * ts);
    painter.text(note, bar, 28 * ts, TextAlign::Centre, white, true, false);

    // The close button (X).
    glm::vec4 x_fill = hover.kind == Target::AdClose ? glm::vec4(0.0f, 0.0f, 0.0f, 0.85f)
                                                     : glm::vec4(0.0f, 0.0f, 0.0f, 0.6f);
    painter.sprite("Circle", l.close, x_fill);
    glm::vec2 c = l.close.centre();
    float a = l.close.w * 0.22f;
    painter.polyline({c + glm::vec2(-a, -a), c + glm::vec2(a, a)}, white, 4 * ts, false);
    painter.polyline({c + glm::vec2(-a, a), c + glm::vec2(a, -a)}, white, 4 * ts, false);
  }

  void draw_toast() {
    glm::vec2 scr = screen();
    float ts = ui_scale(scr);
    Rect r{scr.x * 0.5f - 230 * ts, scr.y * 0.72f, 460 * ts, 72 * ts};
    painter.rect(r, {0.12f, 0.6f, 0.25f, 0.95f}, 12 * ts);
    painter.text("Reward earned!", r, 34 * ts, TextAlign::Centre, {1.0f, 1.0f, 1.0f, 1.0f}, true, false);
  }

  void track_reward(const std::optional<AdOverlay>& ov, double now) {
    if (!ov && had_rewarded && !closed_by_player && last_left < kWatchedLeft)
      toast_until = now + kRewardToast;
    had_rewarded = ov && ov->rewarded;
    last_left = ov ? ov->seconds_left : 0;
    if (!ov) closed_by_player = false;
  }
};

UiLayer::UiLayer(SDL_Window* window, void* gl_context) : s_(std::make_unique<State>()) {
  s_->window = window;
  IMGUI_CHECKVERSION();
  s_->context = ImGui::CreateContext();
  ImGui::SetCurrentContext(s_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the player's files
  io.LogFilename = nullptr;
  // The game owns the cursor (hidden and locked while looking around).
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  s_->painter.load_fonts();
  ImGui_ImplSDL2_InitForOpenGL(window, gl_context);
  ImGui_ImplOpenGL3_Init("#version 330");
}

UiLayer::~UiLayer() {
  ImGui::SetCurrentContext(s_->context);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(s_->context);
}

bool UiLayer::process_event(const SDL_Event& e) {
  ImGui::SetCurrentContext(s_->context);
  ImGui_ImplSDL2_ProcessEvent(&e);
  State& s = *s_;
  if (!s.pointer_routed()) {
    s.pressed = {};
    s.dragging.reset();
    s.scroll_candidate.reset();
    s.scrolling = false;
    return false;
  }
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
      glm::vec2 px = s.to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (e.button.button == SDL_BUTTON_LEFT) return s.press(px) || s.modal;
      s.last_pointer = px;
      return s.modal || s.hit_at(px).kind != Target::None;
    }
    case SDL_MOUSEBUTTONUP: {
      glm::vec2 px = s.to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (e.button.button == SDL_BUTTON_LEFT) return s.release(px) || s.modal;
      return s.modal || s.hit_at(px).kind != Target::None;
    }
    case SDL_MOUSEMOTION:
      return s.move(s.to_pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))) || s.modal;
    case SDL_MOUSEWHEEL:
      return s.wheel(e.wheel) || s.modal;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // SDL turns touches into mouse events too, which do the clicking; here only the claim.
      glm::vec2 px = glm::vec2(e.tfinger.x, e.tfinger.y) * s.screen();
      return s.modal || s.pressed.kind != Target::None || s.hit_at(px).kind != Target::None;
    }
    default:
      return false;
  }
}

void UiLayer::draw(Engine& engine, const PreviewFn& preview) {
  ImGui::SetCurrentContext(s_->context);
  State& s = *s_;
  s.engine = &engine;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();

  glm::vec2 scr = s.screen();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(s.window, &ww, &wh);
  s.painter.set_pixel_scale(scr.x > 0 && ww > 0 ? static_cast<float>(ww) / scr.x : 1.0f);

  LocalAdNetwork* net = s.network();
  std::optional<AdOverlay> overlay = net ? net->overlay() : std::nullopt;
  double now = ImGui::GetTime();
  s.track_reward(overlay, now);
  s.modal = overlay.has_value();

  PointerHit hover;
  int mx = 0, my = 0;
  SDL_GetMouseState(&mx, &my);
  if (SDL_GetMouseFocus() == s.window && s.pointer_routed())
    hover = s.hit_at(s.to_pixels(static_cast<float>(mx), static_cast<float>(my)));
  s.over_ui = hover.kind != Target::None;

  s.painter.set_list(ImGui::GetBackgroundDrawList());
  s.draw_indicators(engine);
  for (const UiNode& n : collect_ui(engine)) s.draw_node(n, hover, preview);

  s.painter.set_list(ImGui::GetForegroundDrawList());
  if (net) {
    s.draw_banners(*net);
    if (overlay) s.draw_overlay(*overlay, *net, hover);
  }
  if (now < s.toast_until) s.draw_toast();

  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool UiLayer::wants_mouse() const {
  return s_->modal || s_->over_ui || s_->pressed.kind != Target::None || s_->dragging || s_->scrolling;
}

bool UiLayer::wants_keyboard() const {
  ImGui::SetCurrentContext(s_->context);
  return ImGui::GetIO().WantCaptureKeyboard;
}

}  // namespace dd::client
