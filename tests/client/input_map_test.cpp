/*
 * Checks how SDL's keys, sticks, mouse, pad buttons and window events become the engine's keys,
 * move and look vectors and named actions. Most tests hand plain values to free functions and need
 * no window or device. The tests for options and rebinding write to a preference store, then read
 * the result back through look_settings or KeyBindings::load, and they read again after a later
 * write. The field of view test runs a whole engine, because apply_view_options acts on a camera
 * in a loaded scene.
 */
#ifdef DD_HAVE_CLIENT
#include "client/input_map.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "client/view_options.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/options/options.hpp"
#include "platform/prefs/preference_store.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::client {
namespace {

TEST(InputMap, KeysMapToTheEngineKeysTheHudBinds) {
  // Keypad Enter arrives as the plain Enter key, and a key without an engine counterpart, here
  // Caps Lock, must give Key::Unknown.
  const std::pair<SDL_Keycode, Key> cases[] = {
      {SDLK_e, Key::E},
      {SDLK_f, Key::F},
      {SDLK_r, Key::R},
      {SDLK_h, Key::H},
      {SDLK_TAB, Key::Tab},
      {SDLK_ESCAPE, Key::Escape},
      {SDLK_w, Key::W},
      {SDLK_1, Key::Num1},
      {SDLK_F5, Key::F5},
      {SDLK_SPACE, Key::Space},
      {SDLK_KP_ENTER, Key::Enter},
      {SDLK_CAPSLOCK, Key::Unknown},
  };
  for (auto [sdl, key] : cases) EXPECT_EQ(key_from_sdl(sdl), key) << SDL_GetKeyName(sdl);
}

TEST(InputMap, MovementKeysGiveAUnitAxis) {
  // One byte per scancode, the layout SDL_GetKeyboardState returns, so every SDL_SCANCODE_ index
  // below stays in range.
  std::vector<Uint8> state(SDL_NUM_SCANCODES, 0);
  EXPECT_EQ(move_from_keys(move_keys_from_state(state.data())), glm::vec2(0.0f));
  state[SDL_SCANCODE_W] = 1;
  EXPECT_EQ(move_from_keys(move_keys_from_state(state.data())), glm::vec2(0, 1));
  state[SDL_SCANCODE_D] = 1;
  // W and D together make (1, 1), of length 1.41, which has to be scaled back to about (0.71,
  // 0.71).
  glm::vec2 diag = move_from_keys(move_keys_from_state(state.data()));
  EXPECT_NEAR(glm::length(diag), 1.0f, 1e-5f) << "a diagonal is no faster";
  EXPECT_GT(diag.x, 0.0f);
  state[SDL_SCANCODE_S] = 1;  // forward and back cancel
  // D is still held from the step above, so what remains once W and S cancel is a full step to the
  // right.
  EXPECT_EQ(move_from_keys(move_keys_from_state(state.data())), glm::vec2(1, 0));
  state.assign(state.size(), 0);
  state[SDL_SCANCODE_LEFT] = 1;
  EXPECT_EQ(move_from_keys(move_keys_from_state(state.data())), glm::vec2(-1, 0));
  // A null key state counts as no key held.
  EXPECT_EQ(move_from_keys(move_keys_from_state(nullptr)), glm::vec2(0.0f));
}

TEST(InputMap, SticksHaveADeadZoneAndPushUpMeansForward) {
  // 3000 of 32767 is about 0.09 of the way, inside the dead zone on both axes.
  EXPECT_EQ(stick_axis(3000, -3000), glm::vec2(0.0f));
  // SDL's stick axis grows downwards, so -32768 is fully up and must come out as +1.
  glm::vec2 up = stick_axis(0, -32768);
  EXPECT_NEAR(up.y, 1.0f, 1e-4f);
  EXPECT_NEAR(up.x, 0.0f, 1e-6f);
  // 16384 is just over half the raw range; measured from the dead zone's edge instead of from the
  // centre, it falls below 0.5.
  glm::vec2 half = stick_axis(16384, 0);
  EXPECT_GT(half.x, 0.0f);
  EXPECT_LT(half.x, 0.5f) << "rescaled from the dead zone's edge";
  // The sum is (2, 0.5) and each axis is clamped to 1 by itself, so the result may be longer than
  // a unit vector.
  EXPECT_EQ(combine_move({1, 1}, {1, -0.5f}), glm::vec2(1.0f, 0.5f));
}

TEST(InputMap, LookFollowsTheMouseAndTheRightStick) {
  EXPECT_EQ(look_from_mouse(10, -20, 0.5f), glm::vec2(5.0f, -10.0f)) << "mouse up looks up (negative pitch)";
  // Full deflection gives 0.5 * 100 = 50 degrees; y changes sign because stick up is positive
  // while looking up is negative pitch.
  glm::vec2 stick = look_from_stick({1.0f, 1.0f}, 0.5f, 100.0f);
  EXPECT_EQ(stick, glm::vec2(50.0f, -50.0f));
}

TEST(InputMap, GamepadButtonsPressTheHudKeysAndInteract) {
  EXPECT_EQ(pad_action(SDL_CONTROLLER_BUTTON_A).button, "Interact");
  EXPECT_EQ(pad_action(SDL_CONTROLLER_BUTTON_X).key, Key::F);
  EXPECT_EQ(pad_action(SDL_CONTROLLER_BUTTON_Y).key, Key::Tab);
  EXPECT_EQ(pad_action(SDL_CONTROLLER_BUTTON_START).key, Key::Escape);
  EXPECT_EQ(pad_action(SDL_CONTROLLER_BUTTON_BACK).key, Key::H);
  EXPECT_EQ(pad_action(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER).key, Key::R);
  // An action holds a button name or a key; empty() means the pad button has neither.
  EXPECT_TRUE(pad_action(SDL_CONTROLLER_BUTTON_DPAD_UP).empty());
}

TEST(InputMap, TheMouseFollowsTheCursorFlags) {
  EXPECT_TRUE(wants_relative_mouse(CursorLock::Locked));
  EXPECT_FALSE(wants_relative_mouse(CursorLock::None));
  EXPECT_FALSE(wants_relative_mouse(CursorLock::Confined));
  EXPECT_FALSE(cursor_shown(true, CursorLock::Locked));
  EXPECT_TRUE(cursor_shown(true, CursorLock::None));
  EXPECT_FALSE(cursor_shown(false, CursorLock::None));
  // An ad or the consent form over locked play frees and shows the pointer for its buttons.
  EXPECT_FALSE(wants_relative_mouse(CursorLock::Locked, true));
  // The overlay flag outranks both the hidden cursor and the lock.
  EXPECT_TRUE(cursor_shown(false, CursorLock::Locked, true));
  // A left click grabs only while the view is locked and the UI did not take it.
  EXPECT_EQ(mouse_button_action(SDL_BUTTON_LEFT, true, false), "Interact");
  EXPECT_FALSE(mouse_button_action(SDL_BUTTON_LEFT, true, true));
  EXPECT_FALSE(mouse_button_action(SDL_BUTTON_LEFT, false, false));
  EXPECT_FALSE(mouse_button_action(SDL_BUTTON_RIGHT, true, false));
}

TEST(InputMap, OnlyMinimisingOrHidingTheWindowSendsTheGameToTheBackground) {
  // The optional has three outcomes: false for background, true for foreground, and nullopt for
  // events that must leave the state as it was, such as losing focus.
  const std::pair<Uint8, std::optional<bool>> cases[] = {
      {SDL_WINDOWEVENT_MINIMIZED, false},
      {SDL_WINDOWEVENT_HIDDEN, false},
      {SDL_WINDOWEVENT_RESTORED, true},
      {SDL_WINDOWEVENT_SHOWN, true},
      {SDL_WINDOWEVENT_FOCUS_LOST, std::nullopt},
      {SDL_WINDOWEVENT_FOCUS_GAINED, std::nullopt},
      {SDL_WINDOWEVENT_SIZE_CHANGED, std::nullopt},
  };
  for (auto [event, want] : cases) EXPECT_EQ(foreground_change(event), want) << int(event);
}

TEST(InputMap, TheLookFollowsTheSensitivityAndInvertOptions) {
  test::TempDir dir;
  PreferenceStore prefs(dir.path() / "prefs.sqlite3");
  // Taken before any option is set, so the later check compares against the default sensitivity:
  // (1.5, 0.6) at 0.15 degrees a pixel becomes (3, -1.2).
  const glm::vec2 base = look_from_mouse(10, 4, look_settings(prefs).degrees_per_pixel);
  options::set(prefs, options::MouseSensitivity, 2.0f);
  options::set(prefs, options::InvertY, 1);
  LookSettings l = look_settings(prefs);
  EXPECT_EQ(l.apply(look_from_mouse(10, 4, l.degrees_per_pixel)), glm::vec2(2 * base.x, -2 * base.y));
  EXPECT_FLOAT_EQ(l.stick_degrees_per_second, 300.0f);
  // Written by its raw key instead of through options::set, so look_settings has to limit the
  // value to the option's maximum when it reads it.
  prefs.set_float(options::MouseSensitivity.key, 1e9f);  // a tampered store
  EXPECT_FLOAT_EQ(look_settings(prefs).degrees_per_pixel, 0.15f * options::MouseSensitivity.max);
}

TEST(InputMap, TheFieldOfViewOptionSetsTheMainCamera) {
  test::TestEngine t;
  Camera* cam = nullptr;
  t.load("View", [&](Scene& s) {
    SceneObject* o = s.create("Eyes");
    o->tag = "MainCamera";
    cam = o->add_component<Camera>();
  });
  t->run_frame();
  options::set(PreferenceStore::of(*t), options::FieldOfView, 85.0f);
  apply_view_options(*t);
  ASSERT_TRUE(cam);
  EXPECT_FLOAT_EQ(cam->field_of_view, 85.0f);
  // Kept as a copy, since the next apply changes the camera's field of view.
  const glm::mat4 wide = cam->projection_matrix(16.0f / 9.0f);
  options::set(PreferenceStore::of(*t), options::FieldOfView, 55.0f);
  apply_view_options(*t);
  // Element [1][1] of a perspective matrix is 1 / tan(fov / 2): about 1.09 at 85 degrees and 1.92
  // at 55.
  EXPECT_GT(cam->projection_matrix(16.0f / 9.0f)[1][1], wide[1][1]) << "a narrower view magnifies";
}

TEST(InputMap, ReboundKeysAndButtonsDoTheirNewAction) {
  test::TempDir dir;
  PreferenceStore prefs(dir.path() / "prefs.sqlite3");
  ASSERT_TRUE(KeyBindings::rebind(prefs, Key::F, Key::G));  // dig mode on G
  ASSERT_TRUE(KeyBindings::rebind(prefs, Key::W, Key::Up));
  KeyBindings b = KeyBindings::load(prefs);
  // translate turns the pressed key into the default key of the action it is bound to, so code
  // that listens for F needs no change.
  EXPECT_EQ(b.translate(Key::G), Key::F);
  EXPECT_EQ(b.translate(Key::F), Key::Unknown) << "F no longer toggles dig mode";
  EXPECT_EQ(b.translate(Key::P), Key::P) << "the development keys pass through";
  const Uint8* none = nullptr;
  EXPECT_FALSE(move_keys_from_state(none, &b).forward);
  ASSERT_TRUE(KeyBindings::rebind_pad(prefs, Key::H, "a"));  // hints on A, grab takes H's "back"
  // Loaded again because b was read before the pad binding changed.
  b = KeyBindings::load(prefs);
  EXPECT_EQ(pad_action(SDL_CONTROLLER_BUTTON_A, b).key, Key::H);
  EXPECT_EQ(pad_action(SDL_CONTROLLER_BUTTON_BACK, b).button, "Interact");
  EXPECT_EQ(pad_action(SDL_CONTROLLER_BUTTON_B, b).key, Key::Escape) << "unbound buttons keep their use";
}

}  // namespace
}  // namespace dd::client
#endif
