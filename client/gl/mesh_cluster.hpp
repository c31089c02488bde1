#pragma once
// A coarse stand-in for a far terrain chunk: vertices are merged per cube of a grid (their position,
// normal, colour and every uv channel averaged) and the triangles that collapse are dropped, so a
// chunk seen from afar costs a fraction of its triangles. Vertices within `keep_margin` of a face of
// the box [`box_lo`, `box_hi`] (the chunk's own cube, in the mesh's coordinates) keep their exact
// place: that is where the chunk meets its neighbours, which then meet it without a crack whether they
// are drawn coarse or at full detail. Pure; any thread.
#include <memory>

#include "platform/gfx/mesh.hpp"

namespace dd::client {

std::shared_ptr<Mesh> cluster_mesh(const Mesh& mesh, float cell, glm::vec3 box_lo, glm::vec3 box_hi,
                                   float keep_margin);

}  // namespace dd::client
