/*
 * Computes world poses on demand: only local position, rotation and scale are stored, and readers
 * climb the parent chain to combine them. World setters go the other way, turning their argument
 * into the parent's space before storing it, then call touch() so that pose_changed_at() can
 * reveal stale caches. Points pass through full matrices, scale included, while directions use
 * rotations alone.
 */
#include "platform/core/transform.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_object.hpp"

namespace dd {
namespace {
const Transform* parent_of(const Transform& t) {
  SceneObject* p = t.object().parent();
  return p ? &p->transform() : nullptr;
}
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative angle such as -0.000001 rounds to exactly 360 in the addition above, so this
  // second test brings it back to 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

glm::quat Transform::quat_from_euler(const glm::vec3& d) {
  glm::vec3 r = glm::radians(d);
  glm::quat yaw = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat pitch = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat roll = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(yaw * pitch * roll);
}

glm::vec3 Transform::euler_from_quat(const glm::quat& q) {
  // Inverse of yaw * pitch * roll (Y, X, Z). Matrix m = R; column-major in glm.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float sp = -m[2][1];  // -R(1,2)
  sp = glm::clamp(sp, -1.0f, 1.0f);
  float pitch = std::asin(sp);
  float yaw, roll;
  if (std::abs(sp) < 0.9999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near straight up or down, yaw and roll turn about the same axis, so roll is fixed at 0 and
    // yaw takes the whole turn: pitch 90, yaw 30, roll 10 reads back as 90, 20, 0.
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0.0f;
  }
  return {wrap360(glm::degrees(pitch)), wrap360(glm::degrees(yaw)), wrap360(glm::degrees(roll))};
}

glm::mat4 Transform::local_matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), local_position_);
  m *= glm::mat4_cast(local_rotation_);
  return glm::scale(m, local_scale_);
}

glm::mat4 Transform::local_to_world() const {
  const Transform* p = parent_of(*this);
  return p ? p->local_to_world() * local_matrix() : local_matrix();
}

uint64_t Transform::pose_changed_at() const {
  uint64_t at = changed_at_;
  // Children are not stamped when a parent moves, so the newest stamp on the way to the root
  // decides.
  for (const Transform* p = parent_of(*this); p; p = parent_of(*p)) at = std::max(at, p->changed_at_);
  return at;
}

glm::vec3 Transform::position() const {
  const Transform* p = parent_of(*this);
  return p ? p->transform_point(local_position_) : local_position_;
}

void Transform::set_position(const glm::vec3& pos) {
  const Transform* p = parent_of(*this);
  local_position_ = p ? p->inverse_transform_point(pos) : pos;
  touch();
}

glm::quat Transform::rotation() const {
  const Transform* p = parent_of(*this);
  return p ? glm::normalize(p->rotation() * local_rotation_) : local_rotation_;
}

void Transform::set_rotation(const glm::quat& q) {
  const Transform* p = parent_of(*this);
  local_rotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * q : q);
  touch();
}

glm::vec3 Transform::euler_angles() const {
  return euler_from_quat(rotation());
}
void Transform::set_euler_angles(const glm::vec3& d) {
  set_rotation(quat_from_euler(d));
}
glm::vec3 Transform::local_euler_angles() const {
  return euler_from_quat(local_rotation_);
}
void Transform::set_local_euler_angles(const glm::vec3& d) {
  local_rotation_ = quat_from_euler(d);
  touch();
}

glm::vec3 Transform::lossy_scale() const {
  const Transform* p = parent_of(*this);
  // A componentwise product that ignores rotation, so it is only approximate when a rotated child
  // sits under a non-uniformly scaled parent.
  return p ? p->lossy_scale() * local_scale_ : local_scale_;
}

glm::vec3 Transform::transform_point(const glm::vec3& l) const {
  return glm::vec3(local_to_world() * glm::vec4(l, 1.0f));
}
glm::vec3 Transform::transform_direction(const glm::vec3& l) const {
  return rotation() * l;
}
glm::vec3 Transform::inverse_transform_point(const glm::vec3& w) const {
  return glm::vec3(world_to_local() * glm::vec4(w, 1.0f));
}
glm::vec3 Transform::inverse_transform_direction(const glm::vec3& w) const {
  return glm::inverse(rotation()) * w;
}

void Transform::look_at(const glm::vec3& target, const glm::vec3& up) {
  glm::vec3 f = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it was.
  if (glm::dot(f, f) < 1e-12f) return;
  f = glm::normalize(f);
  glm::vec3 u = up;
  // Looking along `up` would make the cross product below vanish; with the default +Y, world Z
  // takes its place.
  if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = glm::vec3(0, 0, 1);
  glm::vec3 r = glm::normalize(glm::cross(u, f));
  glm::vec3 u2 = glm::cross(f, r);
  glm::mat3 m(r, u2, f);  // columns: right, up, forward
  set_rotation(glm::quat_cast(m));
}

}  // namespace dd
