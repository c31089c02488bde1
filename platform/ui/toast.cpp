/*
 * Counts a message down in game time: show starts the count and activates the object, on_frame
 * fades the label and deactivates it again.
 */
#include "platform/ui/toast.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/label.hpp"

namespace dd {

void Toast::show(const std::string& text) {
  auto* label = get_component<Label>();
  if (!label) return;
  // Saved only when nothing shows; during a fade the label's alpha is already lowered, and saving
  // that would leave later messages fainter.
  if (left_ <= 0.0f) alpha_ = label->color.w;
  label->text = text;
  label->color.w = alpha_;
  left_ = std::max(seconds, 0.01f);
  object().set_active(true);
}

void Toast::on_frame() {
  if (left_ <= 0.0f) return;
  left_ -= engine().clock().delta();
  auto* label = get_component<Label>();
  if (left_ <= 0.0f) {
    if (label) label->color.w = alpha_;
    object().set_active(false);
    return;
  }
  if (label && fade > 0.0f) label->color.w = alpha_ * std::min(1.0f, left_ / fade);
}

}  // namespace dd
