/*
 * Collects key, button and axis input as it is fed in and turns it into one steady state per
 * frame. The feeding calls only touch the queues and the fed_ state; poll() then rebuilds what the
 * queries read, so answers do not change between two polls. Presses go through a queue as well as
 * the held sets, which keeps a tap shorter than a frame from being lost. Bound buttons are added
 * last, from the finished key sets.
 */
#include "platform/input/input.hpp"

#include <array>

#include "platform/core/engine.hpp"

namespace dd {
namespace {
struct KeyName {
  Key key;
  const char* name;
};
constexpr std::array<KeyName, 61> kKeyNames{{
    {Key::A, "A"},
    {Key::B, "B"},
    {Key::C, "C"},
    {Key::D, "D"},
    {Key::E, "E"},
    {Key::F, "F"},
    {Key::G, "G"},
    {Key::H, "H"},
    {Key::I, "I"},
    {Key::J, "J"},
    {Key::K, "K"},
    {Key::L, "L"},
    {Key::M, "M"},
    {Key::N, "N"},
    {Key::O, "O"},
    {Key::P, "P"},
    {Key::Q, "Q"},
    {Key::R, "R"},
    {Key::S, "S"},
    {Key::T, "T"},
    {Key::U, "U"},
    {Key::V, "V"},
    {Key::W, "W"},
    {Key::X, "X"},
    {Key::Y, "Y"},
    {Key::Z, "Z"},
    {Key::Num0, "0"},
    {Key::Num1, "1"},
    {Key::Num2, "2"},
    {Key::Num3, "3"},
    {Key::Num4, "4"},
    {Key::Num5, "5"},
    {Key::Num6, "6"},
    {Key::Num7, "7"},
    {Key::Num8, "8"},
    {Key::Num9, "9"},
    {Key::Escape, "Escape"},
    {Key::Tab, "Tab"},
    {Key::Space, "Space"},
    {Key::Enter, "Enter"},
    {Key::Backspace, "Backspace"},
    {Key::LeftShift, "LeftShift"},
    {Key::LeftCtrl, "LeftCtrl"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::F1, "F1"},
    {Key::F2, "F2"},
    {Key::F3, "F3"},
    {Key::F4, "F4"},
    {Key::F5, "F5"},
    {Key::F6, "F6"},
    {Key::F7, "F7"},
    {Key::F8, "F8"},
    {Key::F9, "F9"},
    {Key::F10, "F10"},
    {Key::F11, "F11"},
    {Key::F12, "F12"},
    {Key::Unknown, "Unknown"},
    {Key::Unknown, ""},
}};
}  // namespace

Key key_from_name(std::string_view name) {
  // Names match exactly, case included: "Tab" is found, "tab" gives Unknown.
  for (auto& k : kKeyNames)
    if (k.key != Key::Unknown && name == k.name) return k.key;
  return Key::Unknown;
}

std::string key_name(Key key) {
  for (auto& k : kKeyNames)
    if (k.key == key) return k.name;
  return "Unknown";
}

Input& Input::of(Engine& engine) {
  if (Input* in = engine.service<Input>()) return *in;
  Input& in = engine.emplace_service<Input>();
  // Hooked up only when the service is created, so poll() is not registered again by later calls.
  // The hook holds a plain pointer, so the Input must stay at this address for as long as the hook
  // can run.
  engine.add_phase_hook(FramePhase::InputPoll, [p = &in] { p->poll(); });
  return in;
}

void Input::press_button(std::string_view name) {
  queued_button_presses_.emplace_back(name);
}

void Input::set_button_held(std::string_view name, bool held) {
  if (held) {
    // insert() reports true only for a name not yet held, so repeating held = true while a button
    // stays down queues no second press.
    if (fed_buttons_held_.insert(std::string(name)).second) queued_button_presses_.emplace_back(name);
  } else {
    fed_buttons_held_.erase(std::string(name));
  }
}

void Input::press_key(Key k) {
  queued_key_presses_.push_back(k);
}

void Input::set_key_held(Key k, bool held) {
  if (held) {
    if (fed_keys_held_.insert(k).second) queued_key_presses_.push_back(k);
  } else {
    fed_keys_held_.erase(k);
  }
}

void Input::set_move_axis(glm::vec2 v) {
  fed_move_ = glm::clamp(v, glm::vec2(-1.0f), glm::vec2(1.0f));
}
void Input::add_look(glm::vec2 d) {
  fed_look_ += d;
}
void Input::bind_key(Key k, std::string button) {
  // Adds to the key's earlier bindings rather than replacing them; one key may press several
  // buttons.
  bindings_.emplace(k, std::move(button));
}

void Input::poll() {
  std::set<Key> previously_held = keys_held_;
  keys_down_.clear();
  keys_up_.clear();
  buttons_down_.clear();
  // Capture takes the first queued key and drops the rest of the queue. Taking that key out of the
  // fed held set as well keeps it from showing up as held below.
  if (capturing_ && !queued_key_presses_.empty()) {
    captured_ = queued_key_presses_.front();
    capturing_ = false;
    fed_keys_held_.erase(*captured_);
    queued_key_presses_.clear();
  }
  keys_held_ = fed_keys_held_;
  buttons_held_ = fed_buttons_held_;
  // A key pressed and released between two polls is already gone from the fed set; adding it here
  // makes it down and held for this frame, and the next poll reports it as up.
  for (Key k : queued_key_presses_) {
    keys_down_.insert(k);
    keys_held_.insert(k);
  }
  for (auto& b : queued_button_presses_) {
    buttons_down_.insert(b);
    buttons_held_.insert(b);
  }
  for (Key k : previously_held)
    if (!keys_held_.count(k)) keys_up_.insert(k);
  for (Key k : keys_down_) {
    auto [lo, hi] = bindings_.equal_range(k);
    for (auto it = lo; it != hi; ++it) buttons_down_.insert(it->second);
  }
  for (Key k : keys_held_) {
    auto [lo, hi] = bindings_.equal_range(k);
    for (auto it = lo; it != hi; ++it) buttons_held_.insert(it->second);
  }
  queued_key_presses_.clear();
  queued_button_presses_.clear();
  // The move axis keeps its last fed value, while look is a sum since the last poll and starts
  // again from zero.
  move_ = fed_move_;
  look_ = fed_look_;
  fed_look_ = glm::vec2(0.0f);
}

}  // namespace dd
