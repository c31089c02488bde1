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

// Builds the tiles' shared vertex arrays and each tile's triangles, level by level.
class TileBuilder {
 public:
  TileBuilder(const HeightTerrainData& d, glm::vec2 hole_min, glm::vec2 hole_max, int quads)
      : d_(d),
        quads_(quads),
        layers_(static_cast<int>(d.layers.size())),
        step_x_(d.size.x / static_cast<float>(quads)),
        step_z_(d.size.z / static_cast<float>(quads)),
        hole_min_(hole_min),
        hole_max_(hole_max),
        hole_(hole_max.x > hole_min.x && hole_max.y > hole_min.y) {
    weights_ = layers_ > 0 && d.alphamap_width > 0 && d.alphamap_height > 0 &&
               d.alphamap.size() >= static_cast<size_t>(d.alphamap_width) * d.alphamap_height * layers_;
    // The hole's edges as sample indices (-1 without a hole: no sample lies there).
    hx0_ = hole_ ? static_cast<int>(std::lround(hole_min.x / step_x_)) : -1;
    hx1_ = hole_ ? static_cast<int>(std::lround(hole_max.x / step_x_)) : -1;
    hz0_ = hole_ ? static_cast<int>(std::lround(hole_min.y / step_z_)) : -1;
    hz1_ = hole_ ? static_cast<int>(std::lround(hole_max.y / step_z_)) : -1;
  }

  // Adds the tile of quads [i0, i1] x [j0, j1]: its vertices, and one submesh per level from `submesh`.
  HeightTerrainTiles::Tile add_tile(Mesh& mesh, int i0, int i1, int j0, int j1, int& submesh) {
    i0_ = i0, i1_ = i1, j0_ = j0, j1_ = j1;
    cols_ = i1 - i0 + 1;
    // The tile's own vertices, so each draw reads one compact block: its samples, then the lowered
    // copies of its border samples that the skirts hang from.
    base_ = static_cast<uint32_t>(pos_.size());
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) add_vertex(i, j, 0.0f);
    skirt_index_.assign(static_cast<size_t>(cols_) * (j1 - j0 + 1), 0);

    HeightTerrainTiles::Tile tile;
    tile.first_submesh = submesh;
    tile.lo = glm::vec3(1e30f), tile.hi = glm::vec3(-1e30f);
    for (uint32_t v = base_; v < pos_.size(); ++v) {
      tile.lo = glm::min(tile.lo, pos_[v]);
      tile.hi = glm::max(tile.hi, pos_[v]);
    }
    tile.lo.y -= kSkirtDepth;
    for (int level = 0; level < HeightTerrainTiles::kLevels; ++level)
      mesh.set_triangles(level_triangles(level), submesh++);
    return tile;
  }

  void finish(Mesh& mesh) {
    mesh.set_vertices(std::move(pos_));
    mesh.set_normals(std::move(nrm_));
    mesh.set_uvs(0, uv_);
    mesh.set_uvs(1, w_[0]);
    mesh.set_uvs(2, w_[1]);
    mesh.set_uvs(3, w_[2]);
    mesh.set_tangents(w_[3]);
  }

 private:
  bool in_hole(glm::vec2 p) const {
    return hole_ && p.x > hole_min_.x && p.x < hole_max_.x && p.y > hole_min_.y && p.y < hole_max_.y;
  }

  uint32_t add_vertex(int i, int j, float drop) {
    float x = step_x_ * static_cast<float>(i), z = step_z_ * static_cast<float>(j);
    pos_.emplace_back(x, d_.height_at(x, z) - drop, z);
    nrm_.push_back(d_.normal_at(x, z));
    uv_.emplace_back(glm::vec2(x, z) / 8.0f);
    glm::vec4 lw[4] = {glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f)};
    if (!weights_) {
      lw[0].x = 1.0f;
    } else {
      int ax = std::clamp(static_cast<int>(x / d_.size.x * d_.alphamap_width), 0, d_.alphamap_width - 1);
      int az = std::clamp(static_cast<int>(z / d_.size.z * d_.alphamap_height), 0, d_.alphamap_height - 1);
      const float* a =
          &d_.alphamap[(static_cast<size_t>(ax) + static_cast<size_t>(d_.alphamap_width) * az) * layers_];
      for (int l = 0; l < std::min(layers_, 16); ++l) lw[l / 4][l % 4] = a[l];
    }
    for (int c = 0; c < 4; ++c) w_[c].push_back(lw[c]);
    return static_cast<uint32_t>(pos_.size() - 1);
  }

  uint32_t top(int i, int j) const { return base_ + static_cast<uint32_t>((i - i0_) + cols_ * (j - j0_)); }

  uint32_t skirt(int i, int j) {
    uint32_t& s = skirt_index_[static_cast<size_t>((i - i0_) + cols_ * (j - j0_))];
    if (s == 0) s = add_vertex(i, j, kSkirtDepth);
    return s;
  }

  // A skirt under the edge from sample (ia, ja) to (ib, jb), both windings so the seam is closed from
  // either side; none where the edge runs through the hole.
  void hang(std::vector<uint32_t>& tris, int ia, int ja, int ib, int jb) {
    glm::vec2 mid((ia + ib) * 0.5f * step_x_, (ja + jb) * 0.5f * step_z_);
    if (in_hole(mid)) return;
    uint32_t a = top(ia, ja), b = top(ib, jb), sa = skirt(ia, ja), sb = skirt(ib, jb);
    tris.insert(tris.end(), {a, b, sa, sa, b, sb, a, sa, b, b, sa, sb});
  }

  // The current tile's triangles at one level: every (1 << level)-th sample, with skirts.
  std::vector<uint32_t> level_triangles(int level) {
    const int step = 1 << level;
    const std::vector<int> is = level_points(i0_, i1_, step, {hx0_, hx1_}),
                           js = level_points(j0_, j1_, step, {hz0_, hz1_});
    std::vector<uint32_t> tris;
    for (size_t b = 0; b + 1 < js.size(); ++b) {
      for (size_t a = 0; a + 1 < is.size(); ++a) {
        glm::vec2 c((is[a] + is[a + 1]) * 0.5f * step_x_, (js[b] + js[b + 1]) * 0.5f * step_z_);
        if (in_hole(c)) continue;
        uint32_t p = top(is[a], js[b]), q = top(is[a + 1], js[b]), e = top(is[a], js[b + 1]),
                 f = top(is[a + 1], js[b + 1]);
        // Counter-clockwise seen from above (+y): the faces point up.
        tris.insert(tris.end(), {p, e, q, q, e, f});
      }
    }
    // Skirts on the borders shared with another tile (the world's edge has none).
    for (size_t k = 0; k + 1 < is.size(); ++k) {
      if (j0_ > 0) hang(tris, is[k], j0_, is[k + 1], j0_);
      if (j1_ < quads_) hang(tris, is[k], j1_, is[k + 1], j1_);
    }
    for (size_t k = 0; k + 1 < js.size(); ++k) {
      if (i0_ > 0) hang(tris, i0_, js[k], i0_, js[k + 1]);
      if (i1_ < quads_) hang(tris, i1_, js[k], i1_, js[k + 1]);
    }
    // And along the hole's edge, where a coarse level's straight run between two samples leaves
    // a sliver above or below the voxel terrain's finer edge.
    for (int hx : {hx0_, hx1_})
      if (hole_ && hx >= i0_ && hx <= i1_)
        for (size_t k = 0; k + 1 < js.size(); ++k)
          if (js[k] >= hz0_ && js[k + 1] <= hz1_) hang(tris, hx, js[k], hx, js[k + 1]);
    for (int hz : {hz0_, hz1_})
      if (hole_ && hz >= j0_ && hz <= j1_)
        for (size_t k = 0; k + 1 < is.size(); ++k)
          if (is[k] >= hx0_ && is[k + 1] <= hx1_) hang(tris, is[k], hz, is[k + 1], hz);
    return tris;
  }

  const HeightTerrainData& d_;
  const int quads_, layers_;
  const float step_x_, step_z_;
  const glm::vec2 hole_min_, hole_max_;
  const bool hole_;
  bool weights_ = false;
  int hx0_, hx1_, hz0_, hz1_;

  std::vector<glm::vec3> pos_, nrm_;
  std::vector<glm::vec2> uv_;
  std::vector<glm::vec4> w_[4];

  // The tile being built.
  int i0_ = 0, i1_ = 0, j0_ = 0, j1_ = 0, cols_ = 1;
  uint32_t base_ = 0;
  std::vector<uint32_t> skirt_index_;
};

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
  TileBuilder builder(d, hole_min, hole_max, quads);
  const int tiles_per_side = (quads + tile_quads - 1) / tile_quads;
  int submesh = 0;
  for (int tj = 0; tj < tiles_per_side; ++tj) {
    for (int ti = 0; ti < tiles_per_side; ++ti) {
      const int i0 = ti * tile_quads, i1 = std::min(quads, i0 + tile_quads);
      const int j0 = tj * tile_quads, j1 = std::min(quads, j0 + tile_quads);
      out.tiles.push_back(builder.add_tile(*out.mesh, i0, i1, j0, j1, submesh));
    }
  }
  builder.finish(*out.mesh);
  return out;
}

}  // namespace dd::client
