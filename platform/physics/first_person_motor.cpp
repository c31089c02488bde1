/*
 * Turns input into yaw, pitch and a displacement for the character controller once per frame. Look
 * is applied first and even while the clock is stopped; walking then uses the new yaw. Vertical
 * speed carries over between frames and is corrected from the controller's ground state before the
 * move and its collision flags after it.
 */
#include "platform/physics/first_person_motor.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtx/compatibility.hpp>
#include "platform/core/engine.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/character_controller.hpp"

namespace dd {
namespace {
// Wraps an angle into -180 to 180, so 350 becomes -10 and the pitch limits work on it.
float signed_degrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}
}  // namespace

void FirstPersonMotor::on_start() {
  controller_ = get_component<CharacterController>();
  yaw_ = signed_degrees(transform().euler_angles().y);
  if (SceneObject* v = view.get())
    pitch_ = std::clamp(signed_degrees(v->transform().local_euler_angles().x), min_pitch, max_pitch);
  apply_look();
}

void FirstPersonMotor::set_look(float yaw_degrees, float pitch_degrees) {
  yaw_ = signed_degrees(yaw_degrees);
  pitch_ = std::clamp(signed_degrees(pitch_degrees), min_pitch, max_pitch);
  apply_look();
}

void FirstPersonMotor::apply_look() {
  transform().set_rotation(glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0)));
  if (SceneObject* v = view.get())
    v->transform().set_local_rotation(glm::angleAxis(glm::radians(pitch_), glm::vec3(1, 0, 0)));
}

void FirstPersonMotor::on_frame() {
  Input& in = Input::of(engine());
  glm::vec2 look = in.look_delta() * look_sensitivity;
  // A non-finite delta is dropped because it would stay in yaw_ for good.
  if (look != glm::vec2(0.0f) && glm::all(glm::isfinite(look))) {
    yaw_ = signed_degrees(yaw_ + look.x);
    pitch_ = std::clamp(pitch_ + look.y, min_pitch, max_pitch);
    apply_look();
  }
  float dt = engine().clock().delta();
  if (dt <= 0.0f) return;  // paused
  if (!controller_) controller_ = get_component<CharacterController>();
  if (!controller_) return;

  glm::vec2 axis = in.move_axis();
  if (!glm::all(glm::isfinite(axis))) axis = glm::vec2(0.0f);
  // Keeps diagonals from being faster: (1, 1) is shortened to length 1, while partial stick input
  // stays as it is.
  if (glm::length(axis) > 1.0f) axis = glm::normalize(axis);
  glm::quat q = glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0));
  glm::vec3 walk = (q * glm::vec3(1, 0, 0) * axis.x + q * glm::vec3(0, 0, 1) * axis.y) * walk_speed;

  if (controller_->is_grounded()) {
    // A small push keeps the controller's ground test touching the ground.
    if (vertical_speed_ < 0.0f) vertical_speed_ = -1.0f;
    if (jump_speed > 0.0f && (in.button_down("Jump") || in.key_down(Key::Space)))
      vertical_speed_ = jump_speed;
  }
  // Gravity also acts on the grounded push: -1 at 9.81 over 0.02 s gives about -1.196.
  vertical_speed_ = std::max(vertical_speed_ - gravity * dt, -max_fall_speed);
  uint32_t flags = controller_->move((walk + glm::vec3(0.0f, vertical_speed_, 0.0f)) * dt);
  // Without this a jump would keep pressing against the ceiling until gravity used up the speed.
  if ((flags & kCollidedAbove) && vertical_speed_ > 0.0f) vertical_speed_ = 0.0f;
}

}  // namespace dd
