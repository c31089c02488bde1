/*
 * Builds the rules the preference store is given for its keys: how a key is recognised, the
 * default that goes with it and, for some keys, a check on the stored value. The small factories
 * return those checks as closures, `rule` ties one to an entry of the key table, and `key_rules`
 * gathers the results and adds one rule for a key family built at run time.
 */
#include "state/pref_rules.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

#include "state/pref_keys.hpp"

namespace Pref {
namespace {

using Rule = dd::PreferenceStore::KeyRule;
using Sane = std::function<bool(const dd::PrefValue&)>;

// The bounds no path of the game reaches; values inside them stay as stored, even where play makes
// them odd (energy below 0 or above its maximum, a bag filled above its capacity).
constexpr double kMaxCount = 1e9;
constexpr double kMaxEnergy = 1e6;

// std::get throws when the variant holds another type, so a check may only be paired with a key of
// its own type.
bool finite(const dd::PrefValue& v) {
  return std::isfinite(std::get<float>(v));
}
Sane finite_within(double limit) {
  return [limit](const dd::PrefValue& v) { return finite(v) && std::fabs(std::get<float>(v)) <= limit; };
}
Sane finite_positive() {
  return [](const dd::PrefValue& v) { return finite(v) && std::get<float>(v) > 0.0f; };
}
Sane int_within(double limit) {
  return [limit](const dd::PrefValue& v) {
    // Widened to double first: the magnitude of INT32_MIN does not fit an int32_t, so an integer
    // abs would overflow.
    return std::fabs(static_cast<double>(std::get<int32_t>(v))) <= limit;
  };
}
Sane int_positive() {
  return [](const dd::PrefValue& v) { return std::get<int32_t>(v) > 0; };
}

template <class T>
Rule rule(const Key<T>& k, Sane sane = {}) {
  std::string key(k.key);
  dd::PrefValue def;
  if constexpr (std::is_same_v<T, std::string_view>)
    def = std::string(k.def);
  else
    def = k.def;
  return Rule{[key](std::string_view s) { return s == key; }, std::move(def), std::move(sane)};
}

}  // namespace

std::vector<Rule> key_rules() {
  std::vector<Rule> r = {
      rule(Energy, finite_within(kMaxEnergy)),
      rule(MaxEnergy, finite_positive()),
      rule(UsageEng, finite),
      rule(DigRadius, finite),
      rule(Music, finite),
      rule(Sound, finite),
      rule(FirstTime),
      rule(EnergyTut),
      rule(DigTutorial),
      rule(SellTut),
      rule(BagCapacity, int_positive()),
      rule(BagFill, int_within(kMaxCount)),
      rule(SelectedShovel),
      rule(SelectedBag),
      rule(CoinCounter, int_within(kMaxCount)),
      rule(Coins, int_within(kMaxCount)),
      rule(File_Number, int_within(kMaxCount)),
      rule(RemoveAds),
  };
  // "Item" + ID in decimal: the buried items' phases.
  r.push_back(Rule{[](std::string_view s) {
                     // A bare "Item" carries no ID and is refused; "Item12" matches, "Item-1" and
                     // "Item1a" do not.
                     if (s.size() <= 4 || s.substr(0, 4) != "Item") return false;
                     for (char c : s.substr(4))
                       if (c < '0' || c > '9') return false;
                     return true;
                   },
                   dd::PrefValue(ItemDefault),
                   {}});
  return r;
}

}  // namespace Pref
