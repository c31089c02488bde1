#pragma once
// HeightfieldCollider: the surface of a height terrain. Samples form a grid of samples_x by samples_z
// points spread over size.x by size.z from the object's origin (its min corner); a sample's height is
// heights[x + samples_x * z] (0 to 1) times size.y. Each grid cell is two triangles, numbered
// 2 * (x + (samples_x - 1) * z) and that plus one, split along the diagonal from (x, z + 1) to (x + 1, z).
// Main thread only.
#include <vector>

#include "platform/physics/surface_collider.hpp"

namespace dd {

class HeightfieldCollider : public SurfaceCollider {
 public:
  // Heights are clamped to [0, 1]; fewer than 2 samples on an axis leaves the collider empty.
  void set_heights(int samples_x, int samples_z, std::vector<float> heights, glm::vec3 size);
  int samples_x() const { return nx_; }
  int samples_z() const { return nz_; }
  glm::vec3 size() const { return size_; }
  // Height of the surface (object space) above the local point (x, z), bilinear over the triangles;
  // 0 outside.
  float height_at(float x, float z) const;

  bool for_each_triangle(glm::vec3 lo, glm::vec3 hi, glm::vec3 first, TriangleVisitor& v) const override;
  bool raycast_local(glm::vec3 origin, glm::vec3 direction, float max_t, float& t, glm::vec3& normal,
                     int& triangle) const override;
  Bounds local_bounds() const override;
  bool empty() const override { return nx_ < 2 || nz_ < 2; }

 protected:
  bool settings_changed() override;

 private:
  glm::vec3 vertex(int x, int z) const;
  void cell_triangles(int x, int z, glm::vec3 tri[2][3]) const;

  int nx_ = 0, nz_ = 0;
  std::vector<float> heights_;
  glm::vec3 size_{0.0f};
  float step_x_ = 0.0f, step_z_ = 0.0f;
  float min_h_ = 0.0f, max_h_ = 0.0f;
  bool changed_ = true;
};

}  // namespace dd
