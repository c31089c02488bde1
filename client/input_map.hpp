#pragma once
// Input mapping: how the window's keyboard, mouse and gamepad become the engine's Input (keys, named
// buttons, the move axis and look degrees). Pure functions of SDL's event values, so they are tested
// without a window; the window loop applies them. Any thread.
#include <SDL.h>

#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "platform/input/input.hpp"
#include "platform/input/key_bindings.hpp"

namespace dd::client {

// The engine key of an SDL key, Key::Unknown for keys the game has no name for.
Key key_from_sdl(SDL_Keycode k);

// Which movement keys are held (WASD and the arrows).
struct MoveKeys {
  bool forward = false, back = false, left = false, right = false;
};
// With `bindings`, the movement actions read the keys they are bound to; the arrows always move.
MoveKeys move_keys_from_state(const Uint8* keyboard_state, const KeyBindings* bindings = nullptr);
// x: right, y: forward, each -1..1, a diagonal no faster than a straight line.
glm::vec2 move_from_keys(const MoveKeys& k);

// A stick's raw axes (-32768..32767, y down) as x right, y forward/up in -1..1, with a radial dead
// zone (fraction of full travel) rescaled so movement starts smoothly at its edge.
glm::vec2 stick_axis(Sint16 x, Sint16 y, float dead_zone = 0.2f);

// Keyboard and stick movement together, clamped to the unit square.
glm::vec2 combine_move(glm::vec2 keys, glm::vec2 stick);

// Mouse motion in pixels as look degrees (x yaw right, y pitch down), at `degrees_per_pixel`.
glm::vec2 look_from_mouse(int dx, int dy, float degrees_per_pixel = 0.15f);
// The right stick as look degrees over `seconds`, at `degrees_per_second` at full tilt.
glm::vec2 look_from_stick(glm::vec2 stick, float seconds, float degrees_per_second = 150.0f);

// What a gamepad button does: a key (the HUD keys) or a named button.
struct PadAction {
  Key key = Key::Unknown;
  std::string button;
  bool empty() const { return key == Key::Unknown && button.empty(); }
};
PadAction pad_action(SDL_GameControllerButton b);
// The same under the player's gamepad bindings: a rebound button does its new action, and a button
// whose action moved to another button does nothing.
PadAction pad_action(SDL_GameControllerButton b, const KeyBindings& bindings);

// How the look follows the mouse and the right stick under the player's options.
struct LookSettings {
  float degrees_per_pixel = 0.15f;
  float stick_degrees_per_second = 150.0f;
  bool invert_y = false;
  glm::vec2 apply(glm::vec2 look) const { return invert_y ? glm::vec2(look.x, -look.y) : look; }
};
LookSettings look_settings(const PreferenceStore& prefs);

// What a window event means for the application's state: a phone's app left and resumed is, on the
// desktop, the window minimised or hidden and then restored or shown again; focus moving to another
// window is not leaving the game. True: foreground; false: background; nothing: no change.
std::optional<bool> foreground_change(Uint8 window_event);

// The mouse follows the game's cursor flags: relative (hidden, unbounded motion for mouse look) while
// the cursor is locked, a free pointer otherwise; a locked cursor is never shown. A full-screen ad or
// the consent form (`overlay_up`) frees and shows the pointer whatever the flags say: an ad can come
// up in the middle of play, and its close button must be reachable with the mouse.
bool wants_relative_mouse(CursorLock lock, bool overlay_up = false);
bool cursor_shown(bool cursor_visible, CursorLock lock, bool overlay_up = false);

// Whether a mouse button press should act on the game (not the UI): left click grabs ("Interact")
// while the view is locked, and only when the UI did not take the click.
std::optional<std::string> mouse_button_action(Uint8 button, bool relative_mode, bool ui_took_it);

}  // namespace dd::client
