#pragma once
// Primitive mesh builders for items, props and UI previews: cube, sphere, cylinder, capsule, plane and
// cone, centred on the origin (the plane lies in XZ, the round shapes stand along +Y). Each has one
// normal and one uv (channel 0) per vertex and one submesh; a triangle (a, b, c) faces the way
// cross(b - a, c - a) points. Pure functions; any thread.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// A profile of (radius, height) points, bottom to top, turned round +Y; every span a band with its
// own normals, so creases stay sharp. Close an end by starting or ending the profile at radius 0.
std::shared_ptr<Mesh> make_lathe(const std::vector<glm::vec2>& profile, int segments = 24);
// A flat outline in XY (star-shaped about its centroid) pushed `depth` along Z, centred on z = 0.
std::shared_ptr<Mesh> make_extrusion(const std::vector<glm::vec2>& outline, float depth);
// A ring round +Y: `radius` to the tube's centre, `tube` its thickness.
std::shared_ptr<Mesh> make_torus(float radius, float tube, int segments = 24, int sides = 10);
// Block capitals (a 5 x 7 grid of `cell` cubes a letter, `depth` thick, letters one cell apart),
// centred on the origin in XY, reading along +X; characters without a glyph leave a gap.
std::shared_ptr<Mesh> make_block_text(std::string_view text, float cell, float depth);

// Builds one mesh out of parts, each placed by a transform and tinted by a vertex colour, so a model
// of many parts is one draw.
class MeshComposer {
 public:
  void add(const Mesh& part, const glm::mat4& transform, const glm::vec4& colour = glm::vec4(1.0f));
  bool empty() const { return positions_.empty(); }
  std::shared_ptr<Mesh> build(const std::string& name) const;

 private:
  std::vector<glm::vec3> positions_, normals_;
  std::vector<glm::vec4> colours_;
  std::vector<uint32_t> triangles_;
};

}  // namespace dd
