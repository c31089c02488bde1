#pragma once
// Key bindings: which key of the keyboard (and which gamepad button) does each of the game's actions.
// An action is named by the key the game binds it to (F for dig mode, E to grab, ...): that key is
// what the game, the scenarios' `press` and the bot keep using, so a rebinding only changes which
// physical key the window turns into it. Bindings are preferences "OptionsKey" + the action's key
// name (keyboard) and "OptionsPad" + it (gamepad button name, read by the window). The development
// keys P and K can neither be taken nor moved. Main thread.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/input.hpp"
#include "platform/prefs/preference_store.hpp"

namespace dd {

struct BindableAction {
  std::string_view label;  // shown on the controls panel
  Key key;                 // the key the game binds the action to
  std::string_view pad;    // the gamepad button that does it unless rebound ("" for none)
};

inline constexpr std::array<BindableAction, 11> kBindableActions{{
    {"Forward", Key::W, ""},
    {"Back", Key::S, ""},
    {"Left", Key::A, ""},
    {"Right", Key::D, ""},
    {"Jump", Key::Space, "leftshoulder"},
    {"Dig mode", Key::F, "x"},
    {"Grab", Key::E, "a"},
    {"Sell & shop", Key::Tab, "y"},
    {"Pause", Key::Escape, "start"},
    {"Refill energy", Key::R, "rightshoulder"},
    {"Hints", Key::H, "back"},
}};

class KeyBindings {
 public:
  // The bindings stored in `prefs` (the defaults where none or a bad one is stored).
  static KeyBindings load(const PreferenceStore& prefs);

  // The physical key that does `action` (an action's own key).
  Key bound_key(Key action) const;
  // The action key a physical key press means: the action bound to it, the key itself when it is
  // no action's and not moved away (a key the game uses unbound, such as P), or Unknown for an
  // action key whose action now sits on another key.
  Key translate(Key physical) const;
  // The gamepad button name that does `action` ("" for none).
  std::string bound_pad(Key action) const;
  // The action a gamepad button name does, if any.
  std::optional<Key> action_of_pad(std::string_view pad_button) const;

  // Binds `action` to `physical`, and gives the action that held `physical` the key `action` had
  // (a swap, so no action is ever left without a key). Refused (false) for the development keys,
  // unknown keys and keys that are no action.
  static bool rebind(PreferenceStore& prefs, Key action, Key physical);
  static bool rebind_pad(PreferenceStore& prefs, Key action, std::string_view pad_button);
  // Every action back on its default key and button.
  static void reset(PreferenceStore& prefs);

  static bool reserved(Key k) { return k == Key::P || k == Key::K; }
  static std::string key_pref(Key action) { return "OptionsKey" + key_name(action); }
  static std::string pad_pref(Key action) { return "OptionsPad" + key_name(action); }

 private:
  std::array<Key, kBindableActions.size()> keys_{};
  std::array<std::string, kBindableActions.size()> pads_{};
};

}  // namespace dd
