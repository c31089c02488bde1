#include "client/gl/height_terrain_mesh.hpp"

#include <algorithm>

namespace dd::client {

std::shared_ptr<Mesh> build_height_terrain_mesh(const HeightTerrainData& d, glm::vec2 hole_min,
                                                glm::vec2 hole_max, int max_side) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "HeightTerrain";
  int side = std::clamp(d.heightmap_resolution, 2, std::max(2, max_side));
  if (d.heightmap_resolution < 2 ||
      d.heights.size() < static_cast<size_t>(d.heightmap_resolution) * d.heightmap_resolution)
    return mesh;
  const int layers = static_cast<int>(d.layers.size());
  const bool weights =
      layers > 0 && d.alphamap_width > 0 && d.alphamap_height > 0 &&
      d.alphamap.size() >= static_cast<size_t>(d.alphamap_width) * d.alphamap_height * layers;
  const size_t n = static_cast<size_t>(side) * side;
  std::vector<glm::vec3> pos(n), nrm(n);
  std::vector<glm::vec2> uv(n);
  std::vector<glm::vec4> w[4];
  for (auto& c : w) c.assign(n, glm::vec4(0.0f));
  const float step_x = d.size.x / static_cast<float>(side - 1);
  const float step_z = d.size.z / static_cast<float>(side - 1);
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      size_t v = static_cast<size_t>(i) + static_cast<size_t>(side) * j;
      float x = step_x * i, z = step_z * j;
      pos[v] = glm::vec3(x, d.height_at(x, z), z);
      nrm[v] = d.normal_at(x, z);
      uv[v] = glm::vec2(x, z) / 8.0f;
      if (!weights) {
        w[0][v].x = 1.0f;
        continue;
      }
      int ax = std::clamp(static_cast<int>(x / d.size.x * d.alphamap_width), 0, d.alphamap_width - 1);
      int az = std::clamp(static_cast<int>(z / d.size.z * d.alphamap_height), 0, d.alphamap_height - 1);
      const float* a =
          &d.alphamap[(static_cast<size_t>(ax) + static_cast<size_t>(d.alphamap_width) * az) * layers];
      for (int l = 0; l < std::min(layers, 16); ++l) w[l / 4][v][l % 4] = a[l];
    }
  }
  const bool hole = hole_max.x > hole_min.x && hole_max.y > hole_min.y;
  std::vector<uint32_t> tris;
  tris.reserve(static_cast<size_t>(side - 1) * (side - 1) * 6);
  for (int j = 0; j + 1 < side; ++j) {
    for (int i = 0; i + 1 < side; ++i) {
      glm::vec2 c((i + 0.5f) * step_x, (j + 0.5f) * step_z);
      if (hole && c.x > hole_min.x && c.x < hole_max.x && c.y > hole_min.y && c.y < hole_max.y) continue;
      uint32_t a = static_cast<uint32_t>(i + side * j), b = a + 1, e = a + static_cast<uint32_t>(side),
               f = e + 1;
      // Counter-clockwise seen from above (+y): the faces point up.
      tris.insert(tris.end(), {a, e, b, b, e, f});
    }
  }
  mesh->set_vertices(std::move(pos));
  mesh->set_normals(std::move(nrm));
  mesh->set_uvs(0, uv);
  mesh->set_uvs(1, w[0]);
  mesh->set_uvs(2, w[1]);
  mesh->set_uvs(3, w[2]);
  mesh->set_tangents(w[3]);
  mesh->set_triangles(std::move(tris), 0);
  return mesh;
}

}  // namespace dd::client
