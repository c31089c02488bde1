/*
 * Maps physical keys and pad buttons to the game's actions, with the preference store as the
 * lasting record. load() builds a table in the order of kBindableActions, and the lookups search
 * it by index. The rebind calls and reset() write only to the store, so a KeyBindings already
 * loaded keeps its old answers until load() is called again.
 */
#include "platform/input/key_bindings.hpp"

#include <algorithm>

namespace dd {
namespace {

std::optional<size_t> index_of(Key action) {
  for (size_t i = 0; i < kBindableActions.size(); ++i)
    if (kBindableActions[i].key == action) return i;
  return std::nullopt;
}

}  // namespace

KeyBindings KeyBindings::load(const PreferenceStore& prefs) {
  KeyBindings b;
  for (size_t i = 0; i < kBindableActions.size(); ++i) {
    const BindableAction& a = kBindableActions[i];
    Key k = key_from_name(prefs.get_text(key_pref(a.key), key_name(a.key)));
    // An unreadable name or a reserved key falls back to the action's own key.
    b.keys_[i] = k == Key::Unknown || reserved(k) ? a.key : k;
    b.pads_[i] = prefs.get_text(pad_pref(a.key), a.pad);
  }
  // Two actions on one key (a hand-edited store) would make one of them unreachable: whichever of
  // them is off its own key goes back to it, until no two share a key (the defaults never do).
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < b.keys_.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (b.keys_[j] == b.keys_[i])
          for (size_t k : {i, j})
            if (b.keys_[k] != kBindableActions[k].key) {
              // Keys only ever move to their defaults here, so the passes must end. With Back
              // stored as W and Left as S, Back clashes with Forward and returns to S, which then
              // sends Left back to A.
              b.keys_[k] = kBindableActions[k].key;
              changed = true;
            }
  }
  return b;
}

Key KeyBindings::bound_key(Key action) const {
  auto i = index_of(action);
  return i ? keys_[*i] : action;
}

Key KeyBindings::translate(Key physical) const {
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == physical) return kBindableActions[i].key;
  if (index_of(physical)) return Key::Unknown;  // an action key whose action moved elsewhere
  return physical;
}

std::string KeyBindings::bound_pad(Key action) const {
  auto i = index_of(action);
  return i ? pads_[*i] : std::string();
}

std::optional<Key> KeyBindings::action_of_pad(std::string_view pad_button) const {
  // Actions without a pad button hold an empty name, so an empty query would otherwise match the
  // first of them.
  if (pad_button.empty()) return std::nullopt;
  for (size_t i = 0; i < pads_.size(); ++i)
    if (pads_[i] == pad_button) return kBindableActions[i].key;
  return std::nullopt;
}

bool KeyBindings::rebind(PreferenceStore& prefs, Key action, Key physical) {
  auto i = index_of(action);
  if (!i || physical == Key::Unknown || reserved(physical)) return false;
  KeyBindings now = load(prefs);
  // Needed for the swap: from the defaults, binding Grab to F writes E for Dig mode and then F for
  // Grab.
  const Key old = now.keys_[*i];
  for (size_t j = 0; j < now.keys_.size(); ++j)
    if (j != *i && now.keys_[j] == physical) prefs.set_text(key_pref(kBindableActions[j].key), key_name(old));
  prefs.set_text(key_pref(action), key_name(physical));
  return true;
}

bool KeyBindings::rebind_pad(PreferenceStore& prefs, Key action, std::string_view pad_button) {
  auto i = index_of(action);
  if (!i || pad_button.empty()) return false;
  KeyBindings now = load(prefs);
  // May be empty: giving Forward the "a" button from the defaults leaves Grab with none.
  const std::string old = now.pads_[*i];
  for (size_t j = 0; j < now.pads_.size(); ++j)
    if (j != *i && now.pads_[j] == pad_button) prefs.set_text(pad_pref(kBindableActions[j].key), old);
  prefs.set_text(pad_pref(action), pad_button);
  return true;
}

void KeyBindings::reset(PreferenceStore& prefs) {
  // Writes the defaults out as stored values instead of removing the entries.
  for (const BindableAction& a : kBindableActions) {
    prefs.set_text(key_pref(a.key), key_name(a.key));
    prefs.set_text(pad_pref(a.key), a.pad);
  }
}

}  // namespace dd
