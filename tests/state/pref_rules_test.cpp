/*
 * Checks what becomes of stored preferences that are out of range or of the wrong type once the
 * key rules are installed. Each case writes a value through a store without rules, reopens the
 * same database with them, and compares both the value read and the warning logged. A second
 * reopening then has to give the same value in silence, which shows that the outcome of the first
 * one was saved.
 */
#include "state/pref_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/base/log.hpp"
#include "state/pref_keys.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using dd::PreferenceStore;

constexpr float kInf = std::numeric_limits<float>::infinity();

// What one stored value reads as once the key table has seen it, and whether it says so.
struct Case {
  const char* what;
  // Runs on a store without rules, so it can write values and types that the rules would not let
  // stand.
  std::function<void(PreferenceStore&)> store;
  // Runs once after each reopening, so it must hold for the first read and for the settled value
  // alike. The store is const here: a check only reads.
  std::function<void(const PreferenceStore&)> check;
  const char* warning;  // nullptr: stays as stored, silently
};

// An absurd value falls back to the key's default, not to the nearest limit: energy of -1e30 reads
// as 100. The coin limit is inclusive, so 1000000000 stays while -1000000001 becomes 0. A
// converted value must also pass the range check: the text "0" for BagCapacity is a number but no
// valid capacity, so it is reset to 5 with a single warning.
TEST(PrefRules, AbsurdOrMistypedStoredValuesReadAsTheGameCanUseThem) {
  const Case cases[] = {
      {"energy far below zero", [](auto& s) { s.set_float("Energy", -1e30f); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::Energy), 100.0f); },
       "prefs: key \"Energy\" holds -1e+30, which the game never stores; reading it as its default 100"},
      {"infinite energy", [](auto& s) { s.set_float("Energy", kInf); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::Energy), 100.0f); },
       "prefs: key \"Energy\" holds inf, which the game never stores; reading it as its default 100"},
      {"a dig size that is not a number", [](auto& s) { s.set_float("DigRadius", std::nanf("")); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::DigRadius), 0.5f); },
       "prefs: key \"DigRadius\" holds nan, which the game never stores; reading it as its default 0.5"},
      {"a bag of no room", [](auto& s) { s.set_int("BagCapacity", 0); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::BagCapacity), 5); },
       "prefs: key \"BagCapacity\" holds 0, which the game never stores; reading it as its default 5"},
      {"no maximum energy", [](auto& s) { s.set_float("MaxEnergy", -3.0f); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::MaxEnergy), 100.0f); },
       "prefs: key \"MaxEnergy\" holds -3, which the game never stores; reading it as its default 100"},
      {"a bag filled to the int range", [](auto& s) { s.set_int("BagFill", INT32_MAX); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::BagFill), 0); },
       "prefs: key \"BagFill\" holds 2147483647, which the game never stores; reading it as its default 0"},
      {"a balance past a billion", [](auto& s) { s.set_int("CoinCounter", -1000000001); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::CoinCounter), 0); },
       "prefs: key \"CoinCounter\" holds -1000000001, which the game never stores; reading it as its default "
       "0"},
      // What play produces stays, odd as it looks.
      {"energy below zero", [](auto& s) { s.set_float("Energy", -5.0f); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::Energy), -5.0f); }, nullptr},
      {"energy above its maximum",
       [](auto& s) {
         s.set_float("Energy", 150.0f);
         // Each key is judged by itself: energy of 150 is kept although the stored maximum is 100.
         s.set_float("MaxEnergy", 100.0f);
       },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::Energy), 150.0f); }, nullptr},
      {"a bag filled above its room",
       [](auto& s) {
         s.set_int("BagFill", 7);
         // Likewise a fill of 7 stays in a bag with room for 5.
         s.set_int("BagCapacity", 5);
       },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::BagFill), 7); }, nullptr},
      {"a billion coins", [](auto& s) { s.set_int("CoinCounter", 1000000000); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::CoinCounter), 1000000000); }, nullptr},
      // Another type than the table's: converted once where it parses, else reset.
      {"an int stored as a float", [](auto& s) { s.set_float("Coins", 12.0f); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::Coins), 12); },
       "prefs: key \"Coins\" was stored as a float; converted to an int 12"},
      {"an int stored as a text", [](auto& s) { s.set_text("CoinCounter", "300"); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::CoinCounter), 300); },
       "prefs: key \"CoinCounter\" was stored as a text; converted to an int 300"},
      {"a float stored as an int", [](auto& s) { s.set_int("Music", 1); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::Music), 1.0f); },
       "prefs: key \"Music\" was stored as an int; converted to a float 1"},
      {"a text that is no number", [](auto& s) { s.set_text("CoinCounter", "lots"); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::CoinCounter), 0); },
       "prefs: key \"CoinCounter\" was stored as a text \"lots\" that is no valid int; reset to its default "
       "0"},
      {"an item phase halfway", [](auto& s) { s.set_float("Item3", 2.5f); },
       [](auto& s) { EXPECT_EQ(s.get_int("Item3"), 0); },
       "prefs: key \"Item3\" was stored as a float 2.5 that is no valid int; reset to its default 0"},
      {"a converted value that is itself absurd", [](auto& s) { s.set_text("BagCapacity", "0"); },
       [](auto& s) { EXPECT_EQ(Pref::get(s, Pref::BagCapacity), 5); },
       "prefs: key \"BagCapacity\" was stored as a text \"0\" that is no valid int; reset to its default 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so no key stored by one can affect the next.
    dd::test::TempDir dir;
    const auto db = dir.path() / PreferenceStore::kFileName;
    {
      PreferenceStore raw(db);  // no key table: stores whatever it is given
      // The block ends right after this, closing the store so that the value is in the database
      // before it is opened again.
      c.store(raw);
    }
    dd::LogCapture log;
    {
      PreferenceStore s(db);
      // Must come before the check, as a store without the rules would hand back the raw value.
      Pref::install_key_rules(s);
      c.check(s);
      // Compared after both the install and the read, so a warning from either step counts, and a
      // second one fails the case. A null warning means that nothing may be logged.
      EXPECT_EQ(log.warnings(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
    // Settled once: the next start reads the settled value and says nothing.
    dd::LogCapture again;
    PreferenceStore s(db);
    Pref::install_key_rules(s);
    c.check(s);
    // A value put right only in memory would be met again at this start and bring its warning
    // back.
    EXPECT_TRUE(again.warnings().empty());
  }
}

}  // namespace
