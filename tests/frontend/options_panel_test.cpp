/*
 * Checks the settings panel: rebinding a key, cycling the pad button, and storing the sensitivity,
 * inversion and quality choices. OptionsRun builds the panel with plain labels and a slider, then
 * runs a frame so that it starts and fills them in. The tests act through the panel's methods and
 * simulated key presses, then compare the labels with what the preference store holds. Giving two
 * runs the same directory shows what survives a restart.
 */
#include "frontend/options_panel.hpp"

#include <gtest/gtest.h>

#include "platform/gfx/graphics_quality.hpp"
#include "platform/input/key_bindings.hpp"
#include "platform/options/options.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using dd::Key;

// A settings panel with the options and one controls row, for dig mode.
struct OptionsRun {
  explicit OptionsRun(std::shared_ptr<dd::test::TempDir> dir = std::make_shared<dd::test::TempDir>())
      : t(dir) {
    // Loading happens in the constructor's body, after the null initialisers of the pointers below
    // have run, so what the lambda assigns to them is kept.
    t.load("Menu", [this](dd::Scene& s) {
      dd::SceneObject* o = s.create("Settings Panel");
      panel = o->add_component<OptionsPanel>();
      panel->sensitivity = o->create_child("Sensitivity")->add_component<dd::Slider>();
      panel->invertY = o->create_child("Invert")->add_component<dd::Label>();
      panel->quality = o->create_child("Quality")->add_component<dd::Label>();
      panel->controlsHint = o->create_child("Hint")->add_component<dd::Label>();
      dig_key = o->create_child("DigKey")->add_component<dd::Label>();
      dig_pad = o->create_child("DigPad")->add_component<dd::Label>();
      // Key::F names the row by its default key. Rebind(), CyclePad() and bound_key() go on using
      // F for it even after another key is bound.
      panel->rows = {{Key::F, dig_key, dig_pad}};
    });
    t->run_frame();  // its scene starts
  }
  dd::PreferenceStore& prefs() { return dd::PreferenceStore::of(*t); }
  void press(Key k) {
    dd::Input::of(*t).press_key(k);
    t->run_frame();
    t->run_frame();
  }
  dd::test::TestEngine t;
  OptionsPanel* panel = nullptr;
  dd::Label* dig_key = nullptr;
  dd::Label* dig_pad = nullptr;
};

TEST(OptionsPanel, ARebindTakesTheNextKeyRefusesTheDevelopmentKeysAndEscapeKeepsTheOldOne) {
  OptionsRun run;
  EXPECT_EQ(run.dig_key->text, "F");
  EXPECT_EQ(run.dig_pad->text, "X");
  struct Case {
    Key pressed;
    Key bound_after;
    bool hint;
  };
  // The order matters because the cases share one run: P is refused with a hint and Escape cancels
  // without one, so both still expect F. G comes last, as it replaces the binding.
  for (Case c : {Case{Key::P, Key::F, true}, Case{Key::Escape, Key::F, false}, Case{Key::G, Key::G, false}}) {
    run.panel->Rebind(Key::F);
    EXPECT_EQ(run.dig_key->text, OptionsPanel::kPressAKey);
    run.press(c.pressed);
    EXPECT_FALSE(run.panel->waiting_for_key());
    EXPECT_FALSE(dd::Input::of(*run.t).key_down(c.pressed)) << "the captured key pressed nothing";
    // Loads the bindings afresh from the store, so this checks what was saved and not just what
    // the panel shows.
    EXPECT_EQ(dd::KeyBindings::load(run.prefs()).bound_key(Key::F), c.bound_after) << dd::key_name(c.pressed);
    EXPECT_EQ(run.dig_key->text, dd::key_name(c.bound_after));
    EXPECT_EQ(run.panel->controlsHint->text.rfind("P and K", 0) == 0, c.hint) << dd::key_name(c.pressed);
  }
  run.panel->CyclePad(Key::F);
  EXPECT_EQ(run.dig_pad->text, "Y");
}

TEST(OptionsPanel, WhatThePlayerSetsIsStoredClampedAndShownAgainAfterARestart) {
  auto dir = std::make_shared<dd::test::TempDir>();
  {
    OptionsRun run(dir);
    EXPECT_EQ(run.panel->invertY->text, "OFF");
    EXPECT_EQ(run.panel->quality->text, "HIGH");
    run.panel->sensitivity->set_value(2.5f);
    run.panel->ToggleInvertY();
    run.panel->CycleQuality();  // high wraps round to low
    EXPECT_EQ(run.panel->quality->text, "LOW");
    // Commits the changes before this engine goes away, so that the next run can read them from
    // the shared directory.
    run.prefs().commit();
  }
  OptionsRun again(dir);
  EXPECT_FLOAT_EQ(again.panel->sensitivity->value(), 2.5f);
  EXPECT_EQ(dd::options::get(again.prefs(), dd::options::InvertY), 1);
  EXPECT_EQ(again.panel->invertY->text, "ON");
  // Asks the engine rather than the label, which shows that the stored quality is in effect again
  // after the restart.
  EXPECT_EQ(dd::graphics_quality(*again.t), dd::GraphicsQuality::Low);
}

}  // namespace
