#pragma once
// UiElement: the base of every widget component (Label, Image, Slider, Button, ScrollView, View3D). It
// lets tools describe any UI object the same way: a kind, and the text, value and interactable flag
// where the kind has them, and the colour a label's text or an image is drawn in (snapshots, scenarios,
// the bot, and screenshot checks that look for a text's pixels). Components of their object; main thread.
#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "platform/core/component.hpp"

namespace dd {

struct UiInfo {
  std::string kind;  // "Button", "Slider", "Label", ... ; "Canvas", "Rect" or "Object" for plain objects
  std::optional<std::string> text;
  std::optional<float> value;
  std::optional<bool> interactable;
  std::optional<glm::vec4> color;  // RGBA 0..1
};

class UiElement : public Component {
 public:
  // When one object carries several elements, the one with the highest priority describes it.
  virtual int describe_priority() const = 0;
  virtual void describe(UiInfo& out) const = 0;
};

}  // namespace dd
