#pragma once
// The placements that the generated models and props are composed with: a part's offset, turned by
// Euler angles in degrees (yaw, then pitch, then roll) and scaled.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

namespace scenes {

inline constexpr float kPi = std::numbers::pi_v<float>;

inline glm::mat4 at(glm::vec3 p) {
  return glm::translate(glm::mat4(1.0f), p);
}
inline glm::mat4 at(glm::vec3 p, glm::vec3 euler_degrees, glm::vec3 scale = glm::vec3(1.0f)) {
  glm::mat4 m = at(p);
  m = glm::rotate(m, glm::radians(euler_degrees.y), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(euler_degrees.x), glm::vec3(1, 0, 0));
  m = glm::rotate(m, glm::radians(euler_degrees.z), glm::vec3(0, 0, 1));
  return glm::scale(m, scale);
}

}  // namespace scenes
