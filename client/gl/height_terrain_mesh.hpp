#pragma once
// The drawable surface of a height terrain, cut into square tiles that each come at a few levels of
// detail, so the renderer can cull tiles outside the view and draw far ones coarsely (a full-detail
// 257 x 257 heightmap is 131k triangles, most of the frame on a software renderer). Vertices sit on
// heightmap samples (positions local to the terrain's min corner, normals from its slope) and carry
// the alphamap's layer weights in the same channels a chunk mesh of material type 0 uses (uv 1-3, then
// the tangent), so one terrain shader draws both. Quads whose centre lies in the hole (where the voxel
// terrain takes over) are left out; every level keeps the hole's edges among its samples. Tile borders
// and the hole's edge hang a skirt below the ground so the seams between levels, and between a coarse
// level and the voxel terrain, show no gap. Pure; any thread.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/gfx/mesh.hpp"
#include "platform/terrain/height_terrain.hpp"

namespace dd::client {

struct HeightTerrainTiles {
  struct Tile {
    glm::vec3 lo{0.0f}, hi{0.0f};  // bounds, terrain-local
    int first_submesh = 0;         // its level L is submesh first_submesh + L
  };
  static constexpr int kLevels = 4;  // level L steps over 2^L samples
  std::shared_ptr<Mesh> mesh;        // every tile at every level
  std::vector<Tile> tiles;
};

// `hole_min`/`hole_max` are local x/z (empty when min == max); `max_side` caps the vertices per side
// (the heightmap is sampled more coarsely beyond it); a tile spans `tile_quads` quads per side.
HeightTerrainTiles build_height_terrain_tiles(const HeightTerrainData& data, glm::vec2 hole_min,
                                              glm::vec2 hole_max, int max_side = 257, int tile_quads = 32);

// The level a tile is drawn at, from its distance to the eye in metres and the spacing of its samples.
int height_tile_level(float distance, float sample_spacing);

}  // namespace dd::client
