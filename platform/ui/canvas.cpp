/*
 * Derives the canvas scale from the screen and reference sizes, and from it the canvas rectangle
 * in canvas units.
 */
#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/gfx/screen.hpp"

namespace dd {

float Canvas::scale_factor() const {
  if (scale_mode == CanvasScaleMode::ConstantPixelSize) return 1.0f;
  glm::vec2 screen = screen_size();
  if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1.0f;
  float m = std::clamp(match_width_or_height, 0.0f, 1.0f);
  float lw = std::log2(screen.x / reference_resolution.x);
  float lh = std::log2(screen.y / reference_resolution.y);
  // Blends the ratios as logarithms: width ratio 2 and height ratio 1 at match 0.5 give about
  // 1.41, not 1.5.
  const float fit = std::exp2(lw + (lh - lw) * m);
  const Screen& s = Screen::of(engine());
  // On touch screens the fit cannot shrink units below touch_points_per_unit points.
  return s.touch ? std::max(fit, touch_points_per_unit * std::max(s.pixels_per_point, 0.01f)) : fit;
}

glm::vec2 Canvas::screen_size() const {
  return Screen::of(engine()).size();
}

Rect Canvas::rect() const {
  glm::vec2 s = screen_size() / scale_factor();
  return {0, 0, s.x, s.y};
}

}  // namespace dd
