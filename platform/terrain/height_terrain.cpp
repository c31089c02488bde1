/*
 * Builds a heightmap terrain from a seed, answers height, normal and texture-weight queries on it,
 * and gives its scene object a matching collider. Generation fills the heights first and then
 * derives the alphamap from them through the same height and normal queries that callers use, so
 * that order must stay. The data works in terrain-local metres; the component shifts world points
 * by its object's position before asking it. When the component is created, it hands the collider
 * its own copy of the heights, with the hole flattened.
 */
#include "platform/terrain/height_terrain.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/core/scene_object.hpp"
#include "platform/physics/heightfield_collider.hpp"

namespace dd {

// Gives 0 when there are fewer than 2 samples per side or the array is too short for the
// resolution.
float HeightTerrainData::height_at(float x, float z) const {
  const int n = heightmap_resolution;
  if (n < 2 || heights.size() < static_cast<size_t>(n) * n) return 0.0f;
  float fx = std::clamp(x / size.x * static_cast<float>(n - 1), 0.0f, static_cast<float>(n - 1));
  float fz = std::clamp(z / size.z * static_cast<float>(n - 1), 0.0f, static_cast<float>(n - 1));
  // The cell index stops at n - 2 so that ix + 1 stays in the array. At the far edge of 129
  // samples fx is 128, so ix is 127 and tx is 1, which yields the last sample.
  int ix = std::min(static_cast<int>(fx), n - 2), iz = std::min(static_cast<int>(fz), n - 2);
  float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
  auto h = [&](int a, int b) { return heights[static_cast<size_t>(a + n * b)]; };
  float a = h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * tx;
  float b = h(ix, iz + 1) + (h(ix + 1, iz + 1) - h(ix, iz + 1)) * tx;
  return (a + (b - a) * tz) * size.y;
}

glm::vec3 HeightTerrainData::normal_at(float x, float z) const {
  // One sample spacing along x, 1 m for 129 samples over 128 m; the fallback avoids dividing by
  // zero.
  const float e = heightmap_resolution > 1 ? size.x / static_cast<float>(heightmap_resolution - 1) : 1.0f;
  float dx = (height_at(x + e, z) - height_at(x - e, z)) / (2 * e);
  float dz = (height_at(x, z + e) - height_at(x, z - e)) / (2 * e);
  return glm::normalize(glm::vec3(-dx, 1.0f, -dz));
}

std::vector<float> HeightTerrainData::alphamap_weights(int x, int z, int w, int h) const {
  const size_t L = layers.size();
  std::vector<float> out;
  if (w <= 0 || h <= 0 || L == 0) return out;
  // Sized and zeroed before the alphamap is checked, so a missing or short alphamap still yields w
  // * h * L values that callers can index.
  out.resize(static_cast<size_t>(w) * h * L, 0.0f);
  if (alphamap_width <= 0 || alphamap_height <= 0 ||
      alphamap.size() < static_cast<size_t>(alphamap_width) * alphamap_height * L)
    return out;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int sx = std::clamp(x + i, 0, alphamap_width - 1), sz = std::clamp(z + j, 0, alphamap_height - 1);
      const float* src = &alphamap[(static_cast<size_t>(sx) + static_cast<size_t>(alphamap_width) * sz) * L];
      std::copy(src, src + L, &out[(static_cast<size_t>(i) + static_cast<size_t>(w) * j) * L]);
    }
  return out;
}

int HeightTerrainData::dominant_layer(float x, float z) const {
  const size_t L = layers.size();
  if (alphamap_width <= 0 || alphamap_height <= 0 || L == 0 ||
      alphamap.size() < static_cast<size_t>(alphamap_width) * alphamap_height * L)
    return 0;
  // Scales by the full width, as each sample covers a cell: over 128 m with 128 samples, x = 5.7
  // falls in sample 5, and x = 128 is clamped back to 127.
  int sx =
      std::clamp(static_cast<int>(x / size.x * static_cast<float>(alphamap_width)), 0, alphamap_width - 1);
  int sz =
      std::clamp(static_cast<int>(z / size.z * static_cast<float>(alphamap_height)), 0, alphamap_height - 1);
  const float* w = &alphamap[(static_cast<size_t>(sx) + static_cast<size_t>(alphamap_width) * sz) * L];
  int best = 0;
  for (size_t l = 1; l < L; ++l)
    if (w[l] > w[best]) best = static_cast<int>(l);
  return best;
}

namespace {
// Smooth value noise on a seeded lattice.
struct ValueNoise {
  static constexpr int kN = 64;
  float lattice[kN * kN];
  explicit ValueNoise(std::mt19937_64& rng) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (float& v : lattice) v = u(rng);
  }
  float at(float x, float z) const {
    // Floor, not truncation, keeps the fraction in 0..1 for negative coordinates too.
    float fx = std::floor(x), fz = std::floor(z);
    int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    float tx = x - fx, tz = z - fz;
    // Eases the fractions so the slope is zero at lattice lines and neighbouring cells join
    // without creases.
    tx = tx * tx * (3 - 2 * tx), tz = tz * tz * (3 - 2 * tz);
    // Wraps both ways, so the noise repeats every 64 units: -1 becomes 63 and 64 becomes 0.
    auto l = [&](int a, int b) { return lattice[((a % kN + kN) % kN) + kN * ((b % kN + kN) % kN)]; };
    float a = l(ix, iz) + (l(ix + 1, iz) - l(ix, iz)) * tx;
    float b = l(ix, iz + 1) + (l(ix + 1, iz + 1) - l(ix, iz + 1)) * tx;
    return a + (b - a) * tz;
  }
};
}  // namespace

HeightTerrainData generate_height_terrain(uint64_t seed, glm::vec3 size, int res, int alpha_res, float mid,
                                          float relief) {
  HeightTerrainData d;
  d.size = size;
  d.heightmap_resolution = std::max(res, 2);
  std::mt19937_64 rng(seed);
  // All three draw from one generator in this order; reordering them or adding one in between
  // changes the terrain a seed gives.
  ValueNoise hills(rng), detail(rng), patches(rng);
  const int n = d.heightmap_resolution;
  d.heights.resize(static_cast<size_t>(n) * n);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      float wx = static_cast<float>(x) / static_cast<float>(n - 1) * size.x;
      float wz = static_cast<float>(z) / static_cast<float>(n - 1) * size.z;
      // Broad hills of a few metres with a little detail, around the middle of the height range.
      float h = mid + relief * (0.16f * hills.at(wx / 40.0f, wz / 40.0f) +
                                0.05f * detail.at(wx / 12.0f, wz / 12.0f) +
                                0.015f * detail.at(wx / 4.0f + 17.0f, wz / 4.0f));
      d.heights[static_cast<size_t>(x + n * z)] = std::clamp(h, 0.0f, 1.0f);
    }
  // The order must match the terrain_layer numbers, which index the weights below. A new layer
  // also needs a larger `w`, since L entries of it are copied.
  d.layers = {{"Grass"}, {"Dirt"}, {"Sand"}, {"Rock"}, {"Clay"}, {"Gravel"}, {"Bedrock"}};
  d.alphamap_width = d.alphamap_height = std::max(alpha_res, 1);
  const size_t L = d.layers.size();
  d.alphamap.assign(static_cast<size_t>(d.alphamap_width) * d.alphamap_height * L, 0.0f);
  for (int z = 0; z < d.alphamap_height; ++z)
    for (int x = 0; x < d.alphamap_width; ++x) {
      // Samples sit at cell centres, matching the lookup in dominant_layer, whereas heights run
      // edge to edge.
      float wx = (static_cast<float>(x) + 0.5f) / static_cast<float>(d.alphamap_width) * size.x;
      float wz = (static_cast<float>(z) + 0.5f) / static_cast<float>(d.alphamap_height) * size.z;
      // Undoes mid and relief so that 0.5 is the mean height and the sand threshold follows the
      // hills at any relief; the floor avoids dividing by zero on flat terrain.
      float h = (d.height_at(wx, wz) / size.y - mid) / std::max(relief, 1e-3f) + 0.5f;
      float slope = 1.0f - d.normal_at(wx, wz).y;
      float w[terrain_layer::Bedrock + 1] = {};
      // Sand starts below 0.44 and is full from about 0.357 down.
      w[terrain_layer::Sand] = std::clamp((0.44f - h) * 12.0f, 0.0f, 1.0f);
      // Slope is 1 minus the cosine of the steepness: rock starts at about 20 degrees (0.06) and
      // is full at about 26 (0.10).
      w[terrain_layer::Rock] = std::clamp((slope - 0.06f) * 25.0f, 0.0f, 1.0f);
      w[terrain_layer::Dirt] = std::clamp(patches.at(wx / 9.0f, wz / 9.0f) * 2.0f - 0.6f, 0.0f, 1.0f);
      // Grass takes what the others leave, so it must come last. The sum is then at least 1: sand
      // 0.3 alone gives grass 0.7, while full sand and full rock give 0.5 each after the division.
      w[terrain_layer::Grass] = std::max(0.0f, 1.0f - w[1] - w[2] - w[3]);
      float sum = w[0] + w[1] + w[2] + w[3];
      float* dst = &d.alphamap[(static_cast<size_t>(x) + static_cast<size_t>(d.alphamap_width) * z) * L];
      for (size_t l = 0; l < L; ++l) dst[l] = w[l] / sum;
    }
  return d;
}

glm::vec3 HeightTerrain::position() const {
  return object().transform().position();
}

float HeightTerrain::height_at(glm::vec3 world) const {
  glm::vec3 p = position();
  return p.y + data->height_at(world.x - p.x, world.z - p.z);
}

// The rectangle's y components hold world z, and its edges count as inside.
bool HeightTerrain::in_hole(float x, float z) const {
  return hole_min != hole_max && x >= hole_min.x && x <= hole_max.x && z >= hole_min.y && z <= hole_max.y;
}

void HeightTerrain::on_create() {
  if (!add_collider || get_component<HeightfieldCollider>()) return;
  const int n = data->heightmap_resolution;
  if (n < 2) return;
  // A copy, because the shared data is const and must keep its real heights inside the hole.
  std::vector<float> h = data->heights;
  glm::vec3 p = position();
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      float wx = p.x + static_cast<float>(x) / static_cast<float>(n - 1) * data->size.x;
      float wz = p.z + static_cast<float>(z) / static_cast<float>(n - 1) * data->size.z;
      if (in_hole(wx, wz)) h[static_cast<size_t>(x + n * z)] = 0.0f;
    }
  object().add_component<HeightfieldCollider>()->set_heights(n, n, std::move(h), data->size);
}

}  // namespace dd
