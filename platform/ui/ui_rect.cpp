/*
 * Resolves rectangles by asking upward: canvas_rect gets the parent's rect, lets a LayoutGroup
 * place the child or works from the anchors, and adds the scroll shift last. During a
 * UiLayoutPass, results are kept in the objects beside the pass number and reused while that
 * number is current. A LayoutGroup reads its children's size fields, not their resolved rects, so
 * a parent fitting its content does not recurse into its children.
 */
#include "platform/ui/ui_rect.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/scroll_view.hpp"

namespace dd {

void UiRect::stretch(float inset) {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  pivot = {0.5f, 0.5f};
  offset = {0, 0};
  // The size is added to the parent's span: in a parent 400 wide, an inset of 10 gives 400 - 20 =
  // 380, centred by the pivot.
  size = {-2 * inset, -2 * inset};
}

void UiRect::place(const glm::vec2& anchor, const glm::vec2& off, const glm::vec2& sz) {
  anchor_min = anchor_max = anchor;
  pivot = anchor;
  offset = off;
  size = sz;
}

namespace {
// Only counts up, so a number left in an object by an ended pass does not match a later one.
uint64_t g_pass_count = 0;  // main thread only, like all UI
uint64_t g_pass = 0;
int g_pass_depth = 0;

// The nearest ancestor that defines a rectangle: a UiRect, or a Canvas (the whole canvas).
const SceneObject* rect_parent(const SceneObject& o, const UiRect*& rect, const Canvas*& canvas) {
  rect = nullptr;
  canvas = nullptr;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) {
    // Objects with neither component are stepped over. One with both counts as a UiRect, whose
    // canvas_rect then returns its canvas's rect.
    if ((rect = p->get_component<UiRect>())) return p;
    if ((canvas = p->get_component<Canvas>())) return p;
  }
  return nullptr;
}
}  // namespace

Canvas* UiRect::canvas() const {
  const uint64_t pass = UiLayoutPass::current();
  // The pass number is compared, not the pointer, because a null canvas is a valid remembered
  // answer.
  if (pass && canvas_pass_ == pass) return canvas_;
  Canvas* c = object().get_component<Canvas>();
  if (!c && object().parent()) {
    // In a pass the parent's answer is remembered too, so a tree asks each object once.
    auto* up = pass ? object().parent()->get_component<UiRect>() : nullptr;
    c = up ? up->canvas() : object().parent()->get_component_in_parent<Canvas>();
  }
  if (pass) {
    canvas_pass_ = pass;
    canvas_ = c;
  }
  return c;
}

UiLayoutPass::UiLayoutPass() {
  // Only the outermost pass takes a new number; nested ones share it and all it has remembered.
  if (g_pass_depth++ == 0) g_pass = ++g_pass_count;
}

UiLayoutPass::~UiLayoutPass() {
  if (--g_pass_depth == 0) g_pass = 0;
}

uint64_t UiLayoutPass::current() {
  return g_pass;
}

Rect UiRect::canvas_rect(bool apply_scroll) const {
  const uint64_t pass = UiLayoutPass::current();
  if (pass && pass_[apply_scroll] == pass) return rect_[apply_scroll];
  if (const Canvas* own = object().get_component<Canvas>()) return own->rect();
  const UiRect* prect = nullptr;
  const Canvas* pcanvas = nullptr;
  const SceneObject* parent = rect_parent(object(), prect, pcanvas);
  Rect pr;
  if (prect)
    pr = prect->canvas_rect();
  else if (pcanvas)
    pr = pcanvas->rect();
  else
    pr = {0, 0, Screen::of(engine()).size().x, Screen::of(engine()).size().y};

  glm::vec2 own_size = size;
  // The anchors' span is taken off here because it is added back below: content of 300 in a parent
  // 200 high, anchored 0 to 1, gives 100, and the final height is 200 + 100 = 300.
  if (auto* layout = object().get_component<LayoutGroup>(); layout && layout->fit_content) {
    if (layout->direction == LayoutDirection::Vertical)
      own_size.y = layout->content_length() - (anchor_max.y - anchor_min.y) * pr.h;
    else
      own_size.x = layout->content_length() - (anchor_max.x - anchor_min.x) * pr.w;
  }

  Rect r;
  auto* group = parent ? parent->get_component<LayoutGroup>() : nullptr;
  // Only a direct child is stacked; the parent found may lie further up, beyond plain objects.
  if (group && !ignore_layout && object().parent() == parent) {
    r = group->child_rect(*this, pr);
  } else {
    glm::vec2 amin = pr.min() + anchor_min * glm::vec2(pr.w, pr.h);
    glm::vec2 amax = pr.min() + anchor_max * glm::vec2(pr.w, pr.h);
    glm::vec2 span = amax - amin + own_size;
    // In a parent 400 wide at 0, with anchors and pivot at 1, offset -10 and size 100, the anchor
    // point is 400, the pivot lands on 390 and the left edge on 290.
    glm::vec2 anchor_point = amin + (amax - amin) * pivot;
    glm::vec2 topleft = anchor_point + offset - span * pivot;
    r = {topleft.x, topleft.y, span.x, span.y};
  }
  // Only the content itself is shifted. Objects below it follow because they start from their
  // parent's scrolled rect.
  if (apply_scroll && parent && object().parent() == parent)
    if (auto* scroll = parent->get_component<ScrollView>(); scroll && scroll->content.get() == &object()) {
      glm::vec2 shift = scroll->content_shift();
      r.x += shift.x;
      r.y += shift.y;
    }
  if (pass) {
    // Scrolled and unscrolled results need separate slots, since working out the first asks for
    // the second through ScrollView::overhang.
    pass_[apply_scroll] = pass;
    rect_[apply_scroll] = r;
  }
  return r;
}

Rect UiRect::screen_rect() const {
  Rect r = canvas_rect();
  const Canvas* c = canvas();
  float s = c ? c->scale_factor() : 1.0f;
  return {r.x * s, r.y * s, r.w * s, r.h * s};
}

float LayoutGroup::walk(uint64_t pass, const UiRect* stop, float* stop_along) const {
  const bool vertical = direction == LayoutDirection::Vertical;
  float along = vertical ? padding.y : padding.x;
  float total = vertical ? padding.y + padding.w : padding.x + padding.z;
  int n = 0;
  for (auto& ch : object().children()) {
    auto* r = ch->get_component<UiRect>();
    if (stop && ch.get() == &stop->object()) break;
    // Children that take no space get a place too, the one the next stacked child would have, so
    // asking for their rect needs no second walk.
    if (pass && r) {
      r->along_pass_ = pass;
      r->along_ = along;
    }
    if (!ch->active_self() || !r || r->ignore_layout) continue;
    along += (vertical ? r->size.y : r->size.x) + spacing;
    total += vertical ? r->size.y : r->size.x;
    ++n;
  }
  if (stop_along) *stop_along = along;
  // Spacing counts only between children: two of height 30 with padding and spacing of 8 start at
  // 8 and 46 and need 16 + 60 + 8 = 84. An empty group needs just its padding.
  return total + spacing * static_cast<float>(std::max(0, n - 1));
}

float LayoutGroup::laid_out(uint64_t pass) const {
  if (pass_ != pass) {
    pass_ = pass;
    content_ = walk(pass, nullptr, nullptr);
  }
  return content_;
}

Rect LayoutGroup::child_rect(const UiRect& child, const Rect& parent) const {
  const bool vertical = direction == LayoutDirection::Vertical;
  float along = 0.0f;
  const uint64_t pass = UiLayoutPass::current();
  if (pass) laid_out(pass);
  if (pass && child.along_pass_ == pass)
    along = child.along_;
  else
    walk(0, &child, &along);
  if (vertical) {
    float w = expand_cross_axis ? parent.w - padding.x - padding.z : child.size.x;
    return {parent.x + padding.x, parent.y + along, w, child.size.y};
  }
  float h = expand_cross_axis ? parent.h - padding.y - padding.w : child.size.y;
  return {parent.x + along, parent.y + padding.y, child.size.x, h};
}

float LayoutGroup::content_length() const {
  const uint64_t pass = UiLayoutPass::current();
  return pass ? laid_out(pass) : walk(0, nullptr, nullptr);
}

}  // namespace dd
