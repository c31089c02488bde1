/*
 * Keeps the scroll as a fraction per axis and turns it into canvas units on demand from the
 * overhang, so it stays valid when the content changes length.
 */
#include "platform/ui/scroll_view.hpp"

#include <algorithm>

#include "platform/ui/ui_rect.hpp"

namespace dd {

void ScrollView::set_content(SceneObject* c) {
  content = Ref<SceneObject>(c);
  position_ = {0, 0};
}

void ScrollView::set_normalized_position(const glm::vec2& p) {
  position_ = glm::clamp(p, glm::vec2(0.0f), glm::vec2(1.0f));
}

glm::vec2 ScrollView::overhang() const {
  auto* view = object().get_component<UiRect>();
  SceneObject* c = content.get();
  auto* inner = c ? c->get_component<UiRect>() : nullptr;
  if (!view || !inner) return {0, 0};
  Rect v = view->canvas_rect();
  // Asked without the scroll: the scrolled rect needs content_shift, which calls back here and
  // would recurse without end.
  Rect r = inner->canvas_rect(false);
  return {std::max(0.0f, r.w - v.w), std::max(0.0f, r.h - v.h)};
}

void ScrollView::scroll_by(const glm::vec2& distance) {
  glm::vec2 over = overhang();
  glm::vec2 p = position_;
  // With 200 units of overhang, a distance of 50 adds 0.25. An axis that fits is skipped, which
  // also avoids a division by zero.
  if (horizontal && over.x > 0) p.x += distance.x / over.x;
  if (vertical && over.y > 0) p.y += distance.y / over.y;
  set_normalized_position(p);
}

glm::vec2 ScrollView::content_shift() const {
  glm::vec2 over = overhang();
  return {horizontal ? -position_.x * over.x : 0.0f, vertical ? -position_.y * over.y : 0.0f};
}

void ScrollView::describe(UiInfo& out) const {
  out.kind = "ScrollView";
  out.value = vertical ? position_.y : position_.x;
  out.interactable = interactable;
}

}  // namespace dd
