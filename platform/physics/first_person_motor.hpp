#pragma once
// FirstPersonMotor: the player's walk and look. Each frame it turns its object's yaw and the view
// child's pitch by Input's look delta (degrees), and walks by Input's move axis at walk_speed with
// gravity through the CharacterController on its object. Scenarios and bots drive it by feeding Input.
// Switch the component off to freeze the player (panels). Main thread only.
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace dd {

class CharacterController;
class SceneObject;

class FirstPersonMotor : public Component {
 public:
  Ref<SceneObject> view;    // the child that carries the camera; pitch turns it
  float walk_speed = 4.0f;  // metres per second
  float look_sensitivity = 1.0f;
  float min_pitch = -85.0f, max_pitch = 85.0f;  // degrees; positive looks down
  float gravity = 9.81f;
  float jump_speed = 0.0f;  // 0: no jumping; otherwise the "Jump" button or Space
  float max_fall_speed = 50.0f;

  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  void set_look(float yaw_degrees, float pitch_degrees);
  float vertical_speed() const { return vertical_speed_; }

 protected:
  void on_start() override;
  void on_frame() override;

 private:
  void apply_look();

  CharacterController* controller_ = nullptr;
  float yaw_ = 0.0f, pitch_ = 0.0f;
  float vertical_speed_ = 0.0f;
};

}  // namespace dd
