#include "client/gl/height_terrain_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace dd::client {
namespace {

// How far below the ground a skirt hangs: deeper than the largest step between two levels' surfaces.
constexpr float kSkirtDepth = 3.0f;

// The sample indices a level visits between `from` and `to`: every `step`-th, always the last, and the
// hole's edges (`edges`), so that a coarse level still ends exactly where the voxel terrain begins.
std::vector<int> level_points(int from, int to, int step, std::initializer_list<int> edges) {
  std::vector<int> out;
  for (int i = from; i < to; i += step) out.push_back(i);
  out.push_back(to);
  for (int e : edges)
    if (e > from && e < to) out.push_back(e);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

int height_tile_level(float distance, float sample_spacing) {
  const float samples = distance / std::max(sample_spacing, 1e-4f);
  if (samples < 48.0f) return 0;
  if (samples < 96.0f) return 1;
  if (samples < 160.0f) return 2;
  return HeightTerrainTiles::kLevels - 1;
}

HeightTerrainTiles build_height_terrain_tiles(const HeightTerrainData& d, glm::vec2 hole_min,
                                              glm::vec2 hole_max, int max_side, int tile_quads) {
  HeightTerrainTiles out;
  out.mesh = std::make_shared<Mesh>();
  out.mesh->name = "HeightTerrain";
  if (d.heightmap_resolution < 2 ||
      d.heights.size() < static_cast<size_t>(d.heightmap_resolution) * d.heightmap_resolution)
    return out;
  const int side = std::clamp(d.heightmap_resolution, 2, std::max(2, max_side));
  const int quads = side - 1;
  tile_quads = std::max(1, tile_quads);
  const int layers = static_cast<int>(d.layers.size());
  const bool weights =
      layers > 0 && d.alphamap_width > 0 && d.alphamap_height > 0 &&
      d.alphamap.size() >= static_cast<size_t>(d.alphamap_width) * d.alphamap_height * layers;
  const float step_x = d.size.x / static_cast<float>(quads);
  const float step_z = d.size.z / static_cast<float>(quads);
  const bool hole = hole_max.x > hole_min.x && hole_max.y > hole_min.y;
  auto in_hole = [&](glm::vec2 p) {
    return hole && p.x > hole_min.x && p.x < hole_max.x && p.y > hole_min.y && p.y < hole_max.y;
  };
  // The hole's edges as sample indices (-1 without a hole: no sample lies there).
  const int hx0 = hole ? static_cast<int>(std::lround(hole_min.x / step_x)) : -1;
  const int hx1 = hole ? static_cast<int>(std::lround(hole_max.x / step_x)) : -1;
  const int hz0 = hole ? static_cast<int>(std::lround(hole_min.y / step_z)) : -1;
  const int hz1 = hole ? static_cast<int>(std::lround(hole_max.y / step_z)) : -1;

  std::vector<glm::vec3> pos, nrm;
  std::vector<glm::vec2> uv;
  std::vector<glm::vec4> w[4];
  auto add_vertex = [&](int i, int j, float drop) {
    float x = step_x * static_cast<float>(i), z = step_z * static_cast<float>(j);
    pos.emplace_back(x, d.height_at(x, z) - drop, z);
    nrm.push_back(d.normal_at(x, z));
    uv.emplace_back(glm::vec2(x, z) / 8.0f);
    glm::vec4 lw[4] = {glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f)};
    if (!weights) {
      lw[0].x = 1.0f;
    } else {
      int ax = std::clamp(static_cast<int>(x / d.size.x * d.alphamap_width), 0, d.alphamap_width - 1);
      int az = std::clamp(static_cast<int>(z / d.size.z * d.alphamap_height), 0, d.alphamap_height - 1);
      const float* a =
          &d.alphamap[(static_cast<size_t>(ax) + static_cast<size_t>(d.alphamap_width) * az) * layers];
      for (int l = 0; l < std::min(layers, 16); ++l) lw[l / 4][l % 4] = a[l];
    }
    for (int c = 0; c < 4; ++c) w[c].push_back(lw[c]);
    return static_cast<uint32_t>(pos.size() - 1);
  };

  const int tiles_per_side = (quads + tile_quads - 1) / tile_quads;
  int submesh = 0;
  for (int tj = 0; tj < tiles_per_side; ++tj) {
    for (int ti = 0; ti < tiles_per_side; ++ti) {
      const int i0 = ti * tile_quads, i1 = std::min(quads, i0 + tile_quads);
      const int j0 = tj * tile_quads, j1 = std::min(quads, j0 + tile_quads);
      const int cols = i1 - i0 + 1;
      // The tile's own vertices, so each draw reads one compact block: its samples, then the lowered
      // copies of its border samples that the skirts hang from.
      const uint32_t base = static_cast<uint32_t>(pos.size());
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) add_vertex(i, j, 0.0f);
      auto top = [&](int i, int j) { return base + static_cast<uint32_t>((i - i0) + cols * (j - j0)); };
      std::vector<uint32_t> skirt_index(static_cast<size_t>(cols) * (j1 - j0 + 1), 0);
      auto skirt = [&](int i, int j) {
        uint32_t& s = skirt_index[static_cast<size_t>((i - i0) + cols * (j - j0))];
        if (s == 0) s = add_vertex(i, j, kSkirtDepth);
        return s;
      };

      HeightTerrainTiles::Tile tile;
      tile.first_submesh = submesh;
      tile.lo = glm::vec3(1e30f), tile.hi = glm::vec3(-1e30f);
      for (uint32_t v = base; v < pos.size(); ++v) {
        tile.lo = glm::min(tile.lo, pos[v]);
        tile.hi = glm::max(tile.hi, pos[v]);
      }
      tile.lo.y -= kSkirtDepth;

      for (int level = 0; level < HeightTerrainTiles::kLevels; ++level) {
        const int step = 1 << level;
        const std::vector<int> is = level_points(i0, i1, step, {hx0, hx1}),
                               js = level_points(j0, j1, step, {hz0, hz1});
        std::vector<uint32_t> tris;
        for (size_t b = 0; b + 1 < js.size(); ++b) {
          for (size_t a = 0; a + 1 < is.size(); ++a) {
            glm::vec2 c((is[a] + is[a + 1]) * 0.5f * step_x, (js[b] + js[b + 1]) * 0.5f * step_z);
            if (in_hole(c)) continue;
            uint32_t p = top(is[a], js[b]), q = top(is[a + 1], js[b]), e = top(is[a], js[b + 1]),
                     f = top(is[a + 1], js[b + 1]);
            // Counter-clockwise seen from above (+y): the faces point up.
            tris.insert(tris.end(), {p, e, q, q, e, f});
          }
        }
        // Skirts on the borders shared with another tile (the world's edge has none), both windings
        // so the seam is closed from either side; none where the border runs through the hole.
        auto hang = [&](int ia, int ja, int ib, int jb) {
          glm::vec2 mid((ia + ib) * 0.5f * step_x, (ja + jb) * 0.5f * step_z);
          if (in_hole(mid)) return;
          uint32_t a = top(ia, ja), b = top(ib, jb), sa = skirt(ia, ja), sb = skirt(ib, jb);
          tris.insert(tris.end(), {a, b, sa, sa, b, sb, a, sa, b, b, sa, sb});
        };
        for (size_t k = 0; k + 1 < is.size(); ++k) {
          if (j0 > 0) hang(is[k], j0, is[k + 1], j0);
          if (j1 < quads) hang(is[k], j1, is[k + 1], j1);
        }
        for (size_t k = 0; k + 1 < js.size(); ++k) {
          if (i0 > 0) hang(i0, js[k], i0, js[k + 1]);
          if (i1 < quads) hang(i1, js[k], i1, js[k + 1]);
        }
        // And along the hole's edge, where a coarse level's straight run between two samples leaves
        // a sliver above or below the voxel terrain's finer edge.
        for (int hx : {hx0, hx1})
          if (hole && hx >= i0 && hx <= i1)
            for (size_t k = 0; k + 1 < js.size(); ++k)
              if (js[k] >= hz0 && js[k + 1] <= hz1) hang(hx, js[k], hx, js[k + 1]);
        for (int hz : {hz0, hz1})
          if (hole && hz >= j0 && hz <= j1)
            for (size_t k = 0; k + 1 < is.size(); ++k)
              if (is[k] >= hx0 && is[k + 1] <= hx1) hang(is[k], hz, is[k + 1], hz);
        out.mesh->set_triangles(std::move(tris), submesh++);
      }
      out.tiles.push_back(tile);
    }
  }
  out.mesh->set_vertices(std::move(pos));
  out.mesh->set_normals(std::move(nrm));
  out.mesh->set_uvs(0, uv);
  out.mesh->set_uvs(1, w[0]);
  out.mesh->set_uvs(2, w[1]);
  out.mesh->set_uvs(3, w[2]);
  out.mesh->set_tangents(w[3]);
  return out;
}

}  // namespace dd::client
