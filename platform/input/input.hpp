#pragma once
// Input: named buttons ("Interact"), keys, movement and look axes, and the cursor's visible flag and
// lock mode. Fed by the window, the scenario runner and the bot; what they feed between two frames
// becomes "pressed this frame" at the next frame's input step. One per engine (Input::of); main thread.
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dd {

class Engine;

enum class Key {
  Unknown,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Escape,
  Tab,
  Space,
  Enter,
  Backspace,
  LeftShift,
  LeftCtrl,
  Up,
  Down,
  Left,
  Right,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};
// "E", "Tab", "Escape", "Space", "F1", "1", ...; Key::Unknown for anything else.
Key key_from_name(std::string_view name);
std::string key_name(Key k);

enum class CursorLock { None, Locked, Confined };

class Input {
 public:
  // The engine's input (created, with its poll step, on first use).
  static Input& of(Engine& engine);

  // ---- queries (game code) ----
  bool button_down(std::string_view name) const { return buttons_down_.count(std::string(name)) > 0; }
  bool button_held(std::string_view name) const { return buttons_held_.count(std::string(name)) > 0; }
  bool key_down(Key k) const { return keys_down_.count(k) > 0; }
  bool key_held(Key k) const { return keys_held_.count(k) > 0; }
  bool key_up(Key k) const { return keys_up_.count(k) > 0; }
  glm::vec2 move_axis() const { return move_; }   // x: right, y: forward; each in [-1, 1]
  glm::vec2 look_delta() const { return look_; }  // degrees this frame: x yaw, y pitch

  bool cursor_visible = true;
  CursorLock cursor_lock = CursorLock::None;

  // ---- feeding (window, scenario, bot): seen at the next input step ----
  void press_button(std::string_view name);  // down for one frame
  void set_button_held(std::string_view name, bool held);
  void press_key(Key k);  // down (and held) for one frame
  void set_key_held(Key k, bool held);

  // Key capture, for rebinding a control: from the next input step on, the first key that goes down
  // is kept for take_captured_key() and presses nothing. The window feeds physical keys meanwhile.
  void begin_key_capture() {
    capturing_ = true;
    captured_.reset();
  }
  void cancel_key_capture() { capturing_ = false; }
  bool capturing_key() const { return capturing_; }
  std::optional<Key> take_captured_key() { return std::exchange(captured_, std::nullopt); }
  void set_move_axis(glm::vec2 v);
  void add_look(glm::vec2 degrees);
  // A key that also presses a named button ("E" -> "Interact").
  void bind_key(Key k, std::string button);

  // Frame step 1.
  void poll();

 private:
  bool capturing_ = false;
  std::optional<Key> captured_;
  std::set<std::string> buttons_down_, buttons_held_;
  std::set<Key> keys_down_, keys_held_, keys_up_;
  glm::vec2 move_{0.0f}, look_{0.0f};

  std::vector<std::string> queued_button_presses_;
  std::set<std::string> fed_buttons_held_;
  std::vector<Key> queued_key_presses_;
  std::set<Key> fed_keys_held_;
  glm::vec2 fed_move_{0.0f}, fed_look_{0.0f};
  std::multimap<Key, std::string> bindings_;
};

}  // namespace dd
