#include "platform/ui/label.hpp"

namespace dd {

void Label::describe(UiInfo& out) const {
  out.kind = "Label";
  out.text = text;
  out.color = color;
}

}  // namespace dd
