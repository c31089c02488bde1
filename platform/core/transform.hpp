#pragma once
// Transform: position, rotation and scale of a scene object, local to its parent, with world
// conversions. Owned by its SceneObject; main thread only. Forward is +Z, up +Y, right +X;
// Euler angles are degrees (x pitch, y yaw, z roll) applied as yaw, then pitch, then roll.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace dd {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  // World space.
  glm::vec3 position() const;
  void set_position(const glm::vec3& p);
  glm::quat rotation() const;
  void set_rotation(const glm::quat& q);
  glm::vec3 euler_angles() const;
  void set_euler_angles(const glm::vec3& degrees);
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 lossy_scale() const;

  // Local space.
  const glm::vec3& local_position() const { return local_position_; }
  void set_local_position(const glm::vec3& p) {
    local_position_ = p;
    touch();
  }
  const glm::quat& local_rotation() const { return local_rotation_; }
  void set_local_rotation(const glm::quat& q) {
    local_rotation_ = glm::normalize(q);
    touch();
  }
  glm::vec3 local_euler_angles() const;
  void set_local_euler_angles(const glm::vec3& degrees);
  const glm::vec3& local_scale() const { return local_scale_; }
  void set_local_scale(const glm::vec3& s) {
    local_scale_ = s;
    touch();
  }

  glm::mat4 local_matrix() const;
  glm::mat4 local_to_world() const;
  glm::mat4 world_to_local() const { return glm::inverse(local_to_world()); }
  glm::vec3 transform_point(const glm::vec3& local) const;
  glm::vec3 transform_direction(const glm::vec3& local) const;  // rotation only
  glm::vec3 inverse_transform_point(const glm::vec3& world) const;
  glm::vec3 inverse_transform_direction(const glm::vec3& world) const;
  void look_at(const glm::vec3& world_target, const glm::vec3& up = glm::vec3(0, 1, 0));
  void translate(const glm::vec3& world_delta) { set_position(position() + world_delta); }

  SceneObject& object() const { return owner_; }

  // Grows with every change of any transform (and every re-parenting), so caches of world poses
  // (physics colliders) can tell cheaply whether anything may have moved since they were filled.
  static uint64_t change_count() { return change_count_; }
  // Notes a change of this transform (the count it was made at is its stamp).
  void touch() { changed_at_ = ++change_count_; }
  // The count at which this transform or one above it last changed: a cache filled at count N of
  // its world pose is still good while this is at most N.
  uint64_t pose_changed_at() const;

  static glm::quat quat_from_euler(const glm::vec3& degrees);
  static glm::vec3 euler_from_quat(const glm::quat& q);

 private:
  SceneObject& owner_;
  glm::vec3 local_position_{0.0f};
  glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale_{1.0f};
  uint64_t changed_at_ = 0;
  static inline uint64_t change_count_ = 0;
};

}  // namespace dd
