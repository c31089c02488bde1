#pragma once
// CharacterController: an upright capsule collider that moves only when asked (move), sweeping through
// the world: it slides along walls, steps up ledges no higher than step_offset, walks up slopes up to
// slope_limit degrees, and keeps a skin of space to what it touches. It applies no gravity itself (the
// motor does); is_grounded() tells whether the last move ended on walkable ground. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/physics/collider.hpp"

namespace dd {

enum CollisionFlags : uint32_t {
  kCollidedNone = 0,
  kCollidedSides = 1,
  kCollidedAbove = 2,
  kCollidedBelow = 4
};

class CharacterController : public Collider {
 public:
  glm::vec3 center{0.0f, 0.9f, 0.0f};  // the object's origin is at the feet
  float radius = 0.4f;
  float height = 1.8f;        // including the caps
  float step_offset = 0.3f;   // highest ledge walked onto
  float slope_limit = 45.0f;  // degrees
  float skin = 0.02f;
  // Sweep with Bullet's convex casts against everything, surfaces included, instead of the exact
  // capsule-triangle sweeps: many times slower, kept as the reference the exact sweeps must match.
  bool bullet_sweeps = false;

  // Moves by `displacement` (world, metres) as far as the world allows; returns CollisionFlags.
  uint32_t move(glm::vec3 displacement);
  bool is_grounded() const { return grounded_; }
  glm::vec3 ground_normal() const { return ground_normal_; }
  uint32_t collision_flags() const { return flags_; }
  // The layers it collides with (default: what the layer matrix gives its object's layer).
  uint32_t collision_mask() const;
  void set_collision_mask(uint32_t mask) {
    mask_ = mask;
    has_mask_ = true;
  }

 protected:
  std::unique_ptr<btCollisionShape> build_shape(glm::vec3 scale, glm::vec3& offset) override;
  bool settings_changed() override;
  bool scales() const override { return false; }
  int static_flags() const override;

 private:
  bool sweep(const glm::vec3& from, const glm::vec3& delta, float& fraction, glm::vec3& normal,
             glm::vec3* point = nullptr) const;
  bool bullet_sweep(const glm::vec3& from, const glm::vec3& delta, float& fraction, glm::vec3& normal,
                    glm::vec3* point) const;
  // The deepest overlap at `pos` (negative metres; 0 when free) and the way out of it.
  float penetration(const glm::vec3& pos, glm::vec3& push) const;
  // Whether a contact (normal, point) below the capsule can carry it: walkable ground or a ledge's edge.
  bool supports(const glm::vec3& capsule_centre, const glm::vec3& n, const glm::vec3& point) const;
  // Moves `pos` along `motion` up to the skin short of the first hit; `motion` keeps what is left and
  // `n` the hit's normal. False when nothing was in the way (all of it done).
  bool advance(glm::vec3& pos, glm::vec3& motion, glm::vec3& n) const;
  glm::vec3 slide(glm::vec3 pos, glm::vec3 delta, bool& blocked, uint32_t& flags) const;
  // Slides the rest of a fall down steep ground whose normal is `n`; `held` becomes the normal of the
  // support where two steep surfaces wedge the capsule between them (zero when nothing holds it).
  glm::vec3 slide_down(glm::vec3 pos, glm::vec3 fall, glm::vec3 n, uint32_t& flags, glm::vec3& held) const;
  glm::vec3 depenetrate(glm::vec3 pos);
  bool walkable(const glm::vec3& n) const;
  // Half the capsule's core segment (the part between the caps' centres), upwards.
  glm::vec3 core_half() const;
  void place(const glm::vec3& capsule_centre);
  // A move that left the capsule where it was, on the ground, with nothing changed since (the same
  // request and settings, the same world, the capsule not moved by anyone else) would come out the
  // same again: standing still costs no sweeps.
  bool rests(const glm::vec3& d, uint32_t mask, uint64_t revision) const;
  void remember_rest(const glm::vec3& d, const glm::vec3& start, bool started_grounded, uint32_t mask);

  bool grounded_ = false;
  glm::vec3 ground_normal_{0.0f, 1.0f, 0.0f};
  uint32_t flags_ = kCollidedNone;
  uint32_t mask_ = 0;
  bool has_mask_ = false;
  mutable std::vector<Collider*> candidates_;  // scratch of the sweeps and the depenetration
  glm::vec3 built_center_{0.0f};
  float built_radius_ = -1.0f, built_height_ = -1.0f;

  struct Rest {
    bool valid = false;
    glm::vec3 request{0.0f}, centre{0.0f};
    uint32_t mask = 0, flags = kCollidedNone;
    uint64_t revision = 0;
    float step_offset = 0.0f, slope_limit = 0.0f, skin = 0.0f;
    bool bullet_sweeps = false;
  } rest_;
};

}  // namespace dd
