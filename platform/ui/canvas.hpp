#pragma once
// Canvas: the root of a screen-space UI tree. Its reference resolution (1280x720 by default) is the
// unit space every UiRect below it is laid out in; the canvas scales that space to the screen, matching
// width, height or a blend of both. Component of the UI root object; main thread only.
#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/ui/ui_rect.hpp"

namespace dd {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas final : public Component {
 public:
  glm::vec2 reference_resolution{1280.0f, 720.0f};
  CanvasScaleMode scale_mode = CanvasScaleMode::ScaleWithScreenSize;
  // 0 matches the width, 1 the height; values between blend them logarithmically.
  float match_width_or_height = 0.5f;
  int sort_order = 0;  // canvases draw in increasing order
  // On a screen laid out for fingers the canvas never shrinks below this many points per unit, so a
  // 60-unit button stays at least 45 points, a fingertip, on the smallest phone.
  float touch_points_per_unit = 0.75f;

  // Screen pixels per canvas unit.
  float scale_factor() const;
  // The canvas in its own units (origin top-left).
  Rect rect() const;
  glm::vec2 screen_size() const;
};

}  // namespace dd
