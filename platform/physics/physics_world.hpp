#pragma once
// PhysicsWorld: the engine's one Bullet world (an engine service, created on first use by of()).
// It steps simulated rigid bodies in fixed steps of 1/50 s of game time during the frame's physics
// phase, filters collisions through a per-layer matrix, and answers ray and overlap queries against
// the enabled colliders of active objects. Main thread only.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btRigidBody;

namespace dd {

class Engine;
class Collider;
class SceneObject;

struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  SceneObject* object = nullptr;  // the rigid body's object when the collider belongs to one
  int triangle_index = -1;        // mesh and heightfield colliders only
};

struct Bounds {
  glm::vec3 min{0.0f}, max{0.0f};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 extents() const { return (max - min) * 0.5f; }
  bool intersects(const Bounds& o) const {
    return glm::all(glm::lessThanEqual(min, o.max)) && glm::all(glm::lessThanEqual(o.min, max));
  }
};

class PhysicsWorld {
 public:
  static constexpr float kFixedStep = 1.0f / 50.0f;
  static constexpr int kMaxStepsPerFrame = 5;  // a 0.1 s frame at most; longer stalls drop time

  // The engine's world (created, with its physics-phase hook, on first use).
  static PhysicsWorld& of(Engine& engine);

  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Engine& engine() const { return engine_; }

  // ---- layers: both directions change together ----
  void set_layer_collision(int a, int b, bool collide);
  bool layers_collide(int a, int b) const;
  uint32_t collision_mask(int layer) const;  // the layers that `layer` collides with

  // ---- queries: enabled colliders of active objects whose layer bit is in `mask` ----
  // Closest front-facing hit along the ray (direction need not be normalised).
  std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float max_distance, uint32_t mask);
  // The closest hit of every collider along the ray, nearest first.
  std::vector<RaycastHit> raycast_all(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                      uint32_t mask);
  // Colliders touching the volume. Mesh and heightfield colliders count only where their surface passes
  // through it; convex colliders by real intersection. Ordered by the time the collider entered the world.
  std::vector<Collider*> overlap_sphere(glm::vec3 centre, float radius, uint32_t mask);
  std::vector<Collider*> overlap_box(glm::vec3 centre, glm::vec3 half_extents, glm::quat rotation,
                                     uint32_t mask);
  // Enabled colliders in `mask` whose broadphase box touches `box`, in the order they entered the
  // world (no narrow test: for queries that do their own).
  void colliders_in(const Bounds& box, uint32_t mask, std::vector<Collider*>& out);
  // Whether anything in `mask` touches the volume (stops at the first collider).
  bool check_sphere(glm::vec3 centre, float radius, uint32_t mask);
  // A count that grows whenever what the queries in `mask` can see changes: a collider of those layers
  // joins or leaves the world, is rebuilt (a new grid after a dig), moves, or a body on them is
  // simulated. Equal counts mean every query on `mask` would answer as before; it syncs first.
  uint64_t revision(uint32_t mask);

  // ---- simulation ----
  glm::vec3 gravity() const { return gravity_; }
  void set_gravity(glm::vec3 g);
  // Advances by one fixed step (the frame hook calls it; tests may too).
  void step_fixed();
  int64_t steps_taken() const { return steps_; }
  // Brings colliders up to date with their objects' transforms, layers and settings. Queries and steps
  // call it themselves; it costs nothing when nothing changed.
  void sync();

  // ---- for colliders and bodies ----
  void add_collider(Collider* c);
  void remove_collider(Collider* c);
  void mark_dirty() { dirty_ = true; }
  // What colliders of `layer` present to the queries changed (see revision()).
  void touch_layer(int layer) {
    if (layer >= 0 && layer < 32) ++layer_revisions_[layer];
  }
  // A collider moved its own object and Bullet already knows: if the world was in sync before (the
  // transform change count was `count_before`), it still is.
  void accept_own_move(uint64_t count_before);
  btDiscreteDynamicsWorld& bullet() { return *world_; }
  size_t collider_count() const { return colliders_.size(); }

 private:
  struct Bullet;
  template <class Fn>
  void for_each_candidate(const Bounds& box, uint32_t mask, Fn&& fn);
  void frame_step();
  // The colliders a ray may hit, into ray_found_ in collider order, and the ray's unit direction;
  // false for a ray that hits nothing by its arguments.
  bool ray_candidates(glm::vec3 origin, glm::vec3 direction, float max_distance, uint32_t mask,
                      glm::vec3& dir);

  Engine& engine_;
  std::unique_ptr<Bullet> bt_;
  btDiscreteDynamicsWorld* world_ = nullptr;
  std::vector<Collider*> colliders_;  // in the order they entered the world
  std::vector<Collider*> ray_found_;  // a ray's candidates, kept to spare a ray its allocation
  uint32_t matrix_[32];
  uint64_t layer_revisions_[32] = {};
  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
  double accumulator_ = 0.0;
  int64_t steps_ = 0;
  uint64_t synced_transforms_ = ~uint64_t(0);
  int64_t synced_frame_ = -1;
  bool dirty_ = true;
  uint64_t next_serial_ = 1;
};

}  // namespace dd
