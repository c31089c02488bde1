#pragma once
// What the key table says of the values stored under each key: their type and default, and which
// values some path of the game can produce. Given to the preference store when the game's scenes are
// set up, so that a tampered or damaged value reads as its default instead of soft-locking play.
#include <vector>

#include "platform/prefs/preference_store.hpp"

namespace Pref {

std::vector<dd::PreferenceStore::KeyRule> key_rules();
inline void install_key_rules(dd::PreferenceStore& s) {
  s.set_key_rules(key_rules());
}

}  // namespace Pref
