/*
 * Follows a ray to the ground and names the strongest texture layer there. GetTextureIndex splits
 * on what was hit: a chunk is read from the control weights in its mesh vertices, a height terrain
 * from the alphamap cell under the point. Both ways end in a search for the largest weight, whose
 * position is the layer number. layer_name then looks that number up in the terrain's layer list,
 * and on_frame writes the result out.
 */
#include "digging/texture_detector.hpp"

#include <fmt/format.h>

#include <array>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/debug_draw.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "platform/terrain/terrain_dig_service.hpp"

namespace {

constexpr glm::vec4 kProbeLineColor{0.0f, 1.0f, 0.0f, 1.0f};

// Entry `vertex` of one texture-coordinate channel (zero where the mesh has no such channel or
// vertex). Only that entry is decoded: the probe runs every frame, and a chunk's whole channel
// costs thousands of vertices four times over.
glm::vec4 channel_at(const dd::Mesh& mesh, int channel, uint32_t vertex) {
  if (mesh.uv_dimension(channel) == 0) return glm::vec4(0.0f);
  return mesh.uv_at(channel, vertex);
}

// The control sets of one vertex, in the channels the chunk's material type keeps them in.
int read_control_sets(const dd::Mesh& mesh, int material_type, uint32_t vertex,
                      std::array<glm::vec4, 4>& sets) {
  // The returned count says how many sets were filled. Type 1 fills only the first two; the other
  // entries are not written and must not be read.
  switch (material_type) {
    case 2:
      for (int i = 0; i < 4; ++i) sets[i] = channel_at(mesh, i + 1, vertex);
      return 4;
    case 1:
      sets[0] = channel_at(mesh, 2, vertex);
      sets[1] = channel_at(mesh, 3, vertex);
      return 2;
    default:
      for (int i = 0; i < 3; ++i) sets[i] = channel_at(mesh, i + 1, vertex);
      // In this layout the fourth set travels in the vertex's tangent instead of a
      // texture-coordinate channel.
      sets[3] = mesh.tangent_at(vertex);
      return 4;
  }
}

// Truncates toward zero; a sample outside the map (or no number at all) is clamped to its edge.
int sample_index(float f, int count) {
  // The negated test also catches NaN, which fails every comparison; converting it to int below
  // would be undefined. With a count of 512, -3 gives 0, 511.9 gives 511 and 512 gives 511.
  if (!(f >= 0.0f)) return 0;
  if (f >= static_cast<float>(count)) return count - 1;
  return static_cast<int>(f);
}

}  // namespace

void TextureDetector::on_start() {
  terrainSettings = engine().find_component<dd::TerrainDigSettings>();
}

void TextureDetector::on_frame() {
  if (!terrainSettings) return;
  // Turns the layer number into a one-bit mask, so layer 8 becomes 256. The remainder keeps the
  // shift below 32, since a shift by the full width of the type is undefined.
  const uint32_t mask = 1u << (static_cast<uint32_t>(terrainSettings->collision_layer) % 32u);
  const glm::vec3 origin = transform().position();
  auto hit = dd::PhysicsWorld::of(engine()).raycast(origin, transform().forward(), kProbeDistance, mask);
  if (!hit) return;
  dd::DebugDraw::of(engine()).line(origin, hit->point, kProbeLineColor);
  TextureHit found = GetTextureIndex(*hit);
  texture = fmt::format("name: {} | index: {}", layer_name(found), found.index);
}

std::string TextureDetector::layer_name(const TextureHit& found) {
  if (!found.terrain || found.index < 0) return "unknown";
  const auto& layers = found.terrain->layers();
  if (static_cast<size_t>(found.index) >= layers.size()) return "unknown";
  return layers[static_cast<size_t>(found.index)].name;
}

TextureDetector::TextureHit TextureDetector::GetTextureIndex(const dd::RaycastHit& hit) {
  dd::SceneObject* hit_object = hit.collider ? &hit.collider->object() : hit.object;
  if (!hit_object) return {};
  if (auto* chunk = hit_object->get_component<dd::TerrainChunk>()) {
    // The index stays -1 if the chunk has no mesh, and layer_name turns that into "unknown" even
    // though the terrain is known.
    TextureHit out{-1, chunk->terrain()};
    if (const auto& mesh = chunk->mesh())
      out.index = GetChunkTextureIndex(*mesh, chunk->material_type(), hit.triangle_index);
    return out;
  }
  if (auto* terrain = hit_object->get_component<dd::HeightTerrain>())
    return {GetTerrainTextureIndex(hit.point, *terrain), terrain};
  // This result carries index 0, which is also a valid layer; only the null terrain tells the two
  // apart.
  return {};
}

int TextureDetector::GetChunkTextureIndex(const dd::Mesh& mesh, int material_type, int triangle) {
  if (triangle < 0) return -1;
  const auto& tris = mesh.triangles(0);
  // Three entries make one triangle, so triangle 5 starts at entry 15. Only that first corner is
  // read, so the weights are not blended across the triangle.
  const size_t entry = 3 * static_cast<size_t>(triangle);
  if (entry >= tris.size()) return -1;
  std::array<glm::vec4, 4> sets;
  const int count = read_control_sets(mesh, material_type, tris[entry], sets);
  return GetMeshTextureIndex(std::span<const glm::vec4>(sets.data(), static_cast<size_t>(count)));
}

int TextureDetector::GetMeshTextureIndex(std::span<const glm::vec4> sets) {
  // Starting below zero lets a vertex whose weights are all zero yield layer 0, while an empty
  // span leaves -1. Layers are numbered across the sets: component 1 of set 2 is layer 4 * 2 + 1 =
  // 9.
  float best = -1.0f;
  int index = -1;
  for (size_t i = 0; i < sets.size(); ++i)
    for (int j = 0; j < 4; ++j)
      if (sets[i][j] > best) {
        best = sets[i][j];
        index = 4 * static_cast<int>(i) + j;
      }
  return index;
}

int TextureDetector::GetTerrainTextureIndex(const glm::vec3& point, const dd::HeightTerrain& terrain) {
  const std::vector<float> mix = GetTextureMix(point, terrain);
  // Unlike the mesh search this one starts at layer 0, so an empty mix or one without a positive
  // weight gives 0, not -1.
  float best = 0.0f;
  int index = 0;
  for (size_t l = 0; l < mix.size(); ++l)
    if (mix[l] > best) {
      best = mix[l];
      index = static_cast<int>(l);
    }
  return index;
}

std::vector<float> TextureDetector::GetTextureMix(const glm::vec3& point, const dd::HeightTerrain& terrain) {
  const glm::vec3 pos = terrain.position();
  const glm::vec3 size = terrain.size();
  // Rules out a division by zero below and a count of 0, for which sample_index would return -1.
  if (size.x <= 0.0f || size.z <= 0.0f || terrain.alphamap_width() <= 0 || terrain.alphamap_height() <= 0)
    return {};
  // Maps the world position to a cell: on a terrain that starts at x = 100 and is 200 wide, with a
  // map 512 cells wide, x = 150 is a quarter of the way in and gives cell 128.
  const int x = sample_index((point.x - pos.x) / size.x * static_cast<float>(terrain.alphamap_width()),
                             terrain.alphamap_width());
  const int z = sample_index((point.z - pos.z) / size.z * static_cast<float>(terrain.alphamap_height()),
                             terrain.alphamap_height());
  return terrain.alphamap_weights(x, z, 1, 1);
}
