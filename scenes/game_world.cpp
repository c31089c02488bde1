/*
 * Puts world points on the ground by sampling one shared height map, generated on first use.
 */
#include "scenes/game_world.hpp"

#include "platform/terrain/height_terrain.hpp"
#include "platform/terrain/terrain_generator.hpp"

namespace scenes {

const std::shared_ptr<const dd::HeightTerrainData>& game_height_data() {
  // If the main thread and the load worker both come first, static initialisation makes one wait.
  static const std::shared_ptr<const dd::HeightTerrainData> data =
      std::make_shared<const dd::HeightTerrainData>(dd::generate_game_height_terrain());
  return data;
}

float ground_at(glm::vec2 xz) {
  const dd::GameTerrainLayout layout = dd::game_terrain_layout();
  // The map is sampled relative to the terrain's position; xz.y is world z.
  return layout.terrain_position.y +
         game_height_data()->height_at(xz.x - layout.terrain_position.x, xz.y - layout.terrain_position.z);
}

// A negative above buries the point: -0.9 lies 0.9 below ground.
glm::vec3 on_ground(glm::vec2 xz, float above) {
  return {xz.x, ground_at(xz) + above, xz.y};
}

}  // namespace scenes
