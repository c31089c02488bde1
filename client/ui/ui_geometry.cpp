/*
 * Flattens the canvases into a list of pixel rectangles and computes the shapes and panels drawn
 * around them. collect_ui orders the root canvases and walk appends parents before children, so
 * the list runs from bottom to top; hit_test reads it backwards and depends on that order. Fills
 * and ellipses are traced through edge_point, and the banner and panel layouts follow from the
 * screen size and their arguments alone.
 */
#include "client/ui/ui_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/engine.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/ui_tree.hpp"

namespace dd::client {

namespace {
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// `clip` comes by value, so a scroll view narrows it for its own subtree and not for its siblings.
// An early return drops the object together with everything below it.
void walk(SceneObject& o, std::optional<Rect> clip, std::vector<UiNode>& out) {
  if (!o.active_in_hierarchy() || o.is_destroying() || is_view_stage(o)) return;
  std::optional<Rect> rect;
  float scale = 1.0f;
  if (auto* canvas = o.get_component<Canvas>()) {
    scale = canvas->scale_factor();
    Rect r = canvas->rect();
    // A canvas gives its rect in canvas units, so it is scaled to pixels here; screen_rect below
    // is stored as it comes.
    rect = Rect{r.x * scale, r.y * scale, r.w * scale, r.h * scale};
  } else if (auto* ui = o.get_component<UiRect>()) {
    if (ui->hidden) return;
    const Canvas* c = ui->canvas();
    scale = c ? c->scale_factor() : 1.0f;
    rect = ui->screen_rect();
  }
  if (rect) {
    // An object outside the clip is left out, but its children are still visited, since they may
    // reach beyond its rect. The node records the clip from above it, not its own viewport.
    if (!clip || intersect(*rect, *clip)) out.push_back({&o, *rect, clip, scale});
    // A scroll view shows its content only through its own viewport.
    if (auto* scroll = o.get_component<ScrollView>(); scroll && scroll->enabled()) {
      clip = clip ? intersect(*clip, *rect) : rect;
      // An empty overlap has to stop here: passed on, the empty optional would mean "unclipped"
      // and show the content everywhere.
      if (!clip) return;
    }
  }
  for (auto& ch : o.children()) walk(*ch, clip, out);
}

// Where the ray from the centre of `r` along `angle` leaves it (or meets its inscribed ellipse).
glm::vec2 edge_point(const Rect& r, float angle, bool ellipse) {
  glm::vec2 c = r.centre();
  glm::vec2 half(r.w * 0.5f, r.h * 0.5f);
  glm::vec2 d(std::cos(angle), std::sin(angle));
  // The direction is stretched by the half sizes, so in a rect that isn't square `angle` is the
  // ellipse's parameter rather than the true direction.
  if (ellipse) return c + d * half;
  // The ray leaves through whichever side it meets first. The small floor avoids dividing by zero
  // along an axis: at angle 0 a 200 by 100 rect gives min(100, a huge number) = 100, the middle of
  // the right edge.
  float k = std::min(half.x / std::max(std::fabs(d.x), 1e-6f), half.y / std::max(std::fabs(d.y), 1e-6f));
  return c + d * k;
}

// fmod keeps the sign, so a negative remainder gets a full turn added: -90 degrees becomes 270.
float wrap_angle(float a) {
  a = std::fmod(a, kTau);
  return a < 0 ? a + kTau : a;
}
}  // namespace

std::optional<Rect> intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that merely touch along an edge don't overlap.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

std::vector<UiNode> collect_ui(Engine& engine) {
  std::vector<Canvas*> canvases = root_canvases(engine);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
  std::vector<UiNode> out;
  UiLayoutPass pass;  // each rectangle once, however long the lists
  for (Canvas* c : canvases)
    if (c->is_active_and_enabled()) walk(c->object(), std::nullopt, out);
  return out;
}

// Nodes that don't take the pointer let the search go on to what lies beneath them. The clip test
// keeps content scrolled out of view from being hit.
SceneObject* hit_test(const std::vector<UiNode>& nodes, const glm::vec2& pixel) {
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (!it->rect.contains(pixel) || (it->clip && !it->clip->contains(pixel))) continue;
    if (takes_pointer(*it->object)) return it->object;
  }
  return nullptr;
}

// Origin 1 keeps the right or top part, any other value the left or bottom. A quarter of a 100
// high rect at y 0, filled vertically from origin 0, is y 75, height 25. A radial fill returns the
// whole rect.
Rect linear_fill_rect(const Rect& r, FillMethod method, int origin, float amount) {
  float a = std::clamp(amount, 0.0f, 1.0f);
  switch (method) {
    case FillMethod::Horizontal:
      return origin == 1 ? Rect{r.x + r.w * (1 - a), r.y, r.w * a, r.h} : Rect{r.x, r.y, r.w * a, r.h};
    case FillMethod::Vertical:
      return origin == 1 ? Rect{r.x, r.y, r.w, r.h * a} : Rect{r.x, r.y + r.h * (1 - a), r.w, r.h * a};
    case FillMethod::Radial360:
      break;
  }
  return r;
}

std::vector<glm::vec2> radial_fill_fan(const Rect& r, float amount, int origin, bool clockwise,
                                       bool ellipse) {
  std::vector<glm::vec2> out;
  float a = std::clamp(amount, 0.0f, 1.0f);
  if (a <= 0.0f || r.w <= 0 || r.h <= 0) return out;
  // Screen y points down, so clockwise on screen is the increasing angle.
  const float starts[4] = {-kTau / 4, 0.0f, kTau / 4, kTau / 2};
  float start = starts[std::clamp(origin, 0, 3)];
  float sign = clockwise ? 1.0f : -1.0f;
  float sweep = a * kTau;
  out.push_back(edge_point(r, start, ellipse));
  if (ellipse) {
    // Segments follow the amount, 64 for a full turn and 16 for a quarter, with at least 2 for a
    // sliver.
    int steps = std::max(2, static_cast<int>(std::ceil(64.0f * a)));
    for (int i = 1; i <= steps; ++i) out.push_back(edge_point(r, start + sign * sweep * i / steps, true));
    return out;
  }
  // The rectangle's corners that the sweep passes, in the order it passes them.
  float c = std::atan2(r.h, r.w);
  std::vector<float> corners;
  for (float corner : {c, kTau / 2 - c, kTau / 2 + c, kTau - c}) {
    // How far along the sweep the corner lies. Corners at either end are skipped because the end
    // points are added separately. A square filled a quarter clockwise from the top passes just
    // the upper right corner, 45 degrees along, which makes three points.
    float rel = wrap_angle(sign * (corner - start));
    if (rel > 1e-6f && rel < sweep - 1e-6f) corners.push_back(rel);
  }
  std::sort(corners.begin(), corners.end());
  for (float rel : corners) out.push_back(edge_point(r, start + sign * rel, false));
  out.push_back(edge_point(r, start + sign * sweep, false));
  return out;
}

// The last point stops short of the first, so an outline must be closed by whoever draws it.
std::vector<glm::vec2> ellipse_points(const Rect& r, int segments) {
  std::vector<glm::vec2> out;
  int n = std::max(3, segments);
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(edge_point(r, kTau * static_cast<float>(i) / n, true));
  return out;
}

// Height alone decides: 1440 gives 2, whatever the width.
float banner_scale(const glm::vec2& screen) {
  return std::clamp(screen.y / 720.0f, 0.5f, 4.0f);
}

// A 320 by 50 banner at Bottom on a 1280 by 720 screen lands at x 480, y 670.
Rect banner_rect(AdSize size, AdPosition position, const glm::vec2& screen) {
  float s = banner_scale(screen);
  float w = static_cast<float>(size.width) * s, h = static_cast<float>(size.height) * s;
  float left = 0, centre = (screen.x - w) * 0.5f, right = screen.x - w;
  float top = 0, middle = (screen.y - h) * 0.5f, bottom = screen.y - h;
  switch (position) {
    case AdPosition::Top:
      return {centre, top, w, h};
    case AdPosition::Bottom:
      return {centre, bottom, w, h};
    case AdPosition::TopLeft:
      return {left, top, w, h};
    case AdPosition::TopRight:
      return {right, top, w, h};
    case AdPosition::BottomLeft:
      return {left, bottom, w, h};
    case AdPosition::BottomRight:
      return {right, bottom, w, h};
    case AdPosition::Center:
      break;
  }
  return {centre, middle, w, h};
}

// Panels shrink to leave 20 units on each side. At 1280 by 720 the scale is 1: the panel is 880 by
// 520 at (200, 100), the X at (1020, 112), and the buttons at x 405 and 655, y 530.
OverlayLayout overlay_layout(const glm::vec2& screen) {
  OverlayLayout l;
  float s = std::max(0.4f, std::min(screen.x / 1280.0f, screen.y / 720.0f));
  l.text_scale = s;
  float pw = std::min(screen.x - 40 * s, 880 * s), ph = std::min(screen.y - 40 * s, 520 * s);
  l.panel = {(screen.x - pw) * 0.5f, (screen.y - ph) * 0.5f, pw, ph};
  float cs = 48 * s;
  l.close = {l.panel.x + pw - cs - 12 * s, l.panel.y + 12 * s, cs, cs};
  float bw = 220 * s, bh = 60 * s, gap = 30 * s, by = l.panel.y + ph - bh - 30 * s;
  float cx = l.panel.x + pw * 0.5f;
  l.decline = {cx - gap * 0.5f - bw, by, bw, bh};
  l.accept = {cx + gap * 0.5f, by, bw, bh};
  return l;
}

// `size` is the arrow's length, and its base is 1.2 times as wide: 20 long, 24 across.
std::array<glm::vec2, 3> arrow_triangle(const glm::vec2& tip, float angle, float size) {
  glm::vec2 d(std::cos(angle), std::sin(angle));
  glm::vec2 n(-d.y, d.x);
  glm::vec2 base = tip - d * size;
  return {tip, base + n * (size * 0.6f), base - n * (size * 0.6f)};
}

}  // namespace dd::client
