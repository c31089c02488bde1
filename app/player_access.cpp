/*
 * Finds the player through the scene's FirstPersonMotor on each call, and reads or changes its
 * view and position. Without a player the commands answer with a reason and the position query
 * with no value. Aiming joins the pieces: it looks up the item by ID, takes the eye position,
 * turns the line between them into angles and sets these on the motor.
 */
#include "app/player_access.hpp"

#include <algorithm>
#include <cmath>

#include "items/dig_items.hpp"
#include "platform/core/engine.hpp"
#include "platform/physics/first_person_motor.hpp"

namespace dd::app {

FirstPersonMotor* find_player(Engine& e) {
  return e.find_component<FirstPersonMotor>();
}

// Yaw is 0 along +z and 90 along +x. From (0, 0, 0) to (1, -1, 0) the flat distance is 1, giving
// yaw 90 and pitch 45.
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

std::vector<DigItems*> buried_items(Engine& e) {
  std::vector<DigItems*> out;
  for (DigItems* d : e.find_components<DigItems>(true))
    if (!d->isOtherItem) out.push_back(d);
  // The stable sort keeps items with equal IDs in the order the engine listed them, so find_item
  // returns the first of them.
  std::stable_sort(out.begin(), out.end(), [](DigItems* a, DigItems* b) { return a->id() < b->id(); });
  return out;
}

DigItems* find_item(Engine& e, int item_id) {
  for (DigItems* d : buried_items(e))
    if (d->id() == item_id) return d;
  return nullptr;
}

std::string player_aim(Engine& e, int item_id) {
  FirstPersonMotor* p = find_player(e);
  if (!p) return "there is no player in this scene";
  DigItems* item = find_item(e, item_id);
  if (!item) return "there is no buried item " + std::to_string(item_id);
  glm::vec3 eye = p->view ? p->view->transform().position() : p->transform().position();
  glm::vec2 a = look_angles(eye, item->transform().position());
  p->set_look(a.x, a.y);
  return "";
}

}  // namespace dd::app
