#pragma once
// Primitive mesh builders for items, props and UI previews: cube, sphere, cylinder, capsule, plane and
// cone, centred on the origin (the plane lies in XZ, the round shapes stand along +Y). Each has one
// normal and one uv (channel 0) per vertex and one submesh; a triangle (a, b, c) faces the way
// cross(b - a, c - a) points. Pure functions; any thread.
#include <memory>

#include "platform/gfx/mesh.hpp"

namespace dd {

// 24 vertices, four per face (so each corner has three vertices with the three face normals).
std::shared_ptr<Mesh> make_cube(const glm::vec3& size = glm::vec3(1.0f));
std::shared_ptr<Mesh> make_sphere(float radius = 0.5f, int segments = 24, int rings = 16);
std::shared_ptr<Mesh> make_cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// `height` is the whole length including both caps.
std::shared_ptr<Mesh> make_capsule(float radius = 0.5f, float height = 2.0f, int segments = 24,
                                   int rings = 8);
std::shared_ptr<Mesh> make_plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 10);
std::shared_ptr<Mesh> make_cone(float radius = 0.5f, float height = 1.0f, int segments = 24);

}  // namespace dd
