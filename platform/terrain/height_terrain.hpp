#pragma once
// HeightTerrain: the plain (undiggable) terrain — a heightmap over a size, an alphamap of texture
// weights per sample with named texture layers, and a heightfield collider on its object's layer. Its
// data also seeds the voxel volume of the digging service. The data part (HeightTerrainData) is plain
// and may be read from any thread; the component is main thread only.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"

namespace dd {

struct TerrainLayer {
  std::string name;
};

struct HeightTerrainData {
  glm::vec3 size{128.0f, 24.0f, 128.0f};  // extent in x and z, height range in y
  int heightmap_resolution = 0;           // samples per side, covering the size edge to edge
  std::vector<float> heights;             // 0..1 of size.y; sample (x, z) at x + resolution * z
  int alphamap_width = 0, alphamap_height = 0;
  std::vector<TerrainLayer> layers;
  std::vector<float> alphamap;  // weight of layer l at sample (x, z): ((x + width * z) * layers + l)

  // Height in metres at a point local to the terrain (bilinear; clamped to the edges).
  float height_at(float x, float z) const;
  // Steepness: the surface normal at a local point.
  glm::vec3 normal_at(float x, float z) const;
  // Weights of every layer for the w x h samples starting at (x, z), sample-major then layer:
  // index ((i + w * j) * layers + l). Samples outside the alphamap take the nearest edge sample.
  std::vector<float> alphamap_weights(int x, int z, int w, int h) const;
  // The layer with the highest weight at a local point (ties keep the lower layer).
  int dominant_layer(float x, float z) const;
};

// Gentle rolling hills with grass, dirt, sand and rock layers; the same seed gives the same terrain.
// `mid` is the mean height and `relief` scales the hills (both as fractions of size.y).
HeightTerrainData generate_height_terrain(uint64_t seed, glm::vec3 size = {128.0f, 24.0f, 128.0f},
                                          int heightmap_resolution = 129, int alphamap_resolution = 128,
                                          float mid = 0.5f, float relief = 1.0f);

// The layer numbers of generated terrains.
namespace terrain_layer {
inline constexpr int Grass = 0;
inline constexpr int Dirt = 1;
inline constexpr int Sand = 2;
inline constexpr int Rock = 3;
// Layers only the ground below the surface shows (no weight in the alphamap).
inline constexpr int Clay = 4;
inline constexpr int Gravel = 5;
inline constexpr int Bedrock = 6;
}  // namespace terrain_layer

class HeightTerrain : public Component {
 public:
  std::shared_ptr<const HeightTerrainData> data = std::make_shared<HeightTerrainData>();
  bool add_collider = true;  // heightfield collider on the object's layer, made when created
  // Where the voxel terrain takes over (world x/z rectangle; empty when min == max): the heightfield
  // drops to the terrain's base there so that it does not cover the dug ground, and the window leaves
  // it undrawn.
  glm::vec2 hole_min{0.0f}, hole_max{0.0f};

  glm::vec3 position() const;  // the object's world position: the terrain's min corner
  glm::vec3 size() const { return data->size; }
  int alphamap_width() const { return data->alphamap_width; }
  int alphamap_height() const { return data->alphamap_height; }
  std::vector<float> alphamap_weights(int x, int z, int w, int h) const {
    return data->alphamap_weights(x, z, w, h);
  }
  const std::vector<TerrainLayer>& layers() const { return data->layers; }
  // World height of the surface below a world point.
  float height_at(glm::vec3 world) const;
  bool in_hole(float world_x, float world_z) const;

 protected:
  void on_create() override;
};

}  // namespace dd
