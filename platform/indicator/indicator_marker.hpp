#pragma once
// IndicatorMarker: marks its object as a target the player should find. While the component is enabled
// (and its object active) the window shows an icon over the target when it is on screen, and an arrow
// at the screen edge pointing towards it when it is not. place_indicator() works out where. Component
// on the target object; main thread only.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/component.hpp"

namespace dd {

class Camera;
class Engine;

class IndicatorMarker : public Component {
 public:
  glm::vec4 color{1.0f, 0.85f, 0.2f, 1.0f};
  std::string icon = "Arrow";
  bool show_distance = true;  // the window writes the distance in metres beside the arrow
  glm::vec3 offset{0.0f};     // from the object's position to the point marked

  bool shown() const { return is_active_and_enabled(); }
  glm::vec3 target_position() const;
  float distance_from(const glm::vec3& position) const;

  // Every marker being shown, in scene order.
  static std::vector<IndicatorMarker*> all_shown(Engine& engine);
};

struct IndicatorPlacement {
  bool on_screen = false;
  glm::vec2 position{0.0f};  // screen pixels (origin top-left): the target, or the clamped edge point
  float angle = 0.0f;        // radians, direction from the screen centre to the target, 0 = right, y down
  float distance = 0.0f;     // metres from the camera
};

// Where a marker for `target` goes on a screen of `screen` pixels, keeping `margin` pixels from the
// edges. A target behind the camera is pointed at from the edge on its side.
IndicatorPlacement place_indicator(const Camera& camera, const glm::vec3& target, const glm::vec2& screen,
                                   float margin = 40.0f);

}  // namespace dd
