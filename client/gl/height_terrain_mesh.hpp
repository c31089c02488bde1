#pragma once
// The drawable surface of a height terrain: one vertex per heightmap sample (positions local to the
// terrain's min corner, normals from its slope) carrying the alphamap's layer weights in the same
// channels a chunk mesh of material type 0 uses (uv 1-3, then the tangent), so one terrain shader
// draws both. Quads whose centre lies in the hole (where the voxel terrain takes over) are left out.
// Pure; any thread.
#include <glm/glm.hpp>
#include <memory>

#include "platform/gfx/mesh.hpp"
#include "platform/terrain/height_terrain.hpp"

namespace dd::client {

// `hole_min`/`hole_max` are local x/z (empty when min == max); `max_side` caps the vertices per side
// (the heightmap is sampled more coarsely beyond it).
std::shared_ptr<Mesh> build_height_terrain_mesh(const HeightTerrainData& data, glm::vec2 hole_min,
                                                glm::vec2 hole_max, int max_side = 257);

}  // namespace dd::client
