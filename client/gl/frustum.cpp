/*
 * Builds six planes by adding and subtracting matrix rows, then tests boxes and spheres against
 * them one at a time. The planes face inwards and stay unnormalised, so each test scales its
 * radius to match. A shape that no single plane rejects counts as visible, even if it misses the
 * view near a corner.
 */
#include "client/gl/frustum.hpp"

#include <cmath>

namespace dd::client {

Frustum::Frustum(const glm::mat4& m) {
  glm::vec4 row[4];
  for (int r = 0; r < 4; ++r) row[r] = glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
  planes_[0] = row[3] + row[0];
  planes_[1] = row[3] - row[0];
  planes_[2] = row[3] + row[1];
  planes_[3] = row[3] - row[1];
  planes_[4] = row[3] + row[2];
  planes_[5] = row[3] - row[2];
}

bool Frustum::intersects(const glm::vec3& lo, const glm::vec3& hi, const glm::mat4& model) const {
  // The world box around the transformed local box: centre and half extents through |rotation|.
  glm::vec3 c = glm::vec3(model * glm::vec4((lo + hi) * 0.5f, 1.0f));
  glm::vec3 e = (hi - lo) * 0.5f;
  glm::vec3 we(0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) we[i] += std::fabs(model[j][i]) * e[j];
  for (const glm::vec4& p : planes_) {
    glm::vec3 n(p);
    // The box's reach along n; being scaled by n's length, like the signed distance, it needs no
    // normalising.
    float r = std::fabs(n.x) * we.x + std::fabs(n.y) * we.y + std::fabs(n.z) * we.z;
    if (glm::dot(n, c) + p.w < -r) return false;
  }
  return true;
}

bool Frustum::intersects_sphere(const glm::vec3& centre, float radius) const {
  for (const glm::vec4& p : planes_) {
    glm::vec3 n(p);
    if (glm::dot(n, centre) + p.w < -radius * glm::length(n)) return false;
  }
  return true;
}

}  // namespace dd::client
