#pragma once
// TextureDetector: a development probe that casts a ray along its forward direction against the
// terrain's collision layer every frame and writes the dominant texture layer at the hit (name and
// index) into `texture`, reading height terrain alphamaps and chunk mesh weights. A component of the
// game scene; main thread only.
#include <glm/glm.hpp>
#include <span>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace dd {
class HeightTerrain;
class Mesh;
class TerrainDigSettings;
struct RaycastHit;
}  // namespace dd

class TextureDetector : public dd::Component {
 public:
  std::string texture;  // "name: {0} | index: {1}" of the last hit
  dd::Ref<dd::TerrainDigSettings> terrainSettings;

  static constexpr float kProbeDistance = 500.0f;

  struct TextureHit {
    int index = 0;
    dd::HeightTerrain* terrain = nullptr;  // none when the hit is neither terrain nor chunk
  };
  static TextureHit GetTextureIndex(const dd::RaycastHit& hit);
  // The strongest of the control sets (4 texture layers each); ties keep the earlier layer.
  static int GetMeshTextureIndex(std::span<const glm::vec4> sets);
  // The strongest layer at the first corner of triangle `triangle` of a chunk mesh (-1: no such
  // triangle), read from the channels of the chunk's material type.
  static int GetChunkTextureIndex(const dd::Mesh& mesh, int material_type, int triangle);
  static int GetTerrainTextureIndex(const glm::vec3& point, const dd::HeightTerrain& terrain);
  static std::vector<float> GetTextureMix(const glm::vec3& point, const dd::HeightTerrain& terrain);
  // The terrain's name for the found layer; "unknown" without a terrain or beyond its layers.
  static std::string layer_name(const TextureHit& found);

 protected:
  void on_start() override;
  void on_frame() override;
};
