/*
 * Polls the input each frame and turns a press into Button::click.
 */
#include "platform/ui/key_shortcut.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/ui/button.hpp"

namespace dd {

void KeyShortcut::on_frame() {
  Input& in = Input::of(engine());
  // An unset key or empty name is never looked up.
  bool pressed =
      (key != Key::Unknown && in.key_down(key)) || (!input_button.empty() && in.button_down(input_button));
  if (!pressed) return;
  if (auto* button = object().get_component<Button>()) button->click();
}

}  // namespace dd
