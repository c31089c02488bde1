/*
 * Turns one frame's UI state into painter calls, from world markers and canvas nodes up to
 * banners, the full-screen ad, the consent form and the reward message. UiDrawing holds just the
 * painter and the screen size, so a picture follows from its arguments: hover and press come in as
 * PointerHits and change colours, not positions. Canvas widgets are sized by their node's scale,
 * while the other parts take a factor from the screen size, much of it laid out by ui_geometry.
 * What is painted later covers what came before, so the order of calls inside a method is its
 * stacking order.
 */
#include "client/ui/ui_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/ui/ui_painter.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/anim/particle_effect.hpp"
#include "platform/core/engine.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/view_3d.hpp"

namespace dd::client {
namespace {
constexpr float kHalfPi = std::numbers::pi_v<float> * 0.5f;

// The smaller ratio wins, so a layout made for 1280 by 720 fits both ways: 1920 by 720 gives
// min(1.5, 1) = 1. The floor keeps markers readable in a small window, where 320 by 180 would give
// 0.25 and gets 0.5.
float ui_scale(const glm::vec2& screen) {
  return std::max(0.5f, std::min(screen.x / 1280.0f, screen.y / 720.0f));
}

// Moves the colour the fraction `t` of the way to `to` and leaves alpha alone, so a translucent
// button stays as translucent when tinted. A channel at 0.4 mixed 0.15 towards white becomes 0.49.
glm::vec4 mix_rgb(const glm::vec4& c, const glm::vec3& to, float t) {
  return {c.x + (to.x - c.x) * t, c.y + (to.y - c.y) * t, c.z + (to.z - c.z) * t, c.w};
}

// Rounds to the nearest metre with halves going up for a distance, so 12.5 reads "13 m".
std::string metres(float d) {
  return std::to_string(static_cast<long>(std::lround(d))) + " m";
}

// The node hit is often the icon or label inside a button, so the button is looked up from it
// through its parents. `b` must not be null: a widget hit outside any button would then count as a
// match.
bool over_button(const PointerHit& hit, const Button* b) {
  return hit.kind == PointerTarget::Widget && handler_of<Button>(hit.object.get()) == b;
}
}  // namespace

// Needs a main camera to project the targets; without one no marker is drawn that frame.
void UiDrawing::indicators(Engine& e) {
  Camera* cam = Camera::main(e);
  if (!cam) return;
  float s = ui_scale(screen_);
  for (IndicatorMarker* m : IndicatorMarker::all_shown(e)) {
    IndicatorPlacement p = place_indicator(*cam, m->target_position(), screen_, 40.0f * s);
    // The outline's alpha follows the marker's own, so both fade together: a marker at 0.5 gets an
    // outline at 0.35.
    glm::vec4 dark(0.0f, 0.0f, 0.0f, 0.7f * m->color.w);
    glm::vec2 label_at;
    if (p.on_screen) {
      // A pin just above the target, pointing down at it.
      glm::vec2 tip = p.position - glm::vec2(0.0f, 6.0f * s);
      // Screen y runs down, so a quarter turn points the arrow downwards, with its body above the
      // tip.
      auto t = arrow_triangle(tip, kHalfPi, 20.0f * s);
      painter_.polygon({t[0], t[1], t[2]}, m->color);
      painter_.polyline({t[0], t[1], t[2]}, dark, 1.5f * s, true);
      // The arrow reaches 20 units above the tip and the label box is 24 high, so a centre 34 up
      // leaves 2 units between them.
      label_at = tip - glm::vec2(0.0f, 34.0f * s);
    } else {
      auto t = arrow_triangle(p.position, p.angle, 28.0f * s);
      painter_.polygon({t[0], t[1], t[2]}, m->color);
      painter_.polyline({t[0], t[1], t[2]}, dark, 1.5f * s, true);
      // Beside the arrow, on the screen side, clear of it whichever way it points.
      glm::vec2 d(std::cos(p.angle), std::sin(p.angle));
      // The offset adds the arrow's length (28), a gap (8) and room for half the text, 36 sideways
      // or 12 up and down, weighted by direction. An arrow pointing straight right has its label's
      // centre 72 units back from the tip, one pointing straight down 48.
      label_at = p.position - d * ((28.0f + 8.0f + std::fabs(d.x) * 36.0f + std::fabs(d.y) * 12.0f) * s);
    }
    if (m->show_distance)
      painter_.outlined_text(metres(p.distance), {label_at.x - 60 * s, label_at.y - 12 * s, 120 * s, 24 * s},
                             20.0f * s, TextAlign::Centre, m->color);
  }
}

// Paints the parts one object may carry in a fixed order, so its label lies over its own image and
// 3D preview. The node must have an object, which collect_ui sets on every entry. The button's
// tint reaches the image alone; the label keeps its colour.
void UiDrawing::node(const UiNode& n, const PointerHit& hover, const PointerHit& pressed,
                     const PreviewFn& preview) {
  SceneObject& o = *n.object;
  if (n.clip) painter_.push_clip(*n.clip);
  auto* button = o.get_component<Button>();
  glm::vec4 tint(1.0f);
  bool hovered = false;
  if (button) {
    hovered = button->can_click() && over_button(hover, button);
    // Dark needs the press and the pointer on the same button, so sliding off while holding drops
    // the dark tint, in step with a click that lands on release over what was pressed.
    bool down = hovered && over_button(pressed, button);
    tint = button->can_click() ? button->normal_color : button->disabled_color;
    if (down)
      tint = mix_rgb(tint, glm::vec3(0.0f), 0.25f);
    else if (hovered)
      tint = mix_rgb(tint, glm::vec3(1.0f), 0.15f);
  }
  auto* img = o.get_component<Image>();
  // The tint multiplies the image's colour, and white leaves a plain image unchanged. A hovered
  // button with no enabled image to tint gets a faint plate instead, so that it still responds.
  if (img && img->is_active_and_enabled())
    painter_.image_component(*img, n.rect, img->color * tint);
  else if (hovered)
    painter_.rect(n.rect, {1.0f, 1.0f, 1.0f, 0.12f}, 6.0f * n.scale);
  if (auto* s = o.get_component<Slider>(); s && s->is_active_and_enabled()) slider(*s, n);
  if (auto* sv = o.get_component<ScrollView>(); sv && sv->is_active_and_enabled()) scroll_bar(*sv, n);
  if (auto* view = o.get_component<View3D>(); view && view->is_active_and_enabled() && preview) {
    int w = static_cast<int>(std::lround(n.rect.w)), h = static_cast<int>(std::lround(n.rect.h));
    // The size is rounded to whole pixels for the preview, and a rect under half a pixel wide or
    // high rounds to 0 and is skipped.
    if (w > 0 && h > 0) painter_.image(preview(*view, w, h), n.rect);
  }
  if (auto* label = o.get_component<Label>(); label && label->is_active_and_enabled()) {
    // Outlined text is drawn without the bold flag, so `bold` counts just for labels with no
    // outline.
    if (label->outline)
      painter_.outlined_text(label->shown(), n.rect, label->font_size * n.scale, label->alignment,
                             label->color, label->wrap);
    else
      painter_.text(label->shown(), n.rect, label->font_size * n.scale, label->alignment, label->color,
                    label->bold, label->wrap);
  }
  if (auto* fx = o.get_component<ParticleEffect>(); fx && fx->is_active_and_enabled()) particles(*fx, n);
  // Matches the push at the top under the same condition. A return added in between would leave
  // this clip in force for the nodes after it.
  if (n.clip) painter_.pop_clip();
}

// Plots each particle by its offset from the emitter, dropping z. The y difference is taken the
// other way round because world y goes up and screen y down: a particle one metre above the
// emitter lands k pixels above the rect's centre.
void UiDrawing::particles(const ParticleEffect& fx, const UiNode& n) {
  const glm::vec3 origin = fx.transform().position();
  const float k = ParticleEffect::kUiUnitsPerMetre * n.scale;
  for (const Particle& p : fx.particles()) {
    const glm::vec2 c = n.rect.centre() + glm::vec2(p.position.x - origin.x, origin.y - p.position.y) * k;
    const float size = p.size * k;
    painter_.sprite(fx.sprite, {c.x - size * 0.5f, c.y - size * 0.5f, size, size}, p.color);
  }
}

void UiDrawing::scroll_bar(const ScrollView& view, const UiNode& n) {
  // A list longer than its view shows how much more there is and where the view stands in it, in a
  // thin bar along its right edge (a list leaves a gutter there for it).
  const float over = view.overhang().y * n.scale;
  // Less than half a pixel of overflow counts as a list that fits. The height test also keeps the
  // track's proportions below meaningful.
  if (!view.vertical || over < 0.5f || n.rect.h <= 0.0f) return;
  const Rect& r = n.rect;
  const float w = 6.0f * n.scale, inset = 2.0f * n.scale;
  const Rect track{r.x + r.w - w - inset, r.y + inset, w, r.h - 2.0f * inset};
  // The thumb's share of the track is the visible share of the content: a 300 pixel view with 600
  // more hidden gets a third. The minimum of three bar widths keeps it visible on very long lists.
  const float thumb = std::max(track.h * r.h / (r.h + over), 3.0f * w);
  // The thumb travels over what it leaves free of the track, so position 0 sets it at the top and
  // 1 at the bottom. Clamping holds it at an end when the position goes past either limit.
  const float at = (track.h - thumb) * std::clamp(view.normalized_position().y, 0.0f, 1.0f);
  painter_.rect(track, {1.0f, 1.0f, 1.0f, 0.12f}, w * 0.5f);
  painter_.rect({track.x, track.y + at, w, thumb}, {1.0f, 0.97f, 0.9f, 0.7f}, w * 0.5f);
}

// The filled part is the whole rounded track painted again under a clip that ends at the value, so
// its left corners match the background and its right end is cut straight. At zero there is
// nothing to show and the clip is skipped.
void UiDrawing::slider(const Slider& slider, const UiNode& n) {
  const Rect& r = n.rect;
  float t = slider.normalized_value();
  float round = std::min(r.h * 0.5f, 8.0f * n.scale);
  painter_.rect(r, slider.background_color, round);
  if (t > 0.0f) {
    painter_.push_clip({r.x, r.y, r.w * t, r.h});
    painter_.rect(r, slider.fill_color, round);
    painter_.pop_clip();
  }
  if (!slider.show_handle) return;
  // The knob is taller than the track: 20 pixels of height give a radius of 15 (at scale 1), so it
  // stands out 5 above and below. Its centre runs from edge to edge, so at either end half of it
  // hangs outside the rect.
  float radius = std::max(r.h * 0.75f, 6.0f * n.scale);
  glm::vec2 c(r.x + r.w * t, r.y + r.h * 0.5f);
  Rect knob{c.x - radius, c.y - radius, radius * 2, radius * 2};
  bool live = slider.interactable;
  painter_.sprite("Circle", knob,
                  live ? glm::vec4(0.96f, 0.96f, 0.96f, 1.0f) : glm::vec4(0.6f, 0.6f, 0.6f, 0.8f));
  painter_.polyline(ellipse_points(knob, 32), {0.1f, 0.1f, 0.1f, 0.6f}, std::max(1.0f, n.scale), true);
}

void UiDrawing::banners(LocalAdNetwork& net) {
  float s = banner_scale(screen_);
  for (const auto& b : net.banners()) {
    if (!b->visible()) continue;
    Rect r = banner_rect(b->size(), b->position(), screen_);
    if (!b->loaded()) {
      // Waiting for its ad: an empty frame.
      painter_.rect(r, {0.0f, 0.0f, 0.0f, 0.35f});
      painter_.frame(r, {1.0f, 1.0f, 1.0f, 0.3f}, 1.0f);
      continue;
    }
    float round = 6.0f * s;
    painter_.gradient(r, {0.16f, 0.42f, 0.82f, 0.97f}, {0.06f, 0.2f, 0.5f, 0.97f}, round);
    painter_.frame(r, {1.0f, 1.0f, 1.0f, 0.4f}, 1.5f * s, round);
    Rect badge{r.x + 5 * s, r.y + 5 * s, 26 * s, 16 * s};
    painter_.rect(badge, {1.0f, 0.8f, 0.15f, 1.0f}, 3 * s);
    painter_.text("Ad", badge, 12 * s, TextAlign::Centre, {0.1f, 0.1f, 0.1f, 1.0f}, true, false);
    // The rect's height already includes `s`, so this compares the banner's own units with 120 on
    // any screen. A height of 250 gets the large title and the extra line; a height of 50 gets a
    // title of min(19, 22) = 19 units.
    bool tall = r.h > 120 * s;
    float title = tall ? 30 * s : std::min(r.h * 0.38f, 22 * s);
    // Text starts 36 units in, clear of the badge, which ends at 31.
    Rect text_box{r.x + 36 * s, r.y + 4 * s, r.w - 44 * s, tall ? r.h * 0.6f : r.h - 8 * s};
    painter_.text(b->title().empty() ? "House ad" : b->title(), text_box, title, TextAlign::Centre,
                  {1.0f, 1.0f, 1.0f, 1.0f}, true, true);
    if (tall)
      painter_.text("Tap to find out more", {r.x, r.y + r.h * 0.65f, r.w, r.h * 0.3f}, 20 * s,
                    TextAlign::Centre, {0.85f, 0.92f, 1.0f, 1.0f}, false, true);
  }
}

void UiDrawing::button(const Rect& r, const std::string& text, glm::vec4 fill, const glm::vec4& ink,
                       bool hovered, float ts) {
  if (hovered) fill = mix_rgb(fill, glm::vec3(1.0f), 0.15f);
  painter_.rect(r, fill, 10 * ts);
  painter_.text(text, r, 28 * ts, TextAlign::Centre, ink, true, false);
}

// The dimming sheet goes first, over everything painted so far, and the panel on top of it. Any
// kind other than the consent form is drawn as an ad.
void UiDrawing::overlay(const AdOverlay& ov, LocalAdNetwork& net, const PointerHit& hover) {
  OverlayLayout l = overlay_layout(screen_);
  painter_.rect({0, 0, screen_.x, screen_.y}, {0.0f, 0.0f, 0.0f, 0.78f});
  if (ov.kind == OverlayKind::ConsentForm)
    consent_form(ov, l, hover);
  else
    house_ad(ov, net, l, hover);
}

void UiDrawing::consent_form(const AdOverlay& ov, const OverlayLayout& l, const PointerHit& hover) {
  const float ts = l.text_scale;
  const Rect& p = l.panel;
  glm::vec4 ink(0.12f, 0.12f, 0.16f, 1.0f);
  painter_.rect(p, {0.97f, 0.97f, 0.98f, 1.0f}, 14 * ts);
  painter_.text(ov.title, {p.x + 40 * ts, p.y + 36 * ts, p.w - 80 * ts, 56 * ts}, 40 * ts, TextAlign::Centre,
                ink, true);
  // The body's height is worked back from the buttons so that it ends 20 units above them. At
  // scale 1 with the full 520 panel the buttons start 430 down, which leaves 290 for the text.
  painter_.text(ov.body, {p.x + 60 * ts, p.y + 120 * ts, p.w - 120 * ts, l.accept.y - p.y - 140 * ts},
                28 * ts, TextAlign::Top, {0.25f, 0.25f, 0.3f, 1.0f});
  button(l.decline, "Decline", {0.85f, 0.86f, 0.88f, 1.0f}, ink, hover.kind == PointerTarget::ConsentDecline,
         ts);
  button(l.accept, "Accept", {0.15f, 0.45f, 0.9f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
         hover.kind == PointerTarget::ConsentAccept, ts);
}

void UiDrawing::house_ad(const AdOverlay& ov, LocalAdNetwork& net, const OverlayLayout& l,
                         const PointerHit& hover) {
  const float ts = l.text_scale;
  const Rect& p = l.panel;
  glm::vec4 white(1.0f), soft(1.0f, 0.95f, 0.85f, 1.0f);
  painter_.gradient(p, {0.95f, 0.55f, 0.15f, 1.0f}, {0.6f, 0.2f, 0.35f, 1.0f}, 16 * ts);
  painter_.frame(p, {1.0f, 1.0f, 1.0f, 0.5f}, 2 * ts, 16 * ts);
  painter_.text(ov.title, {p.x + 80 * ts, p.y + 80 * ts, p.w - 160 * ts, 130 * ts}, 56 * ts,
                TextAlign::Centre, white, true);
  painter_.text(ov.body, {p.x + 80 * ts, p.y + 220 * ts, p.w - 160 * ts, 120 * ts}, 28 * ts, TextAlign::Top,
                soft);
  Rect badge{p.x + 18 * ts, p.y + p.h - 44 * ts, 46 * ts, 28 * ts};
  painter_.rect(badge, {1.0f, 0.85f, 0.2f, 1.0f}, 4 * ts);
  painter_.text("Ad", badge, 20 * ts, TextAlign::Centre, {0.1f, 0.1f, 0.1f, 1.0f}, true, false);

  // Countdown: a ring emptying with the time left, the whole seconds inside it.
  double total = 0;
  // The overlay tells the seconds left but not the full length, so the length is found by matching
  // its kind back to an ad format, leaving out banners. With no match `total` stays 0.
  for (int i = 0; i < kAdFormatCount; ++i)
    if (i != static_cast<int>(AdFormat::Banner) && ov.kind == overlay_kind_of(static_cast<AdFormat>(i)))
      total = net.settings().of(static_cast<AdFormat>(i)).duration;
  Rect ring{p.x + 20 * ts, p.y + 20 * ts, 52 * ts, 52 * ts};
  painter_.sprite("Circle", ring, {0.0f, 0.0f, 0.0f, 0.45f});
  // The share of time left: 7.5 seconds of 30 gives 0.25. A zero total gives an empty ring rather
  // than a division by zero.
  float left = total > 0 ? static_cast<float>(std::clamp(ov.seconds_left / total, 0.0, 1.0)) : 0.0f;
  float inset = 5 * ts;
  Rect arc{ring.x + inset, ring.y + inset, ring.w - 2 * inset, ring.h - 2 * inset};
  // Starts at the top and runs counter-clockwise, left open so that just the arc shows. As time
  // runs out its far end draws back to the top.
  painter_.polyline(radial_fill_fan(arc, left, 0, false, true), {1.0f, 1.0f, 1.0f, 0.9f}, 3.5f * ts, false);
  // Rounded up, so 0.2 seconds still shows 1 and 0 appears when the time is really over.
  painter_.text(std::to_string(static_cast<int>(std::ceil(ov.seconds_left))), ring, 26 * ts,
                TextAlign::Centre, white, true, false);

  std::string note;
  if (ov.rewarded)
    note = ov.seconds_left > 0 ? "Watch to the end for your reward" : "Reward earned!";
  else
    note = "Closes in " + std::to_string(static_cast<int>(std::ceil(ov.seconds_left))) + " s";
  Rect bar{p.x + 80 * ts, p.y + p.h - 100 * ts, p.w - 160 * ts, 56 * ts};
  painter_.rect(bar, {0.0f, 0.0f, 0.0f, 0.35f}, 10 * ts);
  painter_.text(note, bar, 28 * ts, TextAlign::Centre, white, true, false);

  // The close button (X).
  glm::vec4 x_fill = hover.kind == PointerTarget::AdClose ? glm::vec4(0.0f, 0.0f, 0.0f, 0.85f)
                                                          : glm::vec4(0.0f, 0.0f, 0.0f, 0.6f);
  painter_.sprite("Circle", l.close, x_fill);
  glm::vec2 c = l.close.centre();
  // Half the cross's width, so its strokes span 44% of the button.
  float a = l.close.w * 0.22f;
  painter_.polyline({c + glm::vec2(-a, -a), c + glm::vec2(a, a)}, white, 4 * ts, false);
  painter_.polyline({c + glm::vec2(-a, a), c + glm::vec2(a, -a)}, white, 4 * ts, false);
}

// Centred across, with its top at 72% of the height: at 1280 by 720 it starts at x 410, y 518.4.
// The caller decides when it shows.
void UiDrawing::reward_toast() {
  float ts = ui_scale(screen_);
  Rect r{screen_.x * 0.5f - 230 * ts, screen_.y * 0.72f, 460 * ts, 72 * ts};
  painter_.rect(r, {0.12f, 0.6f, 0.25f, 0.95f}, 12 * ts);
  painter_.text("Reward earned!", r, 34 * ts, TextAlign::Centre, {1.0f, 1.0f, 1.0f, 1.0f}, true, false);
}

}  // namespace dd::client
