#pragma once
// Label: a text on the UI with its font size, colour and alignment inside its UiRect. The window
// draws it; game code sets `text`. Component of a UI object; main thread only.
#include <glm/glm.hpp>
#include <string>
#include <utility>

#include "platform/ui/ui_element.hpp"

namespace dd {

enum class TextAlign { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

class Label final : public UiElement {
 public:
  std::string text;
  float font_size = 24.0f;  // canvas units
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  TextAlign alignment = TextAlign::Centre;
  bool bold = false;
  bool wrap = true;
  // Bold with a dark outline, readable over a background that changes under it (a bar's fill, the 3D
  // view).
  bool outline = false;
  // Shown after the text where the player has a keyboard, e.g. " (TAB)" on a button's caption; a touch
  // screen leaves it out, since there is no key to press.
  std::string key_hint;

  // The text as drawn on this engine's screen.
  std::string shown() const;

  int describe_priority() const override { return 10; }
  void describe(UiInfo& out) const override;
};

// Sets the text of a label that may not have been built (a panel without that field).
inline void set_text(const Ref<Label>& label, std::string text) {
  if (label) label->text = std::move(text);
}

}  // namespace dd
