#pragma once
// Collider: the common base of every shape that takes part in physics (a Component). It follows its
// object's transform, joins the engine's PhysicsWorld while it is enabled on an active object, and
// belongs to the RigidBody on the same object when there is one (otherwise it is static). Box, sphere
// and capsule colliders live here too. Main thread only.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/core/component.hpp"
#include "platform/physics/physics_world.hpp"

class btCollisionShape;
class btCollisionObject;

namespace dd {

class RigidBody;

class Collider : public Component {
 public:
  ~Collider() override;

  bool is_trigger = false;  // touched by queries, pushes nothing

  // World-space box around the collider as it is now.
  Bounds bounds() const;
  RigidBody* attached_rigidbody() const { return body_; }
  bool in_world() const { return world_ != nullptr; }

  // Narrow phase in world space; the world calls these after sync() for colliders that pass the mask.
  // `direction` is a unit vector. Convex shapes use Bullet; surfaces override.
  virtual bool raycast(glm::vec3 origin, glm::vec3 direction, float max_distance, RaycastHit& hit) const;
  virtual bool overlaps_sphere(glm::vec3 centre, float radius) const;
  virtual bool overlaps_box(glm::vec3 centre, glm::vec3 half_extents, glm::quat rotation) const;

  // ---- for PhysicsWorld and RigidBody ----
  btCollisionShape* shape() const { return shape_.get(); }
  btCollisionObject* collision_object() const;
  // Where the shape sits in the world (the object's pose moved by the shape's offset).
  glm::vec3 shape_position() const { return shape_pos_; }
  glm::quat shape_rotation() const { return shape_rot_; }
  // Offset of the shape's origin from the object's origin, in the object's rotated frame.
  glm::vec3 shape_offset() const { return offset_; }
  uint64_t serial() const { return serial_; }
  // Builds what is missing and follows the object; `moved` is false when no transform changed.
  void sync(PhysicsWorld& world, bool moved);
  // Whether a transform on the way up from it moved, or its layer or trigger flag changed, since the
  // last sync.
  bool stale() const;
  void attach_body(RigidBody* body);  // nullptr detaches
  void remove_from_bullet();
  bool surface() const { return is_surface_; }
  // Extra Bullet flags of the collider's own (bodiless) object.
  virtual int static_flags() const { return 0; }

 protected:
  explicit Collider(bool is_surface = false);
  void on_enable() override;
  void on_disable() override;

  // A shape for the current settings and the object's scale; nullptr when there is nothing to collide.
  virtual std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, glm::vec3& offset) = 0;
  // True when settings changed since the shape was built (and remembers the new ones).
  virtual bool settings_changed() = 0;
  // Whether the shape depends on the object's scale.
  virtual bool scales() const { return true; }
  // Re-reads the object's pose and moves the Bullet object there (for colliders that move themselves).
  void refresh_pose();
  // Wakes the simulated bodies whose boxes touch `area`.
  void wake_bodies(const Bounds& area);

 private:
  friend class PhysicsWorld;
  void add_to_bullet();
  void read_pose();

  PhysicsWorld* world_ = nullptr;
  RigidBody* body_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> static_object_;
  bool in_bullet_ = false;
  bool is_surface_;
  bool built_ = false;
  int built_layer_ = -1;
  uint32_t built_mask_ = 0;
  bool built_trigger_ = false;
  glm::vec3 built_scale_{1.0f};
  glm::vec3 offset_{0.0f};
  glm::vec3 shape_pos_{0.0f};
  glm::quat shape_rot_{1.0f, 0.0f, 0.0f, 0.0f};
  uint64_t pose_at_ = 0;  // the transform change count when the pose was last read
  uint64_t serial_ = 0;
};

// A box of `size` around `center` (object space, scaled with the object).
class BoxCollider : public Collider {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};

 protected:
  std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, glm::vec3& offset) override;
  bool settings_changed() override;

 private:
  glm::vec3 built_center_{0.0f}, built_size_{-1.0f};
};

class SphereCollider : public Collider {
 public:
  glm::vec3 center{0.0f};
  float radius = 0.5f;

 protected:
  std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, glm::vec3& offset) override;
  bool settings_changed() override;

 private:
  glm::vec3 built_center_{0.0f};
  float built_radius_ = -1.0f;
};

// An upright capsule (along the object's y axis); `height` includes the two half-sphere caps.
class CapsuleCollider : public Collider {
 public:
  glm::vec3 center{0.0f};
  float radius = 0.5f;
  float height = 2.0f;

 protected:
  std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, glm::vec3& offset) override;
  bool settings_changed() override;

 private:
  glm::vec3 built_center_{0.0f};
  float built_radius_ = -1.0f, built_height_ = -1.0f;
};

}  // namespace dd
