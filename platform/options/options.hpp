#pragma once
// The player's options: preferences of our own, named "Options…" so they clash with no key of the
// game's progress, that the settings panels write and the window applies (look sensitivity and
// direction, field of view, fullscreen and the window's size; graphics quality has its own header,
// platform/gfx/graphics_quality.hpp, and key bindings platform/input/key_bindings.hpp).
// Every read is clamped to the option's range, so a tampered value can only mean its nearest sane one.
// Header only; main thread (through the engine's PreferenceStore).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/prefs/preference_store.hpp"

namespace dd::options {

template <class T>
struct Option {
  std::string_view key;
  T def, min, max;
};

// clang-format off
inline constexpr Option<float>   MouseSensitivity{"OptionsMouseSensitivity", 1.0f, 0.2f, 4.0f};  // × the base look rate
inline constexpr Option<int32_t> InvertY{"OptionsInvertY", 0, 0, 1};
inline constexpr Option<float>   FieldOfView{"OptionsFieldOfView", 60.0f, 50.0f, 100.0f};  // vertical degrees
inline constexpr Option<int32_t> Fullscreen{"OptionsFullscreen", 0, 0, 1};  // desktop fullscreen
inline constexpr Option<int32_t> WindowWidth{"OptionsWindowWidth", 1280, 640, 7680};
inline constexpr Option<int32_t> WindowHeight{"OptionsWindowHeight", 720, 360, 4320};
// clang-format on

inline float get(const PreferenceStore& s, const Option<float>& o) {
  float v = s.get_float(o.key, o.def);
  return std::isfinite(v) ? std::clamp(v, o.min, o.max) : o.def;
}
inline int32_t get(const PreferenceStore& s, const Option<int32_t>& o) {
  return std::clamp(s.get_int(o.key, o.def), o.min, o.max);
}
inline void set(PreferenceStore& s, const Option<float>& o, float v) {
  s.set_float(o.key, std::isfinite(v) ? std::clamp(v, o.min, o.max) : o.def);
}
inline void set(PreferenceStore& s, const Option<int32_t>& o, int32_t v) {
  s.set_int(o.key, std::clamp(v, o.min, o.max));
}

}  // namespace dd::options
