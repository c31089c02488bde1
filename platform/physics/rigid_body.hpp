#pragma once
// RigidBody: makes the collider on its object a Bullet body. Simulated bodies fall and collide and write
// their pose back to the transform after each physics step; kinematic ones follow their transform and
// push simulated ones. Switching between the two at run time takes the body out of the world, changes
// flags and mass properties, clears velocities and adds it back with the same filter. Main thread only.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/core/component.hpp"

class btRigidBody;
class btMotionState;

namespace dd {

class Collider;
class PhysicsWorld;

class RigidBody : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  float mass() const { return mass_; }
  void set_mass(float m);
  bool is_kinematic() const { return kinematic_; }
  void set_is_kinematic(bool k);
  bool use_gravity() const { return use_gravity_; }
  void set_use_gravity(bool g);
  float drag() const { return drag_; }  // linear damping
  void set_drag(float d);
  float angular_drag() const { return angular_drag_; }
  void set_angular_drag(float d);

  glm::vec3 velocity() const;
  void set_velocity(glm::vec3 v);
  glm::vec3 angular_velocity() const;
  void set_angular_velocity(glm::vec3 w);
  void add_force(glm::vec3 force);      // newtons, applied over the next step
  void add_impulse(glm::vec3 impulse);  // changes velocity at once
  bool is_sleeping() const;
  void sleep();
  void wake_up();

  Collider* collider() const { return collider_; }
  // ---- for Collider and PhysicsWorld ----
  btRigidBody* body() const { return body_.get(); }
  void bind(Collider* c);  // builds the body over the collider's shape and adds it to the world
  void unbind();
  void write_back();  // pose of a simulated body into the transform
  void follow();      // the transform moved: a kinematic body follows, a simulated one is teleported

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  class MotionState;
  void apply_type();  // remove, set flags and mass, clear velocities, add back with the same filter
  void add_configured();
  void object_pose(glm::vec3& pos, glm::quat& rot) const;
  bool simulated() const;
  void ensure_body();
  PhysicsWorld* world() const;

  float mass_ = 1.0f;
  bool kinematic_ = false;
  bool use_gravity_ = true;
  float drag_ = 0.0f, angular_drag_ = 0.05f;
  Collider* collider_ = nullptr;
  std::unique_ptr<MotionState> motion_;
  std::unique_ptr<btRigidBody> body_;
  glm::vec3 written_pos_{0.0f};
  glm::quat written_rot_{1.0f, 0.0f, 0.0f, 0.0f};
  bool warned_concave_ = false;
};

}  // namespace dd
