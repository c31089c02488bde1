#pragma once
// Frustum: the six planes of a view-projection matrix, to skip objects whose world bounds lie wholly
// outside the view. Pure; any thread.
#include <glm/glm.hpp>

namespace dd::client {

class Frustum {
 public:
  explicit Frustum(const glm::mat4& view_projection);
  // False only when the box (local bounds under `model`) is certainly outside.
  bool intersects(const glm::vec3& local_min, const glm::vec3& local_max, const glm::mat4& model) const;
  // False only when the world sphere is certainly outside.
  bool intersects_sphere(const glm::vec3& centre, float radius) const;

 private:
  glm::vec4 planes_[6];
};

}  // namespace dd::client
