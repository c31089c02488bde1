/*
 * Checks that key bindings and options stay usable whatever the preference store holds. Bindings
 * are written to the store by rebind and reset and become visible in a KeyBindings object made by
 * load, so each check after a change loads anew. The option tests write values past their range
 * straight into the store and read them back through options::get.
 */
#include "platform/input/key_bindings.hpp"

#include <gtest/gtest.h>

#include "platform/options/options.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

TEST(KeyBindings, ARebindSwapsKeysSurvivesARestartAndNeverTakesTheDevelopmentKeys) {
  test::TempDir dir;
  const auto file = dir.path() / "prefs.sqlite3";
  {
    // The inner scope closes this store before the file is opened again, so what is loaded below
    // comes from disk.
    PreferenceStore prefs(file);
    EXPECT_FALSE(KeyBindings::rebind(prefs, Key::F, Key::P));
    EXPECT_FALSE(KeyBindings::rebind(prefs, Key::F, Key::K));
    EXPECT_FALSE(KeyBindings::rebind(prefs, Key::P, Key::G)) << "P is no action";
    EXPECT_FALSE(KeyBindings::rebind(prefs, Key::F, Key::Unknown));
    ASSERT_TRUE(KeyBindings::rebind(prefs, Key::F, Key::E));  // dig mode onto grab's key
    prefs.commit();
  }
  PreferenceStore prefs(file);
  KeyBindings b = KeyBindings::load(prefs);
  EXPECT_EQ(b.bound_key(Key::F), Key::E);
  EXPECT_EQ(b.bound_key(Key::E), Key::F) << "grab took the key dig mode left";
  // bound_key goes from an action, named by its default key, to the key that triggers it;
  // translate goes the other way, from the pressed key to the action's default key.
  EXPECT_EQ(b.translate(Key::E), Key::F);
  EXPECT_EQ(b.translate(Key::F), Key::E);
  KeyBindings::reset(prefs);
  EXPECT_EQ(KeyBindings::load(prefs).translate(Key::F), Key::F);
}

TEST(KeyBindings, AHandEditedStoreCannotLeaveAnActionWithoutAKey) {
  test::TempDir dir;
  PreferenceStore prefs(dir.path() / "prefs.sqlite3");
  prefs.set_text(KeyBindings::key_pref(Key::R), "H");    // refill on the hints key
  prefs.set_text(KeyBindings::key_pref(Key::Tab), "P");  // a development key
  prefs.set_text(KeyBindings::key_pref(Key::W), "nonsense");
  KeyBindings b = KeyBindings::load(prefs);
  EXPECT_EQ(b.bound_key(Key::Tab), Key::Tab);
  EXPECT_EQ(b.bound_key(Key::W), Key::W);
  EXPECT_EQ(b.bound_key(Key::R), Key::R) << "refill, off its own key onto a taken one, goes back";
  EXPECT_EQ(b.bound_key(Key::H), Key::H);
}

TEST(Options, ReadsAreClampedToEachOptionsRange) {
  test::TempDir dir;
  PreferenceStore prefs(dir.path() / "prefs.sqlite3");
  EXPECT_EQ(options::get(prefs, options::FieldOfView), 60.0f);
  // Written by key, past options::set, as a hand-edited store would be.
  prefs.set_float(options::FieldOfView.key, 500.0f);
  EXPECT_EQ(options::get(prefs, options::FieldOfView), options::FieldOfView.max);
  prefs.set_int(options::InvertY.key, 7);
  EXPECT_EQ(options::get(prefs, options::InvertY), 1);
  // NaN passes through ordinary comparisons, so a plain clamp need not catch it; it has to read
  // back as a usable number.
  options::set(prefs, options::MouseSensitivity, std::nanf(""));
  EXPECT_EQ(options::get(prefs, options::MouseSensitivity), 1.0f);
}

}  // namespace
}  // namespace dd
