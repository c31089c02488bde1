#pragma once
// TerrainPalette: the look of each terrain texture layer without image files: two tones mixed by a
// procedural noise and the noise's scale, chosen from the layer's name ("Grass", "Dirt", "Sand",
// "Rock", ...), else from a fixed palette by index. Pure; any thread.
#include <glm/glm.hpp>
#include <string_view>

namespace dd::client {

struct LayerLook {
  glm::vec3 light{0.5f}, dark{0.4f};
  float scale = 1.0f;  // noise frequency per metre
};

LayerLook layer_look(std::string_view name, int index);

}  // namespace dd::client
