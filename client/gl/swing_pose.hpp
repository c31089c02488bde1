#pragma once
// SwingPose: how an animated tool (the first-person shovel) is posed from its Animator: at rest in an
// idle state; during any other state a dig stroke over the clip's normalized time — drawn back, driven
// forward and down, then back to rest. A local transform applied on top of the object's own. Pure;
// any thread.
#include <glm/glm.hpp>
#include <string_view>

namespace dd::client {

// Rotation about the object's local x axis in degrees (positive tips the tool forward/down) and a
// small local offset, at `t` in 0..1 of a stroke.
struct SwingPose {
  float pitch_degrees = 0.0f;
  glm::vec3 offset{0.0f};
  glm::mat4 matrix() const;
};

SwingPose swing_pose(std::string_view state, float normalized_time);

}  // namespace dd::client
