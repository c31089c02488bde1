/*
 * Pins down the spelling of the preference keys and the value each setting has on a fresh install;
 * stored data is found by these exact names.
 */
#include "state/pref_keys.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PrefKeys, FamiliesSpellTheirKeysInPlainDecimal) {
  EXPECT_EQ(Pref::Item(0), "Item0");
  EXPECT_EQ(Pref::Item(12), "Item12");
  EXPECT_EQ(Pref::Item(-3), "Item-3");
  EXPECT_EQ(Pref::ShopEntry("Shovel", 2), "Shovel2");
  EXPECT_EQ(Pref::ShopEntry("Item", 7), Pref::Item(7)) << "the families share one key space";
}

TEST(PrefKeys, FreshInstallReadsTheDefaults) {
  // Nothing has been stored here, so each read falls back to its default.
  dd::PreferenceStore s({});
  EXPECT_EQ(Pref::get(s, Pref::Energy), 100.0f);
  EXPECT_EQ(Pref::get(s, Pref::MaxEnergy), 100.0f);
  EXPECT_EQ(Pref::get(s, Pref::UsageEng), 5.0f);
  EXPECT_EQ(Pref::get(s, Pref::DigRadius), 0.5f);
  EXPECT_EQ(Pref::get(s, Pref::BagCapacity), 5);
  EXPECT_EQ(Pref::get(s, Pref::BagFill), 0);
  EXPECT_EQ(Pref::get(s, Pref::SelectedShovel), 1);
  EXPECT_EQ(Pref::get(s, Pref::SelectedBag), 1);
  EXPECT_EQ(Pref::get(s, Pref::CoinCounter), 0);
  EXPECT_EQ(Pref::get(s, Pref::Music), 1.0f);
  EXPECT_EQ(Pref::get(s, Pref::Sound), 1.0f);
  EXPECT_EQ(Pref::get(s, Pref::RemoveAds), "");
  EXPECT_EQ(s.get_int(Pref::Item(7), Pref::ItemDefault), 0);
  Pref::set(s, Pref::Energy, 42.0f);
  // Reading by the literal name shows which key Pref::set wrote to.
  EXPECT_EQ(s.get_float("Energy"), 42.0f);
}

}  // namespace
