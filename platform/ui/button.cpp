/*
 * Delivers a click only while the button can take one, and describes the button with the text of a
 * Label among its children, if there is one.
 */
#include "platform/ui/button.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/ui/label.hpp"

namespace dd {

bool Button::can_click() const {
  return interactable && is_active_and_enabled() && !is_destroying();
}

bool Button::click() {
  if (!can_click()) return false;
  on_click.invoke();
  return true;
}

void Button::describe(UiInfo& out) const {
  out.kind = "Button";
  if (auto* label = object().get_component_in_children<Label>(true)) out.text = label->shown();
  out.interactable = interactable;
}

}  // namespace dd
