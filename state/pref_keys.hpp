#pragma once
// Every preference key the game stores, with its type and the default every read passes: the one
// table of durable progress and settings. Components call the preference store directly with these
// constants (each named after its key), e.g. prefs.get_float(Pref::Energy.key, Pref::Energy.def), or
// through Pref::get / Pref::set, which also pin the key's type. Header only; any thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/prefs/preference_store.hpp"

namespace Pref {

template <class T>
struct Key {
  std::string_view key;
  T def;
};

// clang-format off
inline constexpr Key<float>            Energy{"Energy", 100.0f};
inline constexpr Key<float>            MaxEnergy{"MaxEnergy", 100.0f};
inline constexpr Key<float>            UsageEng{"UsageEng", 5.0f};
inline constexpr Key<float>            DigRadius{"DigRadius", 0.5f};
inline constexpr Key<int32_t>          FirstTime{"FirstTime", 0};
inline constexpr Key<int32_t>          EnergyTut{"EnergyTut", 0};
inline constexpr Key<int32_t>          DigTutorial{"DigTutorial", 0};
inline constexpr Key<int32_t>          SellTut{"SellTut", 0};
inline constexpr Key<int32_t>          BagCapacity{"BagCapacity", 5};
inline constexpr Key<int32_t>          BagFill{"BagFill", 0};
inline constexpr Key<int32_t>          SelectedShovel{"SelectedShovel", 1};
inline constexpr Key<int32_t>          SelectedBag{"SelectedBag", 1};
inline constexpr Key<int32_t>          CoinCounter{"CoinCounter", 0};
inline constexpr Key<int32_t>          Coins{"Coins", 0};
inline constexpr Key<int32_t>          File_Number{"File_Number", 0};
inline constexpr Key<float>            Music{"Music", 1.0f};
inline constexpr Key<float>            Sound{"Sound", 1.0f};
inline constexpr Key<std::string_view> RemoveAds{"RemoveAds", ""};
// clang-format on

// Key families built at run time; both share one key space with the fixed keys above.
// State of buried item ID (0 hidden, 1 reached, 2 exposed, 3 picked up): "Item" + ID in decimal.
inline std::string Item(int ID) {
  return "Item" + std::to_string(ID);
}
inline constexpr int32_t ItemDefault = 0;
// Ownership of a shop entry (1 owned, 0 locked): its ItemName immediately followed by its Id.
inline std::string ShopEntry(std::string_view ItemName, int Id) {
  return std::string(ItemName) + std::to_string(Id);
}
inline constexpr int32_t ShopEntryDefault = 0;

inline float get(const dd::PreferenceStore& s, const Key<float>& k) {
  return s.get_float(k.key, k.def);
}
inline int32_t get(const dd::PreferenceStore& s, const Key<int32_t>& k) {
  return s.get_int(k.key, k.def);
}
inline std::string get(const dd::PreferenceStore& s, const Key<std::string_view>& k) {
  return s.get_text(k.key, k.def);
}
inline void set(dd::PreferenceStore& s, const Key<float>& k, float v) {
  s.set_float(k.key, v);
}
inline void set(dd::PreferenceStore& s, const Key<int32_t>& k, int32_t v) {
  s.set_int(k.key, v);
}
inline void set(dd::PreferenceStore& s, const Key<std::string_view>& k, std::string_view v) {
  s.set_text(k.key, v);
}

}  // namespace Pref
