#pragma once
// UiRect: where a UI object sits, relative to its parent's rectangle: anchors (0..1 of the parent, top-
// left origin, y down), a pivot (0..1 of itself), an offset of the pivot from the anchor point and a
// size added to the anchors' span. Resolved through the parents up to the Canvas into canvas units and
// screen pixels. LayoutGroup stacks the children of its object. Components; main thread only.
// A UiLayoutPass lets a walk over a whole tree resolve every rectangle once.
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace dd {

class Canvas;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + w, y + h}; }
  glm::vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool contains(const glm::vec2& p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  bool operator==(const Rect&) const = default;
};

class UiRect final : public Component {
 public:
  glm::vec2 anchor_min{0.5f, 0.5f};
  glm::vec2 anchor_max{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 offset{0.0f, 0.0f};   // pivot position relative to the anchor point, canvas units
  glm::vec2 size{100.0f, 30.0f};  // added to the span between the anchors
  bool ignore_layout = false;     // placed by its own anchors even under a LayoutGroup
  // Laid out and running, but neither drawn nor hit, children included (a panel that must start
  // with its scene without the player seeing it).
  bool hidden = false;

  // Convenience setters for the common cases.
  void stretch(float inset = 0.0f);  // fill the parent, `inset` from every edge
  void place(const glm::vec2& anchor, const glm::vec2& offset, const glm::vec2& size);

  // The rectangle in canvas units; with `apply_scroll` false a scroll view's content ignores the scroll.
  Rect canvas_rect(bool apply_scroll = true) const;
  // The rectangle in screen pixels.
  Rect screen_rect() const;
  // The canvas this rect is laid out in (nullptr outside any canvas).
  Canvas* canvas() const;

 private:
  friend class LayoutGroup;
  // Remembered for the current layout pass only (see UiLayoutPass).
  mutable uint64_t pass_[2] = {0, 0};  // [apply_scroll]
  mutable Rect rect_[2];
  mutable uint64_t along_pass_ = 0;  // the parent group's place for this child, in that pass
  mutable float along_ = 0.0f;
  mutable uint64_t canvas_pass_ = 0;
  mutable Canvas* canvas_ = nullptr;
};

enum class LayoutDirection { Vertical, Horizontal };

class LayoutGroup final : public Component {
 public:
  LayoutDirection direction = LayoutDirection::Vertical;
  float spacing = 8.0f;
  glm::vec4 padding{8.0f, 8.0f, 8.0f, 8.0f};  // left, top, right, bottom
  bool expand_cross_axis = true;              // children span the width (vertical) or height (horizontal)
  bool fit_content = true;  // this object's own length along the direction follows its children

  // Where the child's rect goes inside `parent` (canvas units); only active children take space.
  Rect child_rect(const UiRect& child, const Rect& parent) const;
  // The length the active children need along the direction, padding included.
  float content_length() const;

 private:
  // Goes over the children in order up to `stop` (nullptr: all): the place along the direction where
  // `stop` goes, and the content length. With a pass, every child's place is remembered for it.
  float walk(uint64_t pass, const UiRect* stop, float* stop_along) const;
  float laid_out(uint64_t pass) const;  // walks once a pass; the content length
  mutable uint64_t pass_ = 0;
  mutable float content_ = 0.0f;
};

// While a UiLayoutPass lives, each rectangle is worked out once and then remembered, so a walk over
// every UI object (drawing a frame, a snapshot, a pointer test) costs time in proportion to the
// objects, not to their square (a stacked list of N rows asks its group N times). Nothing may move or
// resize UI objects while one lives; without one, every rectangle is worked out afresh. Passes nest.
class UiLayoutPass {
 public:
  UiLayoutPass();
  ~UiLayoutPass();
  UiLayoutPass(const UiLayoutPass&) = delete;
  UiLayoutPass& operator=(const UiLayoutPass&) = delete;
  // The pass in force (0: none).
  static uint64_t current();
};

}  // namespace dd
