#ifdef DD_HAVE_CLIENT
#include "client/input_map.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dd::client {
namespace {

TEST(InputMap, KeysMapToTheEngineKeysTheHudBinds) {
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
  std::vector<Uint8> state(SDL_NUM_SCANCODES, 0);
  EXPECT_EQ(move_from_keys(move_keys_from_state(state.data())), glm::vec2(0.0f));
  state[SDL_SCANCODE_W] = 1;
  EXPECT_EQ(move_from_keys(move_keys_from_state(state.data())), glm::vec2(0, 1));
  state[SDL_SCANCODE_D] = 1;
  glm::vec2 diag = move_from_keys(move_keys_from_state(state.data()));
  EXPECT_NEAR(glm::length(diag), 1.0f, 1e-5f) << "a diagonal is no faster";
  EXPECT_GT(diag.x, 0.0f);
  state[SDL_SCANCODE_S] = 1;  // forward and back cancel
  EXPECT_EQ(move_from_keys(move_keys_from_state(state.data())), glm::vec2(1, 0));
  state.assign(state.size(), 0);
  state[SDL_SCANCODE_LEFT] = 1;
  EXPECT_EQ(move_from_keys(move_keys_from_state(state.data())), glm::vec2(-1, 0));
  EXPECT_EQ(move_from_keys(move_keys_from_state(nullptr)), glm::vec2(0.0f));
}

TEST(InputMap, SticksHaveADeadZoneAndPushUpMeansForward) {
  EXPECT_EQ(stick_axis(3000, -3000), glm::vec2(0.0f));
  glm::vec2 up = stick_axis(0, -32768);
  EXPECT_NEAR(up.y, 1.0f, 1e-4f);
  EXPECT_NEAR(up.x, 0.0f, 1e-6f);
  glm::vec2 half = stick_axis(16384, 0);
  EXPECT_GT(half.x, 0.0f);
  EXPECT_LT(half.x, 0.5f) << "rescaled from the dead zone's edge";
  EXPECT_EQ(combine_move({1, 1}, {1, -0.5f}), glm::vec2(1.0f, 0.5f));
}

TEST(InputMap, LookFollowsTheMouseAndTheRightStick) {
  EXPECT_EQ(look_from_mouse(10, -20, 0.5f), glm::vec2(5.0f, -10.0f)) << "mouse up looks up (negative pitch)";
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
  EXPECT_TRUE(cursor_shown(false, CursorLock::Locked, true));
  // A left click grabs only while the view is locked and the UI did not take it.
  EXPECT_EQ(mouse_button_action(SDL_BUTTON_LEFT, true, false), "Interact");
  EXPECT_FALSE(mouse_button_action(SDL_BUTTON_LEFT, true, true));
  EXPECT_FALSE(mouse_button_action(SDL_BUTTON_LEFT, false, false));
  EXPECT_FALSE(mouse_button_action(SDL_BUTTON_RIGHT, true, false));
}

}  // namespace
}  // namespace dd::client
#endif
