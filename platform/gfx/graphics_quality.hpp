#pragma once
// GraphicsQuality: how much of the costly drawing the window does (shadow map size and softness,
// clouds, props, draw distance). Stored in the preference store under kGraphicsQualityKey, an int
// 0 (low), 1 (medium) or 2 (high, the default); anything else reads as the default. Header only;
// main thread (the preference store's rule).
#include <cstdint>

#include "platform/core/engine.hpp"
#include "platform/prefs/preference_store.hpp"

namespace dd {

enum class GraphicsQuality : int32_t { Low = 0, Medium = 1, High = 2 };

inline constexpr const char* kGraphicsQualityKey = "GraphicsQuality";
inline constexpr GraphicsQuality kDefaultGraphicsQuality = GraphicsQuality::High;

inline GraphicsQuality graphics_quality_from(int32_t stored) {
  return stored >= 0 && stored <= 2 ? static_cast<GraphicsQuality>(stored) : kDefaultGraphicsQuality;
}

inline GraphicsQuality graphics_quality(Engine& engine) {
  return graphics_quality_from(PreferenceStore::of(engine).get_int(
      kGraphicsQualityKey, static_cast<int32_t>(kDefaultGraphicsQuality)));
}

inline void set_graphics_quality(Engine& engine, GraphicsQuality q) {
  PreferenceStore::of(engine).set_int(kGraphicsQualityKey, static_cast<int32_t>(q));
}

}  // namespace dd
