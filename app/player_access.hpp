#pragma once
// The player as the scenario runner, the bot and the snapshot see it: its view (yaw, pitch), its
// position, and aiming the view at a buried item. The player is the object with the first-person
// motor of the game scene. Main thread only.
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

class DigItems;

namespace dd {
class Engine;
class FirstPersonMotor;
}  // namespace dd

namespace dd::app {

FirstPersonMotor* find_player(Engine& e);

// Each returns an empty string on success, or the reason it could not be done.
std::string player_look(Engine& e, float yaw, float pitch);
std::string player_teleport(Engine& e, glm::vec3 position);
std::string player_aim(Engine& e, int item_id);
// Every buried item of the scene (inactive ones too, stalls and other items left out), by ID.
std::vector<DigItems*> buried_items(Engine& e);
DigItems* find_item(Engine& e, int item_id);
// The yaw and pitch that make the view at `from` look at `to`.
glm::vec2 look_angles(glm::vec3 from, glm::vec3 to);
// The world position of the player's view (its camera), when there is a player.
std::optional<glm::vec3> player_view_position(Engine& e);

}  // namespace dd::app
