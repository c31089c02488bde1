/*
 * Builds the drawn text and gives describe the same string, so tools see the key hint exactly when
 * it is shown.
 */
#include "platform/ui/label.hpp"

#include "platform/core/engine.hpp"
#include "platform/gfx/screen.hpp"

namespace dd {

void Label::describe(UiInfo& out) const {
  out.kind = "Label";
  out.text = shown();
  out.color = color;
}

std::string Label::shown() const {
  if (key_hint.empty() || Screen::of(engine()).touch) return text;
  return text + key_hint;
}

}  // namespace dd
