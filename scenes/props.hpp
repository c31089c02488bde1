#pragma once
// Props on the height terrain round the dig site, every kind drawn instanced: trees, rocks, grass
// tufts, flowers, and a fence of posts and rails just outside the diggable ground, on which nothing
// stands (a dig would leave it hanging). Placed from a fixed seed, so every run and the main menu's
// backdrop show the same place. Scene builders only; main thread.
#include <glm/glm.hpp>

namespace dd {
class Scene;
struct HeightTerrainData;
}  // namespace dd

namespace scenes {

// Adds the object "Props" with its instanced renderers to `scene`. `terrain_position` is the height
// terrain's corner; `dig_min`/`dig_max` the world x/z rectangle of the diggable ground.
void build_props(dd::Scene& scene, const dd::HeightTerrainData& ground, glm::vec3 terrain_position,
                 glm::vec2 dig_min, glm::vec2 dig_max);

}  // namespace scenes
