#include "platform/physics/character_controller.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include <glm/gtx/compatibility.hpp>
#include "platform/core/layers.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/capsule_sweep.hpp"
#include "platform/physics/surface_collider.hpp"

namespace dd {
namespace {

constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;

// Closest blocking hit of a capsule sweep: not the capsule itself, not triggers, and not surfaces the
// motion leaves or runs along (a capsule resting on the ground must be free to walk off it).
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self)
      : ClosestConvexResultCallback(from, to), self_(self), dir_((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != self_ && o->hasContactResponse();
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    btVector3 n = normal_in_world
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir_) >= -1e-4f) return 1.0f;
    return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
  }
  const btCollisionObject* self_;
  btVector3 dir_;
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  float deepest = 0.0f;
  btVector3 push{0, 0, 0};
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    const btCollisionObject* other =
        a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
    if (!other->hasContactResponse()) return 0.0f;
    float d = cp.getDistance();
    if (d < deepest) {
      deepest = d;
      // The normal on B points from B towards A.
      push = a->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    }
    return 0.0f;
  }
};

}  // namespace

int CharacterController::static_flags() const {
  return btCollisionObject::CF_KINEMATIC_OBJECT;
}

std::unique_ptr<btCollisionShape> CharacterController::build_shape(glm::vec3, glm::vec3& offset) {
  offset = center;
  float r = std::max(radius, 0.01f);
  return std::make_unique<btCapsuleShape>(r, std::max(height - 2.0f * r, 0.0f));
}

bool CharacterController::settings_changed() {
  if (center == built_center_ && radius == built_radius_ && height == built_height_) return false;
  built_center_ = center;
  built_radius_ = radius;
  built_height_ = height;
  return true;
}

uint32_t CharacterController::collision_mask() const {
  if (has_mask_) return mask_;
  return in_world() ? PhysicsWorld::of(engine()).collision_mask(object().layer) : kAllLayers;
}

bool CharacterController::walkable(const glm::vec3& n) const {
  return n.y >= std::cos(glm::radians(std::clamp(slope_limit, 0.0f, 90.0f))) - 1e-4f;
}

glm::vec3 CharacterController::core_half() const {
  const float r = std::max(radius, 0.01f);
  return {0.0f, std::max(height - 2.0f * r, 0.0f) * 0.5f, 0.0f};
}

namespace {

// Whether `c` is something the character runs into (not itself, not a trigger).
bool pushes(const Collider* c, const Collider* self) {
  const btCollisionObject* o = c->collision_object();
  return c != self && o && o->hasContactResponse();
}
const SurfaceCollider* as_surface(const Collider* c) {
  return c->surface() ? static_cast<const SurfaceCollider*>(c) : nullptr;
}

// The first touch of the capsule's sweep against a triangle surface, in the surface's own space.
// Triangles the motion does not run into are dropped before any exact test: those facing away from
// it (a touch on an edge or corner is also a touch on a face that meets the motion), those wholly
// behind the capsule, and those whose plane it cannot reach before the best touch so far.
struct SurfaceSweep : TriangleVisitor {
  glm::vec3 p0, p1, delta, lo, hi;
  float r = 0.0f, best = 1.0f, before = 1.0f;  // the best touch so far, and before this surface
  bool hit = false;
  glm::vec3 normal{0.0f}, point{0.0f};
  bool visit(int, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) override {
    const glm::vec3 mn = glm::min(a, glm::min(b, c)), mx = glm::max(a, glm::max(b, c));
    if (glm::any(glm::greaterThan(mn, hi)) || glm::any(glm::lessThan(mx, lo))) return false;
    glm::vec3 fn = glm::cross(b - a, c - a);
    const float l2 = glm::dot(fn, fn);
    if (!(l2 > 0.0f)) return false;
    fn *= 1.0f / std::sqrt(l2);
    const float approach = -glm::dot(fn, delta);
    if (approach <= 0.0f) return false;
    const float d0 = glm::dot(p0 - a, fn), d1 = glm::dot(p1 - a, fn);
    if (std::max(d0, d1) < -r || std::min(d0, d1) - r - tri::kTouchTolerance > approach * best) return false;
    float t;
    glm::vec3 n, q;
    // Of equal touches the last one found counts, and one no sooner than another surface's is no
    // touch: Bullet's casts decide so, and the character's moves were tuned on them.
    if (tri::capsule_time_of_impact(p0, p1, r, delta, a, b, c, t, n, q) && t < before && t <= best) {
      best = t;
      hit = true;
      normal = n;
      point = q;
    }
    return false;
  }
};

// The deepest overlap of the capsule with a triangle surface seen from its front, in its own space.
struct SurfacePenetration : TriangleVisitor {
  glm::vec3 p0, p1;
  float r = 0.0f, deepest = 0.0f;
  glm::vec3 push{0.0f};
  bool visit(int, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) override {
    glm::vec3 fn = glm::cross(b - a, c - a);
    const float l2 = glm::dot(fn, fn);
    if (!(l2 > 0.0f)) return false;
    fn *= 1.0f / std::sqrt(l2);
    const float d0 = glm::dot(p0 - a, fn), d1 = glm::dot(p1 - a, fn);
    if (std::min(d0, d1) > r || std::max(d0, d1) < -r) return false;
    glm::vec3 s(0.0f), q(0.0f);
    const float d = std::sqrt(tri::segment_triangle_distance2(p0, p1, a, b, c, s, q));
    if (d - r >= deepest) return false;
    glm::vec3 n = fn;
    if (d > 1e-7f) {
      n = (s - q) / d;
      if (glm::dot(n, fn) < 0.0f) return false;  // behind the surface: not this side's business
    }
    deepest = d - r;
    push = n;
    return false;
  }
};

}  // namespace

bool CharacterController::sweep(const glm::vec3& from, const glm::vec3& delta, float& fraction,
                                glm::vec3& normal, glm::vec3* point) const {
  if (glm::dot(delta, delta) < 1e-14f || !shape()) return false;
  if (bullet_sweeps) return bullet_sweep(from, delta, fraction, normal, point);
  // Triangle surfaces are swept exactly here; Bullet sweeps the convex rest one object at a time.
  const float r = std::max(radius, 0.01f);
  const glm::vec3 half = core_half();
  const glm::vec3 p0 = from - half, p1 = from + half;
  const Bounds box{glm::min(p0, p0 + delta) - r, glm::max(p1, p1 + delta) + r};
  PhysicsWorld& w = PhysicsWorld::of(engine());
  w.colliders_in(box, collision_mask(), candidates_);
  float best = 1.0f;
  bool hit = false;
  glm::vec3 best_n(0.0f), best_p(0.0f);
  btTransform a = bt::pose(from, glm::quat(1, 0, 0, 0)), b = bt::pose(from + delta, glm::quat(1, 0, 0, 0));
  for (Collider* c : candidates_) {
    btCollisionObject* o = c->collision_object();
    if (!pushes(c, this)) continue;
    if (const auto* sc = as_surface(c)) {
      const glm::quat inv = glm::conjugate(sc->shape_rotation());
      SurfaceSweep s;
      s.p0 = inv * (p0 - sc->shape_position());
      s.p1 = inv * (p1 - sc->shape_position());
      s.delta = inv * delta;
      s.r = r;
      s.best = s.before = best;
      s.lo = glm::min(s.p0, glm::min(s.p1, glm::min(s.p0 + s.delta, s.p1 + s.delta))) - r;
      s.hi = glm::max(s.p0, glm::max(s.p1, glm::max(s.p0 + s.delta, s.p1 + s.delta))) + r;
      // The walk starts in the middle of the swept box, as Bullet's does: of touches at the same
      // time (a capsule already touching several facets) the same one is found.
      sc->for_each_triangle(s.lo, s.hi, (s.lo + s.hi) * 0.5f, s);
      if (s.hit) {
        best = s.best;
        hit = true;
        best_n = sc->shape_rotation() * s.normal;
        best_p = sc->shape_rotation() * s.point + sc->shape_position();
      }
      continue;
    }
    SweepCallback cb(a.getOrigin(), b.getOrigin(), collision_object());
    cb.m_closestHitFraction = best;
    btCollisionWorld::objectQuerySingle(static_cast<const btConvexShape*>(shape()), a, b, o,
                                        o->getCollisionShape(), o->getWorldTransform(), cb, 0.0f);
    if (cb.hasHit() && cb.m_closestHitFraction < best) {
      best = cb.m_closestHitFraction;
      hit = true;
      best_n = bt::vec(cb.m_hitNormalWorld);
      best_p = bt::vec(cb.m_hitPointWorld);
    }
  }
  if (!hit) return false;
  fraction = best;
  normal = glm::normalize(best_n);
  if (point) *point = best_p;
  return true;
}

bool CharacterController::bullet_sweep(const glm::vec3& from, const glm::vec3& delta, float& fraction,
                                       glm::vec3& normal, glm::vec3* point) const {
  btTransform a = bt::pose(from, glm::quat(1, 0, 0, 0)), b = bt::pose(from + delta, glm::quat(1, 0, 0, 0));
  SweepCallback cb(a.getOrigin(), b.getOrigin(), collision_object());
  cb.m_collisionFilterGroup = static_cast<int>(layer_bit(object().layer));
  cb.m_collisionFilterMask = static_cast<int>(collision_mask());
  PhysicsWorld::of(engine()).bullet().convexSweepTest(static_cast<const btConvexShape*>(shape()), a, b, cb);
  if (!cb.hasHit()) return false;
  fraction = cb.m_closestHitFraction;
  normal = glm::normalize(bt::vec(cb.m_hitNormalWorld));
  if (point) *point = bt::vec(cb.m_hitPointWorld);
  return true;
}

bool CharacterController::supports(const glm::vec3& capsule_centre, const glm::vec3& n,
                                   const glm::vec3& point) const {
  if (walkable(n)) return true;
  if (n.y <= 0.0f) return false;
  // The rounded bottom meets the edge of a ledge at a steep angle although the ledge itself is flat:
  // look just past the contact, away from the capsule, for walkable ground.
  glm::vec3 out = point - capsule_centre;
  out.y = 0.0f;
  if (glm::dot(out, out) < 1e-10f) return false;
  out = glm::normalize(out);
  uint32_t mask = collision_mask() & ~layer_bit(object().layer);
  PhysicsWorld& w = PhysicsWorld::of(engine());
  auto beyond =
      w.raycast(point + out * 0.02f + glm::vec3(0.0f, 0.05f, 0.0f), {0.0f, -1.0f, 0.0f}, 0.1f, mask);
  if (!beyond || !walkable(beyond->normal)) return false;
  // Such an edge only carries the capsule across a step: under its centre line the ground must be no
  // more than a step below the edge. Otherwise the round bottom merely rests against the rim of a pit
  // it hangs over, and it has to slide off into it.
  const float lift = 0.05f;
  auto under = w.raycast({capsule_centre.x, point.y + lift, capsule_centre.z}, {0.0f, -1.0f, 0.0f},
                         lift + std::max(step_offset, 0.0f) + skin, mask);
  return under.has_value();
}

bool CharacterController::advance(glm::vec3& pos, glm::vec3& motion, glm::vec3& n) const {
  float len = glm::length(motion), f;
  if (!sweep(pos, motion, f, n)) {
    pos += motion;
    motion = glm::vec3(0.0f);
    return false;
  }
  glm::vec3 travel = motion * (std::max(f * len - skin, 0.0f) / len);
  pos += travel;
  motion -= travel;
  return true;
}

glm::vec3 CharacterController::slide(glm::vec3 pos, glm::vec3 delta, bool& blocked, uint32_t& flags) const {
  glm::vec3 remaining = delta;
  for (int i = 0; i < kSlideIterations; ++i) {
    if (glm::length(remaining) < 1e-6f) break;
    glm::vec3 n, left = remaining;
    if (!advance(pos, left, n)) break;
    glm::vec3 plane = n;
    if (n.y < -0.5f) {
      flags |= kCollidedAbove;
    } else if (!walkable(n)) {
      // A wall: slide along it horizontally, never up it.
      flags |= kCollidedSides;
      blocked = true;
      plane.y = 0.0f;
      if (glm::dot(plane, plane) < 1e-8f) break;
      plane = glm::normalize(plane);
    }
    remaining = left - plane * glm::dot(left, plane);
  }
  return pos;
}

glm::vec3 CharacterController::slide_down(glm::vec3 pos, glm::vec3 fall, glm::vec3 n, uint32_t& flags,
                                          glm::vec3& held) const {
  // Unlike a walk, a fall follows each steep surface's own plane (that only leads down it) and, caught
  // between two, the crease where they meet: a wall's horizontal plane would keep it pressing into
  // a wall that leans out a little, as the facets of a dug pit do. Where the crease leads nowhere
  // down, the two surfaces hold the capsule between them.
  held = glm::vec3(0.0f);
  glm::vec3 last = n;
  glm::vec3 remaining = fall - n * glm::dot(fall, n);
  for (int i = 0; i < kSlideIterations; ++i) {
    if (glm::length(remaining) < 1e-6f || remaining.y > 0.0f) break;
    glm::vec3 left = remaining;
    if (!advance(pos, left, n)) break;
    if (n.y < -0.5f) flags |= kCollidedAbove;
    glm::vec3 next = left - n * glm::dot(left, n);
    glm::vec3 crease = glm::cross(last, n);
    if (glm::dot(next, last) < 0.0f && glm::dot(crease, crease) > 1e-8f) {
      crease = glm::normalize(crease);
      next = crease * glm::dot(left, crease);
      if (next.y >= -1e-3f * glm::length(next) && walkable(glm::normalize(last + n))) {
        held = glm::normalize(last + n);
        break;
      }
    }
    last = n;
    remaining = next;
  }
  return pos;
}

float CharacterController::penetration(const glm::vec3& pos, glm::vec3& push) const {
  btCollisionObject* self = collision_object();
  PhysicsWorld& w = PhysicsWorld::of(engine());
  self->setWorldTransform(bt::pose(pos, glm::quat(1, 0, 0, 0)));
  if (bullet_sweeps) {
    PenetrationCallback cb;
    cb.self = self;
    cb.m_collisionFilterGroup = static_cast<int>(layer_bit(object().layer));
    cb.m_collisionFilterMask = static_cast<int>(collision_mask());
    w.bullet().contactTest(self, cb);
    push = bt::vec(cb.push);
    return cb.deepest;
  }
  const float r = std::max(radius, 0.01f);
  const glm::vec3 half = core_half();
  w.colliders_in({pos - half - r, pos + half + r}, collision_mask(), candidates_);
  float deepest = 0.0f;
  for (Collider* c : candidates_) {
    btCollisionObject* o = c->collision_object();
    if (!pushes(c, this)) continue;
    if (const auto* sc = as_surface(c)) {
      const glm::quat inv = glm::conjugate(sc->shape_rotation());
      SurfacePenetration p;
      p.p0 = inv * (pos - half - sc->shape_position());
      p.p1 = inv * (pos + half - sc->shape_position());
      p.r = r;
      p.deepest = deepest;
      p.reach_centre = (p.p0 + p.p1) * 0.5f;
      p.reach_radius = half.y + r;
      sc->for_each_triangle(glm::min(p.p0, p.p1) - r, glm::max(p.p0, p.p1) + r, p.reach_centre, p);
      if (p.deepest < deepest) {
        deepest = p.deepest;
        push = sc->shape_rotation() * p.push;
      }
      continue;
    }
    PenetrationCallback cb;
    cb.self = self;
    cb.deepest = deepest;
    w.bullet().contactPairTest(self, o, cb);
    if (cb.deepest < deepest) {
      deepest = cb.deepest;
      push = bt::vec(cb.push);
    }
  }
  return deepest;
}

glm::vec3 CharacterController::depenetrate(glm::vec3 pos) {
  if (!collision_object()) return pos;
  for (int i = 0; i < kDepenetrationIterations; ++i) {
    glm::vec3 push(0.0f);
    const float deepest = penetration(pos, push);
    if (deepest > -1e-4f) break;
    pos += push * (-deepest + skin * 0.5f);
  }
  return pos;
}

void CharacterController::place(const glm::vec3& capsule_centre) {
  PhysicsWorld& w = PhysicsWorld::of(engine());
  uint64_t before = Transform::change_count();
  transform().set_position(capsule_centre - transform().rotation() * shape_offset());
  refresh_pose();
  w.accept_own_move(before);
}

bool CharacterController::rests(const glm::vec3& d, uint32_t mask, uint64_t revision) const {
  return rest_.valid && grounded_ && d == rest_.request && mask == rest_.mask && revision == rest_.revision &&
         shape_position() == rest_.centre && step_offset == rest_.step_offset &&
         slope_limit == rest_.slope_limit && skin == rest_.skin && bullet_sweeps == rest_.bullet_sweeps;
}

void CharacterController::remember_rest(const glm::vec3& d, const glm::vec3& start, bool started_grounded,
                                        uint32_t mask) {
  // Only a move straight down that began on the ground and ended exactly where it began: the same
  // move from the same state comes out the same to the last bit, so skipping it changes nothing.
  // Walking, jumping, landing and sliding down steep ground always run.
  rest_.valid =
      started_grounded && grounded_ && d.x == 0.0f && d.z == 0.0f && d.y <= 0.0f && shape_position() == start;
  if (!rest_.valid) return;
  rest_.request = d;
  rest_.centre = shape_position();
  rest_.mask = mask;
  rest_.flags = flags_;
  // Taken after the capsule's own move, so that only what else changes counts.
  rest_.revision = PhysicsWorld::of(engine()).revision(mask);
  rest_.step_offset = step_offset;
  rest_.slope_limit = slope_limit;
  rest_.skin = skin;
  rest_.bullet_sweeps = bullet_sweeps;
}

uint32_t CharacterController::move(glm::vec3 d) {
  flags_ = kCollidedNone;
  if (!is_active_and_enabled() || !glm::all(glm::isfinite(d))) {
    rest_.valid = false;
    return flags_;
  }
  PhysicsWorld& w = PhysicsWorld::of(engine());
  w.sync();
  if (!shape() || !collision_object()) {
    rest_.valid = false;
    transform().translate(d);
    return flags_;
  }
  const uint32_t mask = collision_mask();
  if (rests(d, mask, w.revision(mask))) {
    flags_ = rest_.flags;
    return flags_;
  }
  const glm::vec3 start = shape_position();
  const bool started_grounded = grounded_;
  glm::vec3 pos = depenetrate(start);
  uint32_t flags = kCollidedNone;

  glm::vec3 horizontal(d.x, 0.0f, d.z);
  if (glm::dot(horizontal, horizontal) > 1e-12f) {
    bool blocked = false;
    uint32_t f1 = kCollidedNone;
    glm::vec3 flat = slide(pos, horizontal, blocked, f1);
    if (blocked && grounded_ && step_offset > 0.0f) {
      // Try the same move lifted by the step height, then come back down onto what is there.
      float up = step_offset, fu;
      glm::vec3 n;
      if (sweep(pos, {0.0f, up, 0.0f}, fu, n)) up = std::max(fu * up - skin, 0.0f);
      bool blocked2 = false;
      uint32_t f2 = kCollidedNone;
      glm::vec3 lifted = slide(pos + glm::vec3(0.0f, up, 0.0f), horizontal, blocked2, f2);
      float fd;
      glm::vec3 nd, pd;
      float down = up + skin;
      float feet = pos.y - std::max(height * 0.5f, radius);  // bottom of the capsule before the step
      if (sweep(lifted, {0.0f, -down, 0.0f}, fd, nd, &pd) && pd.y <= feet + step_offset + skin &&
          supports(lifted, nd, pd)) {
        lifted.y -= std::max(fd * down - skin, 0.0f);
        glm::vec2 gain_lifted(lifted.x - pos.x, lifted.z - pos.z), gain_flat(flat.x - pos.x, flat.z - pos.z);
        if (glm::length(gain_lifted) > glm::length(gain_flat) + 1e-4f) {
          flat = lifted;
          f1 = f2;
        }
      }
    }
    pos = flat;
    flags |= f1;
  }

  float fall = 0.0f;
  if (d.y > 0.0f) {
    float f;
    glm::vec3 n;
    if (sweep(pos, {0.0f, d.y, 0.0f}, f, n)) {
      pos.y += std::max(f * d.y - skin, 0.0f);
      flags |= kCollidedAbove;
    } else {
      pos.y += d.y;
    }
  } else {
    fall = -d.y;
  }
  // While grounded, follow the ground down slopes and steps instead of walking off into the air.
  float snap = grounded_ && d.y <= 0.0f ? step_offset : 0.0f;
  float reach = fall + snap;
  grounded_ = false;
  if (reach > 1e-7f) {
    float f;
    glm::vec3 n, p;
    if (sweep(pos, {0.0f, -reach, 0.0f}, f, n, &p)) {
      float travel = f * reach;
      if (supports(pos, n, p)) {
        pos.y -= std::max(travel - skin, 0.0f);
        grounded_ = true;
        ground_normal_ = n;
        flags |= kCollidedBelow;
      } else if (travel <= fall + skin) {
        // Steep ground: land on it and slide the rest of the fall down along it.
        pos.y -= std::max(travel - skin, 0.0f);
        flags |= kCollidedSides;
        glm::vec3 rest(0.0f, -(fall - std::max(travel - skin, 0.0f)), 0.0f);
        glm::vec3 held;
        pos = slide_down(pos, rest, n, flags, held);
        if (held != glm::vec3(0.0f)) {
          grounded_ = true;
          ground_normal_ = held;
          flags |= kCollidedBelow;
        }
      } else {
        pos.y -= fall;
      }
    } else {
      pos.y -= fall;
    }
  }
  place(pos);
  flags_ = flags;
  remember_rest(d, start, started_grounded, mask);
  return flags_;
}

}  // namespace dd
