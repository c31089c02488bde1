#pragma once
// KeyShortcut: clicks the Button on its object when its key (or named input button) is pressed this
// frame, so every HUD button also works from the keyboard and in headless runs. The click obeys the
// button's own rules (interactable, active). Component beside a Button; main thread only.
#include <string>

#include "platform/input/input.hpp"
#include "platform/ui/ui_element.hpp"

namespace dd {

class KeyShortcut : public Component {
 public:
  Key key = Key::Unknown;
  std::string input_button;  // optional: a named input button that also clicks

 protected:
  void on_frame() override;
};

}  // namespace dd
