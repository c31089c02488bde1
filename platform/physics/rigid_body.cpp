/*
 * Ties a scene object to a Bullet body that is either simulated or kinematic. Enabling attaches a
 * collider; bind() builds the body around its shape, and add_configured() sets flags, mass, pose
 * and filter before adding it to the world. Changing the mass or the kinematic flag takes the body
 * out and configures it afresh. Poses travel both ways: follow() pushes the transform into Bullet
 * and write_back() brings a simulated pose out, while written_pos_ and written_rot_ let follow()
 * tell a move by game code from the body's own.
 */
#include "platform/physics/rigid_body.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/base/log.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"

namespace dd {

// Bullet reads a kinematic body's pose from here before every step (and derives its velocity from the
// change). Simulated poses are written back by PhysicsWorld after the step, not through here.
class RigidBody::MotionState : public btMotionState {
 public:
  explicit MotionState(RigidBody& rb) : rb_(rb) {}
  void getWorldTransform(btTransform& t) const override {
    glm::vec3 p;
    glm::quat q;
    rb_.object_pose(p, q);
    t = bt::pose(p, q);
  }
  void setWorldTransform(const btTransform&) override {}

 private:
  RigidBody& rb_;
};

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
  if (collider_) collider_->attach_body(nullptr);
}

void RigidBody::on_enable() {
  for (Collider* c : object().get_components<Collider>()) {
    // Takes the first enabled collider that has no body yet and no static flags; further colliders
    // on the object are not attached here.
    if (!c->is_active_and_enabled() || c->attached_rigidbody() || c->static_flags() != 0) continue;
    c->attach_body(this);
    break;
  }
}

void RigidBody::on_disable() {
  if (collider_) collider_->attach_body(nullptr);
}

// body_ can still be null afterwards, for instance on a disabled component, so callers test it
// again.
void RigidBody::ensure_body() {
  // Bodies are built by the world's next sync; one asked to move now needs it now.
  if (!body_ && is_active_and_enabled()) PhysicsWorld::of(engine()).sync();
}

PhysicsWorld* RigidBody::world() const {
  return collider_ ? &PhysicsWorld::of(engine()) : nullptr;
}

// Bullet places the body at the shape's offset, not at the object's origin. An object at (0, 5, 0)
// turned 90 degrees about y with offset (1, 0, 0) gives (0, 5, -1); write_back() undoes this.
void RigidBody::object_pose(glm::vec3& pos, glm::quat& rot) const {
  rot = transform().rotation();
  pos = transform().position() + rot * (collider_ ? collider_->shape_offset() : glm::vec3(0.0f));
}

// When any of these conditions fails, add_configured() enters the body as kinematic with zero
// mass.
bool RigidBody::simulated() const {
  return !kinematic_ && mass_ > 0.0f && collider_ && collider_->shape() && collider_->shape()->isConvex();
}

void RigidBody::bind(Collider* c) {
  collider_ = c;
  if (!motion_) motion_ = std::make_unique<MotionState>(*this);
  // Built with zero mass; add_configured() sets the real one. Bullet keeps the bare shape pointer,
  // so the shape must outlive the body.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, motion_.get(), c->shape());
  body_ = std::make_unique<btRigidBody>(info);
  body_->setUserPointer(c);
  // A small body falling fast would pass through a one-sided surface within a step (an item freed
  // high above a dug floor): it sweeps a ball that fits inside it whenever a step moves it further
  // than that ball's radius.
  btTransform identity;
  identity.setIdentity();
  btVector3 lo, hi;
  c->shape()->getAabb(identity, lo, hi);
  const btVector3 half = (hi - lo) * 0.5f;
  // Half extents of (0.1, 0.05, 0.2) give a ball of radius 0.045. The lower bound keeps the
  // threshold above zero, which would switch the sweep off in Bullet.
  const float inner = std::max(0.005f, std::min(half.x(), std::min(half.y(), half.z())) * 0.9f);
  body_->setCcdMotionThreshold(inner);
  body_->setCcdSweptSphereRadius(inner);
  add_configured();
}

// The body must leave the world before it is destroyed, and world() needs collider_, so that
// pointer is cleared last. motion_ stays for the next bind().
void RigidBody::unbind() {
  if (body_ && collider_) {
    if (PhysicsWorld* w = world()) w->bullet().removeRigidBody(body_.get());
  }
  body_.reset();
  collider_ = nullptr;
}

// Expects a body that is not in the world at the moment: either fresh from bind() or just removed
// by apply_type().
void RigidBody::add_configured() {
  PhysicsWorld* w = world();
  if (!w || !body_) return;
  w->touch_layer(collider_->object().layer);
  bool sim = simulated();
  if (!kinematic_ && !sim && !warned_concave_ && collider_->surface()) {
    warned_concave_ = true;
    Log::warning("physics: " + object().name +
                 " has a surface collider, which cannot be simulated; it stays kinematic");
  }
  // All three flags are cleared first, so nothing of the previous type or trigger setting remains.
  int flags = body_->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (!sim) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (collider_->is_trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  body_->setCollisionFlags(flags);
  btVector3 inertia(0, 0, 0);
  if (sim) collider_->shape()->calculateLocalInertia(mass_, inertia);
  body_->setMassProps(sim ? mass_ : 0.0f, inertia);
  body_->updateInertiaTensor();
  // Configuring starts from rest: set_mass() or set_is_kinematic() on a moving body drops its
  // velocity and pending forces.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->clearForces();
  body_->setDamping(drag_, angular_drag_);
  glm::vec3 p;
  glm::quat q;
  object_pose(p, q);
  body_->setWorldTransform(bt::pose(p, q));
  body_->setInterpolationWorldTransform(body_->getWorldTransform());
  // Recorded so that follow() does not take the starting pose for a teleport.
  written_pos_ = transform().position();
  written_rot_ = transform().rotation();
  int layer = object().layer;
  w->bullet().addRigidBody(body_.get(), static_cast<int>(layer_bit(layer)),
                           static_cast<int>(w->collision_mask(layer)));
  // Must follow addRigidBody(), which gives world gravity to a simulated body that lacks the
  // disabling flag.
  set_use_gravity(use_gravity_);
  if (sim) {
    body_->forceActivationState(ACTIVE_TAG);
    body_->setDeactivationTime(0.0f);
    body_->activate(true);
  } else {
    // Keeps Bullet from putting a kinematic body to sleep.
    body_->forceActivationState(DISABLE_DEACTIVATION);
  }
}

// Without a body there is nothing to redo; the stored settings are applied when bind() runs.
void RigidBody::apply_type() {
  PhysicsWorld* w = world();
  if (!w || !body_) return;
  w->bullet().removeRigidBody(body_.get());
  add_configured();
}

void RigidBody::set_mass(float m) {
  // An unchanged value returns early, which also spares the body the loss of its velocity.
  if (m == mass_) return;
  mass_ = m;
  apply_type();
}

void RigidBody::set_is_kinematic(bool k) {
  if (k == kinematic_) return;
  kinematic_ = k;
  apply_type();
}

// The wish is stored even when it has no effect yet: a kinematic body gets zero gravity, and
// add_configured() calls this again once it becomes simulated. The Bullet flag keeps the world's
// setGravity() from overriding a body that has gravity off.
void RigidBody::set_use_gravity(bool g) {
  use_gravity_ = g;
  if (!body_) return;
  PhysicsWorld* w = world();
  int f = body_->getFlags();
  if (g && simulated()) {
    body_->setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(bt::vec(w ? w->gravity() : glm::vec3(0.0f, -9.81f, 0.0f)));
  } else {
    body_->setFlags(f | BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(btVector3(0, 0, 0));
  }
  if (simulated()) body_->activate(true);
}

void RigidBody::set_drag(float d) {
  drag_ = d;
  if (body_) body_->setDamping(drag_, angular_drag_);
}

void RigidBody::set_angular_drag(float d) {
  angular_drag_ = d;
  if (body_) body_->setDamping(drag_, angular_drag_);
}

glm::vec3 RigidBody::velocity() const {
  return body_ ? bt::vec(body_->getLinearVelocity()) : glm::vec3(0.0f);
}

void RigidBody::set_velocity(glm::vec3 v) {
  // The body has to exist first, because building it resets the velocity to zero.
  ensure_body();
  if (!body_ || !simulated()) return;
  body_->setLinearVelocity(bt::vec(v));
  // Setting a velocity does not wake a sleeping body in Bullet, so it is done explicitly.
  body_->activate(true);
}

glm::vec3 RigidBody::angular_velocity() const {
  return body_ ? bt::vec(body_->getAngularVelocity()) : glm::vec3(0.0f);
}

void RigidBody::set_angular_velocity(glm::vec3 v) {
  ensure_body();
  if (!body_ || !simulated()) return;
  body_->setAngularVelocity(bt::vec(v));
  body_->activate(true);
}

// Bullet clears forces after the step, so a lasting push needs a call before each one. A force of
// 10 on mass 2 adds 0.1 to the velocity over a step of 0.02 s.
void RigidBody::add_force(glm::vec3 f) {
  ensure_body();
  if (!body_ || !simulated()) return;
  body_->applyCentralForce(bt::vec(f));
  body_->activate(true);
}

// Changes the velocity at once, whatever the step length: an impulse of 10 on mass 2 adds 5.
void RigidBody::add_impulse(glm::vec3 j) {
  ensure_body();
  if (!body_ || !simulated()) return;
  body_->applyCentralImpulse(bt::vec(j));
  body_->activate(true);
}

bool RigidBody::is_sleeping() const {
  return body_ && body_->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::sleep() {
  if (body_ && simulated()) {
    // Velocities are zeroed so that the body does not resume its old motion when woken.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
  }
}

void RigidBody::wake_up() {
  if (body_ && simulated()) body_->activate(true);
}

void RigidBody::write_back() {
  if (!body_ || !simulated() || !body_->isActive()) return;
  const btTransform& t = body_->getWorldTransform();
  glm::quat rot = bt::quat(t.getRotation());
  glm::vec3 pos = bt::vec(t.getOrigin()) - rot * collider_->shape_offset();
  transform().set_position(pos);
  transform().set_rotation(rot);
  // follow() compares exactly, so what the transform returns is stored, including any rounding,
  // rather than pos and rot.
  written_pos_ = transform().position();
  written_rot_ = transform().rotation();
  if (PhysicsWorld* w = world()) w->touch_layer(collider_->object().layer);
}

void RigidBody::follow() {
  if (!body_) return;
  PhysicsWorld* w = world();
  glm::vec3 pos = transform().position();
  glm::quat rot = transform().rotation();
  if (simulated()) {
    // An unmoved body keeps Bullet's own pose and is not woken, so it can fall asleep.
    if (pos == written_pos_ && rot == written_rot_) return;
    // Moved by game code: a teleport.
    written_pos_ = pos;
    written_rot_ = rot;
  }
  glm::vec3 p;
  glm::quat q;
  object_pose(p, q);
  body_->setWorldTransform(bt::pose(p, q));
  if (simulated()) {
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    body_->activate(true);
  }
  // Refreshes the broadphase box at once, so that queries before the next step find the body at
  // its new place.
  if (w) w->bullet().updateSingleAabb(body_.get());
}

}  // namespace dd
