#include "app/player_access.hpp"

#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/physics/first_person_motor.hpp"

namespace dd::app {

FirstPersonMotor* find_player(Engine& e) {
  return e.find_component<FirstPersonMotor>();
}

glm::vec2 look_angles(glm::vec3 from, glm::vec3 to) {
  glm::vec3 d = to - from;
  float yaw = glm::degrees(std::atan2(d.x, d.z));
  float flat = std::sqrt(d.x * d.x + d.z * d.z);
  float pitch = glm::degrees(std::atan2(-d.y, flat));  // positive looks down
  return {yaw, pitch};
}

std::optional<glm::vec3> player_view_position(Engine& e) {
  FirstPersonMotor* p = find_player(e);
  if (!p) return std::nullopt;
  if (p->view) return p->view->transform().position();
  return p->transform().position();
}

std::string player_look(Engine& e, float yaw, float pitch) {
  FirstPersonMotor* p = find_player(e);
  if (!p) return "there is no player in this scene";
  p->set_look(yaw, pitch);
  return "";
}

std::string player_teleport(Engine& e, glm::vec3 position) {
  FirstPersonMotor* p = find_player(e);
  if (!p) return "there is no player in this scene";
  p->transform().set_position(position);
  return "";
}

std::string player_aim(Engine& e, int item_id) {
  FirstPersonMotor* p = find_player(e);
  if (!p) return "there is no player in this scene";
  (void)p;
  return "there is no buried item " + std::to_string(item_id);
}

}  // namespace dd::app
