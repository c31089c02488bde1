#pragma once
// The game's generated place, shared by the game scene and the main menu's backdrop: the height
// terrain (generated once per process; the same every time) and ground heights on it before any
// digging. Main thread or the scene load's worker (the data is immutable once made).
#include <glm/glm.hpp>
#include <memory>

namespace dd {
struct HeightTerrainData;
}

namespace scenes {

const std::shared_ptr<const dd::HeightTerrainData>& game_height_data();
// World height of the ground at a world x, z (before any digging).
float ground_at(glm::vec2 xz);
glm::vec3 on_ground(glm::vec2 xz, float above = 0.0f);

}  // namespace scenes
