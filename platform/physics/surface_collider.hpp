#pragma once
// SurfaceCollider: the base of colliders that are triangle surfaces (MeshCollider, HeightfieldCollider).
// Queries see only the surface: a volume wholly inside closed ground or wholly in the air touches
// nothing, and rays hit front faces only (the side cross(b - a, c - a) points to). Bullet reaches the
// triangles through a concave shape of ours that asks the subclass for the triangles in a box, so a
// change of data rebuilds no tree. Surfaces follow their object's position and rotation, not its scale.
// Main thread only.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/physics/collider.hpp"

namespace dd {

// Visitor of triangles: (triangle number, corners in collider space); returning true stops the walk.
class TriangleVisitor {
 public:
  virtual bool visit(int index, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) = 0;

  // A visitor that only cares about triangles touching a ball says so here; a walk may then skip
  // the parts of its box that lie wholly outside the ball (a sphere query's box is half corners).
  glm::vec3 reach_centre{0.0f};
  float reach_radius = std::numeric_limits<float>::infinity();

 protected:
  ~TriangleVisitor() = default;
};

class SurfaceCollider : public Collider {
 public:
  bool raycast(glm::vec3 origin, glm::vec3 direction, float max_distance, RaycastHit& hit) const override;
  bool overlaps_sphere(glm::vec3 centre, float radius) const override;
  bool overlaps_box(glm::vec3 centre, glm::vec3 half_extents, glm::quat rotation) const override;

  // ---- in collider space (the object's position and rotation) ----
  // Every triangle whose box touches [lo, hi], each once, the cell around `first` first. Returns true
  // when the visitor stopped the walk.
  virtual bool for_each_triangle(glm::vec3 lo, glm::vec3 hi, glm::vec3 first, TriangleVisitor& v) const = 0;
  // Closest front-face hit with t in [0, max_t] along origin + t * direction.
  virtual bool raycast_local(glm::vec3 origin, glm::vec3 direction, float max_t, float& t, glm::vec3& normal,
                             int& triangle) const = 0;
  virtual Bounds local_bounds() const = 0;
  virtual bool empty() const = 0;

 protected:
  SurfaceCollider() : Collider(true) {}
  std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, glm::vec3& offset) override;
  bool scales() const override { return false; }
  // Dedup stamps for one walk: each triangle is visited once even when it lies in several cells.
  uint32_t next_stamp(size_t triangle_count) const;
  bool stamp(uint32_t triangle, uint32_t s) const {
    if (stamps_[triangle] == s) return false;
    stamps_[triangle] = s;
    return true;
  }

 private:
  mutable std::vector<uint32_t> stamps_;
  mutable uint32_t stamp_ = 0;
};

}  // namespace dd
