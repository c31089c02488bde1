/*
 * Sends each change of value, limit or rounding through apply, which clamps, compares with the
 * stored value and only then notifies.
 */
#include "platform/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.hpp"
#include "platform/ui/ui_rect.hpp"

namespace dd {

float Slider::clamp(float v) const {
  if (std::isnan(v)) v = min_;
  // The limits may stand in reverse order, while std::clamp needs the lower one first.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  return whole_ ? std::round(v) : v;
}

void Slider::apply(float v, bool notify) {
  float nv = clamp(v);
  if (nv == value_) return;
  // Stored before the actions run, so a handler reading value() gets the new one, and setting it
  // again ends at the comparison above.
  value_ = nv;
  if (notify) on_value_changed.invoke(value_);
}

void Slider::set_value(float v) {
  apply(v, true);
}
void Slider::set_value_without_notify(float v) {
  apply(v, false);
}

void Slider::set_min_value(float v) {
  if (std::isnan(v) || v == min_) return;
  min_ = v;
  apply(value_, true);
}

void Slider::set_max_value(float v) {
  if (std::isnan(v) || v == max_) return;
  max_ = v;
  // With a value of 8, lowering the maximum from 10 to 5 moves it to 5 and notifies.
  apply(value_, true);
}

void Slider::set_whole_numbers(bool on) {
  if (on == whole_) return;
  whole_ = on;
  apply(value_, true);
}

float Slider::normalized_value() const {
  return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_);
}

void Slider::set_normalized_value(float t) {
  set_value(min_ + (max_ - min_) * t);
}

bool Slider::drag_to(const glm::vec2& pixel) {
  if (!interactable || !is_active_and_enabled()) return false;
  auto* rect = object().get_component<UiRect>();
  if (!rect) return false;
  Rect r = rect->screen_rect();
  // On a rect 200 pixels wide starting at 100, pixel 150 gives 0.25. A rect without width gives
  // the minimum.
  set_normalized_value(r.w > 0 ? std::clamp((pixel.x - r.x) / r.w, 0.0f, 1.0f) : 0.0f);
  return true;
}

void Slider::describe(UiInfo& out) const {
  out.kind = "Slider";
  out.value = value_;
  out.interactable = interactable;
}

}  // namespace dd
