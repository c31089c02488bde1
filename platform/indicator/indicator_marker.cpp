/*
 * Works out where a target's marker goes on the screen. The camera projects the target; a point in
 * front of it and inside the margins is used as it is, while any other is moved along its line
 * from the screen centre onto the margin box. Both cases also give the angle from the centre and
 * the straight-line distance to the camera.
 */
#include "platform/indicator/indicator_marker.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/camera.hpp"

namespace dd {

glm::vec3 IndicatorMarker::target_position() const {
  return transform().position() + offset;
}

float IndicatorMarker::distance_from(const glm::vec3& position) const {
  return glm::length(target_position() - position);
}

std::vector<IndicatorMarker*> IndicatorMarker::all_shown(Engine& engine) {
  auto all = engine.find_components<IndicatorMarker>();
  std::erase_if(all, [](IndicatorMarker* m) { return !m->shown(); });
  return all;
}

IndicatorPlacement place_indicator(const Camera& camera, const glm::vec3& target, const glm::vec2& screen,
                                   float margin) {
  IndicatorPlacement out;
  out.distance = glm::length(target - camera.transform().position());
  glm::vec3 s = camera.world_to_screen(target, screen);
  glm::vec2 centre = screen * 0.5f;
  glm::vec2 p(s.x, s.y);
  // A point no deeper than the near plane counts as off screen, even when its x and y fall inside
  // the margins.
  bool in_front = s.z > camera.near_plane;
  out.on_screen =
      in_front && p.x >= margin && p.x <= screen.x - margin && p.y >= margin && p.y <= screen.y - margin;
  if (out.on_screen) {
    out.position = p;
    out.angle = std::atan2(p.y - centre.y, p.x - centre.x);
    return out;
  }
  glm::vec2 d = p - centre;
  // Camera projections keep a point behind the camera on its own side, so `d` needs no mirroring.
  if (glm::dot(d, d) < 1e-6f) d = {0.0f, 1.0f};  // straight behind: point down
  // Scale the direction out to the margin box.
  glm::vec2 half = glm::max(centre - glm::vec2(margin), glm::vec2(1.0f));
  // The side reached first sets the scale: on an 800x600 screen with margin 40, half is (360,
  // 260), so d = (720, 130) gives k = 0.5 and position (760, 365).
  float k = std::min(half.x / std::max(std::fabs(d.x), 1e-6f), half.y / std::max(std::fabs(d.y), 1e-6f));
  out.position = centre + d * k;
  out.angle = std::atan2(d.y, d.x);
  return out;
}

}  // namespace dd
