#pragma once
// Button: a clickable UI control. click() runs the on_click actions only while the button is
// interactable and enabled on an active object; the window, the scenario runner, the bot and
// KeyShortcut all click through it. Its look comes from an Image on its object and a Label below it.
// Component of a UI object; main thread only.
#include <glm/glm.hpp>

#include "platform/core/event.hpp"
#include "platform/ui/ui_element.hpp"

namespace dd {

class Button final : public UiElement {
 public:
  Event<> on_click;
  bool interactable = true;
  glm::vec4 normal_color{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 disabled_color{0.6f, 0.6f, 0.6f, 0.5f};

  // True when the click was delivered.
  bool click();
  bool can_click() const;

  int describe_priority() const override { return 50; }
  void describe(UiInfo& out) const override;
};

}  // namespace dd
