/*
 * Keeps one Bullet shape and one collision object in step with a component's settings, scale,
 * layer, trigger flag and transform. The centre is sync(): it rebuilds the shape when settings or
 * scale changed, registers the object again when layer, trigger flag or mask changed, and
 * otherwise only moves it. The built_ fields and pose_at_ record what Bullet was last given, so
 * each step is skipped when nothing differs. read_pose() has to run before add_to_bullet(), which
 * hands over the cached pose. The queries test against the Bullet object's own transform, not the
 * component's.
 */
#include "platform/physics/collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <algorithm>
#include <cmath>

#include "platform/core/layers.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/rigid_body.hpp"

namespace dd {
namespace {

// Signed distance between two convex shapes (negative when they overlap), margins included.
float convex_distance(const btConvexShape* a, const btTransform& ta, const btConvexShape* b,
                      const btTransform& tb) {
  // GJK measures the gap between separate shapes; once they overlap, the EPA solver supplies the
  // depth, which comes back as a negative distance.
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(a, b, &simplex, &epa);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA = ta;
  in.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  return out.m_hasResult ? out.m_distance : 0.0f;
}

// Slack for the overlap tests, so shapes that merely touch count as overlapping despite rounding:
// a gap of 0.00005 passes, 0.001 does not.
constexpr float kTouch = 1e-4f;

float max_abs(glm::vec3 v) {
  v = glm::abs(v);
  return std::max(v.x, std::max(v.y, v.z));
}

}  // namespace

Collider::Collider(bool is_surface) : is_surface_(is_surface) {}

Collider::~Collider() {
  if (world_) world_->remove_collider(this);
}

// Takes the object's body only if that body is active and has no collider yet; a second collider
// on the same object therefore stays static.
void Collider::on_enable() {
  auto& w = PhysicsWorld::of(engine());
  if (!body_)
    if (auto* rb = object().get_component<RigidBody>(); rb && rb->is_active_and_enabled() && !rb->collider())
      body_ = rb;
  w.add_collider(this);
}

// body_ is cleared last because remove_from_bullet() uses it to choose between unbinding the body
// and removing the static object.
void Collider::on_disable() {
  if (world_) world_->remove_collider(this);
  body_ = nullptr;
}

btCollisionObject* Collider::collision_object() const {
  if (body_ && body_->body()) return body_->body();
  return static_object_.get();
}

Bounds Collider::bounds() const {
  if (!shape_) return {shape_pos_, shape_pos_};
  btVector3 lo, hi;
  btCollisionObject* o = collision_object();
  shape_->getAabb(o ? o->getWorldTransform() : bt::pose(shape_pos_, shape_rot_), lo, hi);
  return {bt::vec(lo), bt::vec(hi)};
}

void Collider::read_pose() {
  pose_at_ = Transform::change_count();
  glm::quat rot = transform().rotation();
  shape_rot_ = rot;
  // offset_ already contains the scale, so only the rotation is applied: an offset of (1, 0, 0) on
  // an object turned 90 degrees about y becomes (0, 0, -1).
  shape_pos_ = transform().position() + rot * offset_;
  if (body_ && body_->body() && !body_->is_kinematic()) {
    // A simulated body owns its pose; the transform is written from it after each step.
    btTransform t = body_->body()->getWorldTransform();
    shape_pos_ = bt::vec(t.getOrigin());
    shape_rot_ = bt::quat(t.getRotation());
  }
}

// Since read_pose() also advances pose_at_, the next sync() does not treat the collider's own move
// as a new one.
void Collider::refresh_pose() {
  read_pose();
  if (in_bullet_ && static_object_ && !body_) {
    static_object_->setWorldTransform(bt::pose(shape_pos_, shape_rot_));
    world_->bullet().updateSingleAabb(static_object_.get());
    world_->touch_layer(built_layer_);
  }
}

void Collider::add_to_bullet() {
  if (in_bullet_ || !shape_ || !world_) return;
  // These copies are what sync() and stale() compare with later, so they must be taken at the
  // moment of registration.
  built_layer_ = object().layer;
  built_trigger_ = is_trigger;
  built_mask_ = world_->collision_mask(built_layer_);
  if (body_) {
    body_->bind(this);
  } else {
    if (!static_object_) static_object_ = std::make_unique<btCollisionObject>();
    static_object_->setCollisionShape(shape_.get());
    static_object_->setUserPointer(this);
    static_object_->setWorldTransform(bt::pose(shape_pos_, shape_rot_));
    // The static object is reused across registrations, so the no-response flag is cleared first;
    // otherwise a former trigger would never become solid again.
    int flags = static_object_->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (is_trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    static_object_->setCollisionFlags(flags | static_flags());
    world_->bullet().addCollisionObject(static_object_.get(), static_cast<int>(layer_bit(built_layer_)),
                                        static_cast<int>(built_mask_));
  }
  in_bullet_ = true;
  world_->touch_layer(built_layer_);
}

void Collider::remove_from_bullet() {
  if (!in_bullet_) return;
  in_bullet_ = false;
  if (world_) world_->touch_layer(built_layer_);
  if (body_ && body_->collider() == this)
    body_->unbind();
  else if (static_object_ && world_)
    world_->bullet().removeCollisionObject(static_object_.get());
}

// Leaves Bullet while body_ still names the old owner, then joins under the new one; nullptr turns
// the collider back into a static object.
void Collider::attach_body(RigidBody* body) {
  if (body_ == body) return;
  remove_from_bullet();
  body_ = body;
  if (world_) {
    read_pose();
    add_to_bullet();
  }
}

void Collider::wake_bodies(const Bounds& area) {
  if (!world_) return;
  struct Wake : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* p) override {
      auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
      if (o && !o->isStaticOrKinematicObject()) o->activate(true);
      return true;
    }
  } wake;
  world_->bullet().getBroadphase()->aabbTest(bt::vec(area.min), bt::vec(area.max), wake);
}

void Collider::sync(PhysicsWorld& world, bool moved) {
  // settings_changed() also stores the new settings, so it is called once per sync and its answer
  // kept; a second call would report no change.
  bool changed = settings_changed();
  glm::vec3 scale = built_scale_;
  if (scales() && (moved || !built_ || changed)) scale = transform().lossy_scale();
  if (!built_ || changed || scale != built_scale_) {
    Bounds before = bounds();
    bool had = shape_ != nullptr;
    // The Bullet object holds a raw pointer to the shape, so it has to be taken out before shape_
    // is replaced and the old shape freed.
    remove_from_bullet();
    built_scale_ = scale;
    offset_ = glm::vec3(0.0f);
    shape_ = build_shape(scale, offset_);
    built_ = true;
    read_pose();
    add_to_bullet();
    if (surface() && (had || shape_)) {
      // The ground changed under whatever rests on it: let it fall.
      Bounds after = shape_ ? bounds() : before;
      // Covers the old and the new box together: a body resting on ground that has shrunk away
      // touches only the old one.
      wake_bodies(had ? Bounds{glm::min(before.min, after.min), glm::max(before.max, after.max)} : after);
    }
    return;
  }
  (void)world;
  if (!in_bullet_ && shape_) {  // enabled again
    read_pose();
    add_to_bullet();
    return;
  }
  // Bullet keeps the group and mask it was given on insertion, so a change of layer or mask needs
  // a removal and a new insertion.
  if (in_bullet_ && (object().layer != built_layer_ || is_trigger != built_trigger_ ||
                     world_->collision_mask(object().layer) != built_mask_)) {
    remove_from_bullet();
    add_to_bullet();
  }
  if (!moved || !in_bullet_) return;
  // Nothing on the way up to the scene moved it since its pose was read: the terrain's chunks and
  // every resting item cost no pose arithmetic when something else moved.
  if (transform().pose_changed_at() <= pose_at_) return;
  glm::vec3 old_pos = shape_pos_;
  glm::quat old_rot = shape_rot_;
  if (body_) {
    body_->follow();
    read_pose();
    // A changed ancestor can still leave the same world pose, and a simulated body's pose
    // overrides the transform, so the layer is touched only on a real difference.
    if (old_pos != shape_pos_ || old_rot != shape_rot_) world_->touch_layer(built_layer_);
    return;
  }
  read_pose();
  if (old_pos != shape_pos_ || old_rot != shape_rot_) {
    static_object_->setWorldTransform(bt::pose(shape_pos_, shape_rot_));
    world_->bullet().updateSingleAabb(static_object_.get());
    world_->touch_layer(built_layer_);
  }
}

// Looks at neither the shape settings nor the layer matrix; changes in those are found only by
// sync().
bool Collider::stale() const {
  return !in_bullet_ || object().layer != built_layer_ || is_trigger != built_trigger_ ||
         transform().pose_changed_at() > pose_at_;
}

bool Collider::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance, RaycastHit& hit) const {
  btCollisionObject* o = collision_object();
  if (!o || !shape_) return false;
  btTransform from = bt::pose(origin, glm::quat(1, 0, 0, 0));
  btTransform to = bt::pose(origin + direction * max_distance, glm::quat(1, 0, 0, 0));
  btCollisionWorld::ClosestRayResultCallback cb(from.getOrigin(), to.getOrigin());
  btCollisionWorld::rayTestSingle(from, to, o, shape_.get(), o->getWorldTransform(), cb);
  if (!cb.hasHit()) return false;
  hit.point = bt::vec(cb.m_hitPointWorld);
  hit.normal = glm::normalize(bt::vec(cb.m_hitNormalWorld));
  // The fraction runs along the whole ray, and a unit direction makes this a distance: 0.25 of a
  // 10 metre ray is 2.5.
  hit.distance = cb.m_closestHitFraction * max_distance;
  hit.triangle_index = -1;
  return true;
}

bool Collider::overlaps_sphere(glm::vec3 centre, float radius) const {
  btCollisionObject* o = collision_object();
  if (!o || !shape_ || !shape_->isConvex()) return false;
  // The lower limit lets a zero radius work as a point test.
  btSphereShape s(std::max(radius, 1e-4f));
  return convex_distance(&s, bt::pose(centre, glm::quat(1, 0, 0, 0)),
                         static_cast<btConvexShape*>(shape_.get()), o->getWorldTransform()) <= kTouch;
}

bool Collider::overlaps_box(glm::vec3 centre, glm::vec3 half_extents, glm::quat rotation) const {
  btCollisionObject* o = collision_object();
  if (!o || !shape_ || !shape_->isConvex()) return false;
  btBoxShape b(bt::vec(glm::max(half_extents, glm::vec3(1e-4f))));
  b.setMargin(std::min(0.04f, std::min(half_extents.x, std::min(half_extents.y, half_extents.z)) * 0.5f));
  return convex_distance(&b, bt::pose(centre, rotation), static_cast<btConvexShape*>(shape_.get()),
                         o->getWorldTransform()) <= kTouch;
}

// ---- primitives ----

std::unique_ptr<btCollisionShape> BoxCollider::build_shape(glm::vec3 scale, glm::vec3& offset) {
  // The offset keeps the sign of the scale while the size drops it: centre x 1 and size x 1 under
  // scale x -2 give offset -2 and half width 1.
  offset = center * scale;
  glm::vec3 half = glm::max(glm::abs(size * scale) * 0.5f, glm::vec3(1e-3f));
  auto s = std::make_unique<btBoxShape>(bt::vec(half));
  // The margin lies inside the box, so it must stay below the thinnest half extent: a half height
  // of 0.01 gets 0.005 instead of 0.04.
  s->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
  return s;
}

// The remembered size starts at -1, so a collider with an ordinary size reports a change on the
// first call.
bool BoxCollider::settings_changed() {
  if (center == built_center_ && size == built_size_) return false;
  built_center_ = center;
  built_size_ = size;
  return true;
}

std::unique_ptr<btCollisionShape> SphereCollider::build_shape(glm::vec3 scale, glm::vec3& offset) {
  offset = center * scale;
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, 3, 2) becomes
  // 1.5.
  return std::make_unique<btSphereShape>(std::max(std::abs(radius) * max_abs(scale), 1e-3f));
}

bool SphereCollider::settings_changed() {
  if (center == built_center_ && radius == built_radius_) return false;
  built_center_ = center;
  built_radius_ = radius;
  return true;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::build_shape(glm::vec3 scale, glm::vec3& offset) {
  offset = center * scale;
  float r = std::max(std::abs(radius) * std::max(std::abs(scale.x), std::abs(scale.z)), 1e-3f);
  float h = std::abs(height * scale.y);
  // Bullet wants the length between the cap centres: height 2 with radius 0.5 gives 1. A height
  // below the diameter gives 0, which is a sphere.
  return std::make_unique<btCapsuleShape>(r, std::max(h - 2.0f * r, 0.0f));
}

bool CapsuleCollider::settings_changed() {
  if (center == built_center_ && radius == built_radius_ && height == built_height_) return false;
  built_center_ = center;
  built_radius_ = radius;
  built_height_ = height;
  return true;
}

}  // namespace dd
