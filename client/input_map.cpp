/*
 * Turns SDL key codes, held keys, stick axes, mouse motion and pad buttons into engine keys, named
 * buttons, a move vector and look degrees. Held keys go through move_keys_from_state() and
 * move_from_keys(), a stick through stick_axis(), and combine_move() adds the two. Look degrees
 * come from look_from_mouse() and look_from_stick(), at rates that look_settings() can supply. The
 * remaining functions decide cursor, click and window state, and none of them keeps state between
 * calls.
 */
#include "client/input_map.hpp"

#include <algorithm>
#include <cmath>

#include "platform/options/options.hpp"

namespace dd::client {

Key key_from_sdl(SDL_Keycode k) {
  // These ranges map by offset, so the letters, digits and F keys must each stay consecutive and
  // in order in Key: SDLK_c is 2 past SDLK_a and becomes Key::A + 2.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_LCTRL:
      return Key::LeftCtrl;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    default:
      return Key::Unknown;
  }
}

// Where a key sits on a US keyboard: held movement is read by position, as WASD always was.
SDL_Scancode scancode_from_key(Key k) {
  const int i = static_cast<int>(k);
  if (k >= Key::A && k <= Key::Z)
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (i - static_cast<int>(Key::A)));
  // SDL numbers the digit row 1 to 9 and then 0, while Key puts Num0 first, so zero can't share
  // the offset used for the other digits.
  if (k == Key::Num0) return SDL_SCANCODE_0;
  if (k >= Key::Num1 && k <= Key::Num9)
    return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (i - static_cast<int>(Key::Num1)));
  if (k >= Key::F1 && k <= Key::F12)
    return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (i - static_cast<int>(Key::F1)));
  switch (k) {
    case Key::Escape:
      return SDL_SCANCODE_ESCAPE;
    case Key::Tab:
      return SDL_SCANCODE_TAB;
    case Key::Space:
      return SDL_SCANCODE_SPACE;
    case Key::Enter:
      return SDL_SCANCODE_RETURN;
    case Key::Backspace:
      return SDL_SCANCODE_BACKSPACE;
    case Key::LeftShift:
      return SDL_SCANCODE_LSHIFT;
    case Key::LeftCtrl:
      return SDL_SCANCODE_LCTRL;
    case Key::Up:
      return SDL_SCANCODE_UP;
    case Key::Down:
      return SDL_SCANCODE_DOWN;
    case Key::Left:
      return SDL_SCANCODE_LEFT;
    case Key::Right:
      return SDL_SCANCODE_RIGHT;
    default:
      return SDL_SCANCODE_UNKNOWN;
  }
}

MoveKeys move_keys_from_state(const Uint8* s, const KeyBindings* bindings) {
  MoveKeys k;
  if (!s) return k;
  // The bindings turn an action into its physical key first. A key with no scancode counts as not
  // held, rather than reading the array's entry for SDL_SCANCODE_UNKNOWN.
  auto held = [&](Key action) {
    Key physical = bindings ? bindings->bound_key(action) : action;
    SDL_Scancode code = scancode_from_key(physical);
    return code != SDL_SCANCODE_UNKNOWN && s[code];
  };
  k.forward = held(Key::W) || s[SDL_SCANCODE_UP];
  k.back = held(Key::S) || s[SDL_SCANCODE_DOWN];
  k.left = held(Key::A) || s[SDL_SCANCODE_LEFT];
  k.right = held(Key::D) || s[SDL_SCANCODE_RIGHT];
  return k;
}

glm::vec2 move_from_keys(const MoveKeys& k) {
  glm::vec2 v(static_cast<float>(k.right) - static_cast<float>(k.left),
              static_cast<float>(k.forward) - static_cast<float>(k.back));
  float len = glm::length(v);
  // Forward and right give (1, 1), of length 1.41, which becomes about (0.71, 0.71). Opposite keys
  // cancel to zero, and that skips the division.
  return len > 1.0f ? v / len : v;
}

glm::vec2 stick_axis(Sint16 x, Sint16 y, float dead_zone) {
  // The raw range is lopsided: -32768 / 32767 falls just below -1, so it is cut back to -1.
  auto norm = [](Sint16 v) { return std::max(-1.0f, static_cast<float>(v) / 32767.0f); };
  glm::vec2 v(norm(x), -norm(y));  // SDL's y grows downwards; pushing up means forward
  float len = glm::length(v);
  // The test on zero length keeps the division below valid even when the dead zone is 0.
  if (len <= dead_zone || len <= 0.0f) return glm::vec2(0.0f);
  // With a dead zone of 0.2, a length of 0.6 gives 0.4 / 0.8 = 0.5. The corners of the raw range
  // are longer than 1, hence the upper limit.
  float scaled = std::min(1.0f, (len - dead_zone) / (1.0f - dead_zone));
  return v / len * scaled;
}

glm::vec2 combine_move(glm::vec2 keys, glm::vec2 stick) {
  // The limit is per axis: the forward key with the stick fully forward gives 1, not 2.
  return glm::clamp(keys + stick, glm::vec2(-1.0f), glm::vec2(1.0f));
}

glm::vec2 look_from_mouse(int dx, int dy, float degrees_per_pixel) {
  return glm::vec2(static_cast<float>(dx), static_cast<float>(dy)) * degrees_per_pixel;
}

glm::vec2 look_from_stick(glm::vec2 stick, float seconds, float degrees_per_second) {
  // The look stick pushed up looks up, which is a negative pitch.
  return glm::vec2(stick.x, -stick.y) * degrees_per_second * seconds;
}

PadAction pad_action(SDL_GameControllerButton b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return {Key::Unknown, "Interact"};
    case SDL_CONTROLLER_BUTTON_X:
      return {Key::F, ""};  // dig mode
    case SDL_CONTROLLER_BUTTON_Y:
      return {Key::Tab, ""};  // sell and shop
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
      return {Key::Escape, ""};  // pause
    case SDL_CONTROLLER_BUTTON_BACK:
      return {Key::H, ""};  // hints
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return {Key::R, ""};  // refill
    default:
      return {};
  }
}

// Looks the button up by SDL's name for it. An action bound to that name comes first; the fixed
// layout serves only buttons that have no name or that kBindableActions doesn't list.
PadAction pad_action(SDL_GameControllerButton b, const KeyBindings& bindings) {
  const char* name = SDL_GameControllerGetStringForButton(b);
  if (!name) return pad_action(b);
  if (auto action = bindings.action_of_pad(name)) {
    if (*action == Key::E) return {Key::Unknown, "Interact"};  // grab is the named button, as by default
    return {*action, ""};
  }
  for (const BindableAction& a : kBindableActions)
    if (a.pad == name) return {};  // its action moved to another button
  return pad_action(b);
}

LookSettings look_settings(const PreferenceStore& prefs) {
  LookSettings l;
  // One sensitivity scales both devices: at 2, the defaults become 0.3 degrees per pixel and 300
  // degrees per second.
  const float k = options::get(prefs, options::MouseSensitivity);
  l.degrees_per_pixel *= k;
  l.stick_degrees_per_second *= k;
  l.invert_y = options::get(prefs, options::InvertY) != 0;
  return l;
}

std::optional<bool> foreground_change(Uint8 window_event) {
  switch (window_event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      return false;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      return true;
    default:
      return std::nullopt;
  }
}

bool wants_relative_mouse(CursorLock lock, bool overlay_up) {
  return lock == CursorLock::Locked && !overlay_up;
}

bool cursor_shown(bool cursor_visible, CursorLock lock, bool overlay_up) {
  // The overlay is settled first, so the lock test can leave it out; a locked cursor stays hidden
  // even when cursor_visible is set.
  return overlay_up || (cursor_visible && !wants_relative_mouse(lock));
}

std::optional<std::string> mouse_button_action(Uint8 button, bool relative_mode, bool ui_took_it) {
  if (ui_took_it || !relative_mode) return std::nullopt;
  if (button == SDL_BUTTON_LEFT) return std::string("Interact");
  return std::nullopt;
}

}  // namespace dd::client
