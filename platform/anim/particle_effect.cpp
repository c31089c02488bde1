/*
 * Spawns particles from the object's transform and moves them by game time. play() restarts the
 * emission clock and emits the burst; each frame simulate() then ages, moves and removes particles
 * before it adds the stream's new ones, so these first move on the next step. A particle reads the
 * transform only at emission and keeps its own motion afterwards. Emission ends separately from
 * the live particles, which fly on.
 */
#include "platform/anim/particle_effect.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace dd {

namespace {
constexpr glm::vec3 kGravity{0.0f, -9.81f, 0.0f};

// A unit vector inside the cone of half-angle `angle` (radians) around `axis`, uniform over the cap.
glm::vec3 in_cone(Random& rng, const glm::vec3& axis, float angle) {
  // Area on a sphere grows evenly with height along the axis, so a uniform z spreads directions
  // evenly; an angle of pi covers the whole sphere.
  float cos_max = std::cos(angle);
  float z = rng.range(cos_max, 1.0f);
  float phi = rng.range(0.0f, 2.0f * std::numbers::pi_v<float>);
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  // A helper parallel to the axis would give a zero cross product that cannot be normalized, so a
  // near-vertical axis uses x.
  glm::vec3 helper = std::fabs(axis.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  glm::vec3 u = glm::normalize(glm::cross(helper, axis));
  glm::vec3 v = glm::cross(axis, u);
  return axis * z + u * (r * std::cos(phi)) + v * (r * std::sin(phi));
}
}  // namespace

void ParticleEffect::play() {
  emitting_ = true;
  emit_time_ = 0.0f;
  emit_debt_ = 0.0f;
  emit(burst);
}

void ParticleEffect::stop(bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
}

void ParticleEffect::emit(int count) {
  Random& rng = engine().random();
  const Transform& t = transform();
  glm::vec3 origin = t.position();
  glm::vec3 axis = t.transform_direction(direction);
  axis = glm::dot(axis, axis) > 1e-12f ? glm::normalize(axis) : glm::vec3(0, 1, 0);
  float scale = t.lossy_scale().x;
  float angle = glm::radians(std::clamp(cone_angle, 0.0f, 180.0f));
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < max_particles; ++i) {
    Particle p;
    glm::vec3 dir = in_cone(rng, axis, angle);
    // The distance is uniform, so starting points crowd toward the centre.
    p.position =
        origin + in_cone(rng, axis, std::numbers::pi_v<float>) * rng.range(0.0f, shape_radius * scale);
    p.velocity = dir * rng.range(speed.x, speed.y) * scale;
    // The floor keeps age / lifetime in simulate() from dividing by zero.
    p.lifetime = std::max(1e-3f, rng.range(lifetime.x, lifetime.y));
    p.size = start_size * scale;
    p.color = start_color;
    particles_.push_back(p);
  }
}

void ParticleEffect::simulate(float dt) {
  if (dt <= 0.0f) return;
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += kGravity * gravity_scale * dt;
    p.position += p.velocity * dt;
    p.color = glm::mix(start_color, end_color, std::min(1.0f, p.age / p.lifetime));
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!emitting_) return;
  emit_time_ += dt;
  if (rate > 0.0f) {
    // Carries fractions between steps: at rate 30 and dt 0.02 the first step owes 0.6 and emits
    // none, the second owes 1.2, emits one and keeps 0.2.
    emit_debt_ += rate * dt;
    int n = static_cast<int>(emit_debt_);
    emit_debt_ -= static_cast<float>(n);
    emit(n);
  }
  if (!looping && emit_time_ >= duration) emitting_ = false;
}

void ParticleEffect::on_start() {
  if (play_on_start) play();
}

void ParticleEffect::on_frame() {
  simulate(engine().clock().delta());
}

}  // namespace dd
