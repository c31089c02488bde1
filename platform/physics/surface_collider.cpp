/*
 * Feeds the triangles of a surface to Bullet and to the ray, sphere and box queries. Sphere and
 * box queries move their volume into collider space and hand a visitor to for_each_triangle; the
 * visitor returns true at the first contact, which ends the walk and becomes the answer. Bullet's
 * shape takes the same walk with a visitor that never stops it. Rays go to raycast_local instead,
 * and their hit is turned back into world space.
 */
#include "platform/physics/surface_collider.hpp"

#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/triangle_tests.hpp"

namespace dd {
namespace {

// Bullet's view of a surface: it asks for the triangles in a box and we walk the collider's cells.
// FAST_CONCAVE_MESH_PROXYTYPE is a concave type Bullet dispatches to its convex-concave algorithm; the
// custom concave type number is shared with the SDF shape and would silently get no contacts.
class SurfaceShape : public btConcaveShape {
 public:
  explicit SurfaceShape(const SurfaceCollider& c) : collider_(c) {
    m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
    // The bounds are copied here, so a shape keeps those of the moment it was built; getAabb does
    // not ask the collider again.
    Bounds b = c.local_bounds();
    lo_ = bt::vec(b.min);
    hi_ = bt::vec(b.max);
  }

  void getAabb(const btTransform& t, btVector3& aabb_min, btVector3& aabb_max) const override {
    btTransformAabb(lo_, hi_, getMargin(), t, aabb_min, aabb_max);
  }

  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabb_min,
                           const btVector3& aabb_max) const override {
    struct Feed : TriangleVisitor {
      btTriangleCallback* cb;
      glm::vec3 lo, hi;
      bool visit(int index, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) override {
        glm::vec3 mn = glm::min(a, glm::min(b, c)), mx = glm::max(a, glm::max(b, c));
        if (glm::any(glm::greaterThan(mn, hi)) || glm::any(glm::lessThan(mx, lo))) return false;
        btVector3 tri[3] = {bt::vec(a), bt::vec(b), bt::vec(c)};
        cb->processTriangle(tri, 0, index);
        return false;
      }
    } feed;
    feed.cb = callback;
    feed.lo = bt::vec(aabb_min);
    feed.hi = bt::vec(aabb_max);
    collider_.for_each_triangle(feed.lo, feed.hi, (feed.lo + feed.hi) * 0.5f, feed);
  }

  void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setValue(0, 0, 0); }
  void setLocalScaling(const btVector3& s) override { scaling_ = s; }
  const btVector3& getLocalScaling() const override { return scaling_; }
  const char* getName() const override { return "SurfaceShape"; }

 private:
  const SurfaceCollider& collider_;
  btVector3 lo_, hi_;
  btVector3 scaling_{1, 1, 1};
};

Bounds oriented_box_bounds(glm::vec3 centre, glm::vec3 half, const glm::mat3& m) {
  // Each box axis adds its absolute reach along x, y and z. A half size of (2, 1, 1) turned 90
  // degrees about z gives (0, 2, 0) + (1, 0, 0) + (0, 0, 1) = (1, 2, 1).
  glm::vec3 e = glm::abs(m[0]) * half.x + glm::abs(m[1]) * half.y + glm::abs(m[2]) * half.z;
  return {centre - e, centre + e};
}

}  // namespace

std::unique_ptr<btCollisionShape> SurfaceCollider::build_shape(glm::vec3, glm::vec3& offset) {
  offset = glm::vec3(0.0f);
  if (empty()) return nullptr;
  // The shape holds a reference to this collider and not a copy of its triangles, so it must not
  // be used after the collider is gone.
  auto s = std::make_unique<SurfaceShape>(*this);
  s->setMargin(0.0f);
  return s;
}

uint32_t SurfaceCollider::next_stamp(size_t triangle_count) const {
  // Growing resets the marks to 0 while stamp_ keeps counting. A stamp handed out is never 0, so a
  // fresh entry reads as not yet visited.
  if (stamps_.size() < triangle_count) stamps_.assign(triangle_count, 0);
  if (++stamp_ == 0) {  // wrapped: forget every old mark
    std::fill(stamps_.begin(), stamps_.end(), 0u);
    stamp_ = 1;
  }
  return stamp_;
}

bool SurfaceCollider::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                              RaycastHit& hit) const {
  if (!shape()) return false;
  glm::quat inv = glm::conjugate(shape_rotation());
  glm::vec3 o = inv * (origin - shape_position());
  glm::vec3 d = inv * direction;
  float t = 0.0f;
  glm::vec3 n(0.0f);
  int triangle = -1;
  if (!raycast_local(o, d, max_distance, t, n, triangle)) return false;
  // Rotation keeps lengths, so t from collider space holds in world space too. It counts in
  // multiples of the direction's length and is a true distance only for a unit direction.
  hit.distance = t;
  hit.point = origin + direction * t;
  hit.normal = glm::normalize(shape_rotation() * n);
  hit.triangle_index = triangle;
  return true;
}

bool SurfaceCollider::overlaps_sphere(glm::vec3 centre, float radius) const {
  if (!shape()) return false;
  struct Touch : TriangleVisitor {
    glm::vec3 c;
    float r;
    bool visit(int, const glm::vec3& a, const glm::vec3& b, const glm::vec3& cc) override {
      // Most triangles of the cells around a sphere lie clear of it; their box says so for a few
      // compares, before the closest-point search.
      glm::vec3 mn = glm::min(a, glm::min(b, cc)), mx = glm::max(a, glm::max(b, cc));
      // Per axis, the gap between the centre and the triangle's box, 0 where the centre lies
      // within its span. Gaps of (3, 4, 0) give 25, which rules the triangle out for radius 4 (16)
      // but not for radius 5.
      glm::vec3 d = glm::max(glm::max(mn - c, c - mx), glm::vec3(0.0f));
      if (glm::dot(d, d) > r * r) return false;
      return tri::sphere_touches(c, r, a, b, cc);
    }
  } touch;
  touch.c = glm::conjugate(shape_rotation()) * (centre - shape_position());
  touch.r = radius;
  touch.reach_centre = touch.c;
  touch.reach_radius = radius;
  return for_each_triangle(touch.c - radius, touch.c + radius, touch.c, touch);
}

bool SurfaceCollider::overlaps_box(glm::vec3 centre, glm::vec3 half_extents, glm::quat rotation) const {
  if (!shape()) return false;
  struct Touch : TriangleVisitor {
    glm::vec3 c, h;
    glm::mat3 to_box;
    bool visit(int, const glm::vec3& a, const glm::vec3& b, const glm::vec3& cc) override {
      return tri::box_touches(h, to_box * (a - c), to_box * (b - c), to_box * (cc - c));
    }
  } touch;
  glm::quat inv = glm::conjugate(shape_rotation());
  touch.c = inv * (centre - shape_position());
  touch.h = half_extents;
  glm::mat3 m = glm::mat3_cast(inv * rotation);  // box axes in collider space
  // The columns of m are the box's axes, so its transpose is the inverse rotation and brings
  // corners into the box's frame, where box_touches needs them.
  touch.to_box = glm::transpose(m);
  Bounds b = oriented_box_bounds(touch.c, half_extents, m);
  return for_each_triangle(b.min, b.max, touch.c, touch);
}

}  // namespace dd
