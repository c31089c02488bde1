/*
 * Polls the screens each frame and applies cursor and motor state together when the answer
 * changes.
 */
#include "scenes/cursor_keeper.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"

bool CursorKeeper::any_screen_up() const {
  for (const auto& s : screens)
    if (s && s->active_in_hierarchy()) return true;
  return false;
}

void CursorKeeper::on_start() {
  // Applied unconditionally, because on_frame acts on changes only and would leave the first state
  // unset.
  up_ = any_screen_up();
  apply(up_);
}

void CursorKeeper::on_frame() {
  const bool up = any_screen_up();
  if (up == up_) return;
  up_ = up;
  apply(up);
}

void CursorKeeper::apply(bool up) {
  auto& input = dd::Input::of(engine());
  input.cursor_visible = up;
  input.cursor_lock = up ? dd::CursorLock::None : dd::CursorLock::Locked;
  if (motor) motor->set_enabled(!up);
}
