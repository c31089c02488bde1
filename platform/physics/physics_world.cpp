/*
 * Keeps a Bullet world in line with the engine's colliders, advances it in fixed steps and answers
 * ray and overlap queries. A query first runs sync(), then lets the broadphase gather candidates
 * by box or ray and by layer mask, puts them in serial order and leaves the exact test to the
 * collider. sync() finds out what to do by comparing the transform change count and the frame
 * number with those it last saw, plus dirty_. A fixed step syncs, simulates, writes the body poses
 * back to the transforms and then records the new count, so its own writes are not mistaken for
 * outside moves.
 */
#include "platform/physics/physics_world.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include <glm/gtx/compatibility.hpp>
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"

namespace dd {
namespace {

// Layer filter both ways; pairs of two non-simulated objects (static ground, kinematic items, the
// character) never need a narrow phase.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    // A custom filter callback replaces Bullet's own group and mask test, so that test has to be
    // repeated here.
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0) return false;
    if ((b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) return false;
    auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    return !(oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
  }
};

// The user pointer must be exactly a Collider*, as RigidBody::bind() stores it: the cast back from
// void* checks nothing.
Collider* collider_of(const btBroadphaseProxy* proxy) {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

// The layer is read from the object at query time, not from the group Bullet was given when the
// body was added.
bool passes(const Collider* c, uint32_t mask) {
  return c && c->shape() && (layer_bit(c->object().layer) & mask) != 0;
}

// Broadphase visitors (boxes and rays) that gather the colliders passing the mask.
template <class Base>
struct Candidates : Base {
  std::vector<Collider*>* out = nullptr;
  uint32_t mask = 0;
  bool process(const btBroadphaseProxy* proxy) override {
    Collider* c = collider_of(proxy);
    if (passes(c, mask)) out->push_back(c);
    // Only gathers, so it never asks to stop; for_each_candidate() does the early stopping later.
    return true;
  }
};
using AabbCandidates = Candidates<btBroadphaseAabbCallback>;
using RayCandidates = Candidates<btBroadphaseRayCallback>;

// The tree yields colliders in an order that depends on its shape; sorting by serial makes results
// repeatable. Serials are unique within a world, so duplicates end up side by side, where
// std::unique can drop them.
void by_serial(std::vector<Collider*>& v) {
  std::sort(v.begin(), v.end(),
            [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Box around an oriented box.
Bounds box_bounds(glm::vec3 centre, glm::vec3 half, glm::quat rotation) {
  // The matrix columns are the box's axes, and summing their absolute parts gives the reach along
  // each world axis. Half extents (2, 1, 1) turned 90 degrees about z give e = (1, 2, 1).
  glm::mat3 m = glm::mat3_cast(rotation);
  glm::vec3 e = glm::abs(m[0]) * half.x + glm::abs(m[1]) * half.y + glm::abs(m[2]) * half.z;
  return {centre - e, centre + e};
}

}  // namespace

// Member order matters: the world takes pointers to the members above it, and as the last one it
// is destroyed first, while they still exist.
struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PairFilter filter;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
  if (auto* w = engine.service<PhysicsWorld>()) return *w;
  auto& w = engine.emplace_service<PhysicsWorld>(engine);
  // Reached only on the call that creates the service, so the hook is added once. It holds a
  // reference, so the world must outlive the hook's last run.
  engine.add_phase_hook(FramePhase::Physics, [&w] { w.frame_step(); });
  return w;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), bt_(std::make_unique<Bullet>()) {
  world_ = &bt_->world;
  world_->getPairCache()->setOverlapFilterCallback(&bt_->filter);
  world_->setGravity(bt::vec(gravity_));
  // Static colliders are refreshed by sync() when they move; only moving bodies need it every step.
  world_->setForceUpdateAllAabbs(false);
  // matrix_ has no initialiser in the class, so its masks would be indeterminate without this.
  std::fill(std::begin(matrix_), std::end(matrix_), kAllLayers);
}

PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : colliders_) {
    c->remove_from_bullet();
    c->world_ = nullptr;
  }
}

// Sets or clears both directions to keep the matrix symmetric: separating 3 and 5 clears bit 5 of
// matrix_[3] and bit 3 of matrix_[5]. Nothing goes to Bullet here; dirty_ makes the next sync()
// visit every collider.
void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (collide) {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  } else {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  }
  touch_layer(a);
  touch_layer(b);
  dirty_ = true;
}

bool PhysicsWorld::layers_collide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (matrix_[a] >> b) & 1u;
}

uint32_t PhysicsWorld::collision_mask(int layer) const {
  return layer >= 0 && layer < 32 ? matrix_[layer] : 0u;
}

void PhysicsWorld::set_gravity(glm::vec3 g) {
  gravity_ = g;
  world_->setGravity(bt::vec(g));
  // Setting the flag again to its own value pushes the new gravity into each body and wakes the
  // simulated ones, which Bullet's setGravity() skips while they sleep.
  for (Collider* c : colliders_)
    if (RigidBody* b = c->attached_rigidbody()) b->set_use_gravity(b->use_gravity());
}

// Holds a plain pointer, so a collider must be removed before it is destroyed. Leaving and joining
// again gives a new, higher serial, which moves the collider to the end of query results.
void PhysicsWorld::add_collider(Collider* c) {
  if (c->world_ == this) return;
  c->world_ = this;
  c->serial_ = next_serial_++;
  colliders_.push_back(c);
  dirty_ = true;
}

void PhysicsWorld::remove_collider(Collider* c) {
  if (c->world_ != this) return;
  c->remove_from_bullet();
  c->world_ = nullptr;
  std::erase(colliders_, c);
}

void PhysicsWorld::sync() {
  uint64_t changes = Transform::change_count();
  const bool new_frame = engine_.frame() != synced_frame_;
  bool moved = changes != synced_transforms_ || new_frame;
  if (!moved && !dirty_) return;
  // Syncing may add bodies (which read transforms only); iterate by index in case it grows.
  if (dirty_ || new_frame) {
    // Cleared before the loop, so that a mark_dirty() made during it survives until the next sync.
    dirty_ = false;
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->sync(*this, moved);
  } else {
    // Between two queries of a frame mostly something moved: only the colliders it carried (and
    // any whose layer changed) need a look; their settings are read once a frame.
    for (size_t i = 0; i < colliders_.size(); ++i)
      if (colliders_[i]->stale()) colliders_[i]->sync(*this, true);
  }
  // Read again after the loop, so that transform changes made while syncing count as seen.
  synced_transforms_ = Transform::change_count();
  synced_frame_ = engine_.frame();
}

// With the world synced at count 40, an own move that raises it to 42 passes count_before 40, and
// 42 is accepted. A count_before of 41 means another move is still pending, so the old count stays
// and the next sync() does its work.
void PhysicsWorld::accept_own_move(uint64_t count_before) {
  if (synced_transforms_ == count_before && synced_frame_ == engine_.frame())
    synced_transforms_ = Transform::change_count();
}

// A frame of 0.05 s runs two steps and carries 0.01 s over. One of 0.3 s runs five steps, and the
// 0.2 s left is dropped.
void PhysicsWorld::frame_step() {
  double dt = engine_.clock().delta();
  if (dt <= 0.0) return;
  accumulator_ += dt;
  int n = 0;
  // The small tolerance lets a step run when rounding leaves the sum just short of it; the
  // remainder can then dip below zero, which the last line of the function resets.
  while (accumulator_ >= kFixedStep - 1e-6 && n < kMaxStepsPerFrame) {
    accumulator_ -= kFixedStep;
    step_fixed();
    ++n;
  }
  if (accumulator_ >= kFixedStep) accumulator_ = 0.0;  // a stall: drop the time rather than spiral
  if (accumulator_ < 0.0) accumulator_ = 0.0;
}

void PhysicsWorld::step_fixed() {
  sync();
  // Zero substeps makes Bullet simulate exactly this time in one go, without an accumulator of its
  // own beside the one in frame_step().
  world_->stepSimulation(kFixedStep, 0, kFixedStep);
  ++steps_;
  for (Collider* c : colliders_)
    if (RigidBody* b = c->attached_rigidbody()) {
      const uint64_t before = Transform::change_count();
      b->write_back();
      // The collider takes its new pose now: the next sync has nothing of it left to catch up on.
      if (Transform::change_count() != before) c->read_pose();
    }
  // Our own write-backs are already in Bullet.
  synced_transforms_ = Transform::change_count();
}

// Calls fn in serial order until it returns false. The list is complete before the first call, so
// stopping early saves exact tests but not the tree walk.
template <class Fn>
void PhysicsWorld::for_each_candidate(const Bounds& box, uint32_t mask, Fn&& fn) {
  sync();
  std::vector<Collider*> found;
  AabbCandidates cb;
  cb.out = &found;
  cb.mask = mask;
  bt_->broadphase.aabbTest(bt::vec(box.min), bt::vec(box.max), cb);
  by_serial(found);
  for (Collider* c : found)
    if (!fn(c)) return;
}

void PhysicsWorld::colliders_in(const Bounds& box, uint32_t mask, std::vector<Collider*>& out) {
  // Keeps the capacity, so a caller that reuses its vector is spared most allocations.
  out.clear();
  sync();
  AabbCandidates cb;
  cb.out = &out;
  cb.mask = mask;
  bt_->broadphase.aabbTest(bt::vec(box.min), bt::vec(box.max), cb);
  by_serial(out);
}

bool PhysicsWorld::ray_candidates(glm::vec3 origin, glm::vec3 direction, float max_distance, uint32_t mask,
                                  glm::vec3& dir) {
  // Cleared before the argument checks, so a rejected ray leaves no candidates of an earlier one
  // behind.
  ray_found_.clear();
  float len = glm::length(direction);
  // The negated comparisons also reject NaN, for which every ordinary comparison is false.
  if (!(len > 1e-12f) || !(max_distance > 0.0f) || !std::isfinite(max_distance) ||
      !glm::all(glm::isfinite(origin)))
    return false;
  dir = direction / len;
  sync();
  RayCandidates cb;
  cb.out = &ray_found_;
  cb.mask = mask;
  btVector3 from = bt::vec(origin), to = bt::vec(origin + dir * max_distance);
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
  }
  // A plain distance is right here because the inverses come from the unit direction.
  cb.m_lambda_max = max_distance;
  bt_->broadphase.rayTest(from, to, cb);
  by_serial(ray_found_);
  return true;
}

namespace {
bool hit_one(Collider* c, glm::vec3 origin, glm::vec3 dir, float max_distance, RaycastHit& h) {
  if (!c->raycast(origin, dir, max_distance, h)) return false;
  h.collider = c;
  RigidBody* rb = c->attached_rigidbody();
  h.object = rb ? &rb->object() : &c->object();
  return true;
}
}  // namespace

std::vector<RaycastHit> PhysicsWorld::raycast_all(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                  uint32_t mask) {
  std::vector<RaycastHit> hits;
  glm::vec3 dir;
  if (!ray_candidates(origin, direction, max_distance, mask, dir)) return hits;
  // ray_found_ is shared by all ray queries, so a collider's raycast() must not start another one
  // on this world during the loop.
  for (Collider* c : ray_found_) {
    RaycastHit h;
    if (hit_one(c, origin, dir, max_distance, h)) hits.push_back(h);
  }
  // A stable sort keeps equal distances in serial order, so the first entry agrees with raycast().
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

// The nearest of raycast_all, the first in collider order among equals, without its list: no local
// here needs cleaning up, so in the browser build the tests of many candidates stay plain calls.
std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                uint32_t mask) {
  glm::vec3 dir;
  if (!ray_candidates(origin, direction, max_distance, mask, dir)) return std::nullopt;
  RaycastHit best, h;
  bool any = false;
  // The strict comparison keeps the earlier collider on a tie: distances 4, 2, 2 select the
  // second.
  for (Collider* c : ray_found_)
    if (hit_one(c, origin, dir, max_distance, h) && (!any || h.distance < best.distance)) {
      best = h;
      any = true;
    }
  if (!any) return std::nullopt;
  return best;
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(glm::vec3 centre, float radius, uint32_t mask) {
  std::vector<Collider*> out;
  // Rejects negative and NaN radii; zero is allowed and tests a single point.
  if (!(radius >= 0.0f) || !std::isfinite(radius) || !glm::all(glm::isfinite(centre))) return out;
  for_each_candidate({centre - radius, centre + radius}, mask, [&](Collider* c) {
    if (c->overlaps_sphere(centre, radius)) out.push_back(c);
    return true;
  });
  return out;
}

uint64_t PhysicsWorld::revision(uint32_t mask) {
  sync();
  // A sum of counts that only grow changes whenever one of them does.
  uint64_t sum = 0;
  // The sum depends on which layers are added, so only results for the same mask can be compared.
  for (int i = 0; i < 32; ++i)
    if (mask & (1u << i)) sum += layer_revisions_[i];
  return sum;
}

bool PhysicsWorld::check_sphere(glm::vec3 centre, float radius, uint32_t mask) {
  bool any = false;
  if (!(radius >= 0.0f) || !std::isfinite(radius) || !glm::all(glm::isfinite(centre))) return false;
  for_each_candidate({centre - radius, centre + radius}, mask, [&](Collider* c) {
    any = c->overlaps_sphere(centre, radius);
    // Returning false on the first touch ends the loop, so a later miss cannot overwrite `any`.
    return !any;
  });
  return any;
}

std::vector<Collider*> PhysicsWorld::overlap_box(glm::vec3 centre, glm::vec3 half_extents, glm::quat rotation,
                                                 uint32_t mask) {
  std::vector<Collider*> out;
  if (!glm::all(glm::isfinite(centre)) || !glm::all(glm::isfinite(half_extents)) ||
      glm::any(glm::lessThan(half_extents, glm::vec3(0.0f))))
    return out;
  // glm turns an all-zero quaternion into the identity. One containing NaN comes out with a NaN w,
  // and the next line then treats the box as unrotated.
  rotation = glm::normalize(rotation);
  if (!std::isfinite(rotation.w)) rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  for_each_candidate(box_bounds(centre, half_extents, rotation), mask, [&](Collider* c) {
    if (c->overlaps_box(centre, half_extents, rotation)) out.push_back(c);
    return true;
  });
  return out;
}

}  // namespace dd
