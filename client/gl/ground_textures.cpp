/*
 * Paints ground materials and a cloud lattice pixel by pixel from integer and float hashes, so the
 * same arguments give the same image. Value noise, its octave sum and jittered cells are the
 * building blocks; each material function blends colours with them, and ground_pixels picks one
 * function and converts its result to bytes. Patterns tile because lattice indices are wrapped
 * before hashing and the sine bands repeat a whole number of times. The finest grain hashes the
 * pixel's own x and y instead, so it changes with the texture size.
 */
#include "client/gl/ground_textures.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/glm.hpp>
#include <string>

namespace dd::client {
namespace {

uint32_t hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
float hash01(int x, int y, uint32_t seed) {
  uint32_t h =
      hash(static_cast<uint32_t>(x) * 0x9E3779B1U ^ hash(static_cast<uint32_t>(y) + seed * 0x85EBCA77U));
  // 24 bits are what a float holds exactly; the result runs from 0 to 1, both included.
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
// The remainder in C++ keeps the sign of v, so -1 with period 4 gives -1, then 3 after the second
// step.
int wrap(int v, int period) {
  return ((v % period) + period) % period;
}

// Value noise on a lattice of `px` x `py` cells across the texture, so it tiles.
float value_noise(float u, float v, int px, int py, uint32_t seed) {
  float x = u * static_cast<float>(px), y = v * static_cast<float>(py);
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
  // Eases the fraction so the slope is zero at lattice points; plain linear blending would show
  // creases along the cell borders.
  fx = fx * fx * (3.0f - 2.0f * fx);
  fy = fy * fy * (3.0f - 2.0f * fy);
  auto at = [&](int dx, int dy) { return hash01(wrap(xi + dx, px), wrap(yi + dy, py), seed); };
  float a = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
  float b = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
  return a + (b - a) * fy;
}
float fbm(float u, float v, int px, int py, int octaves, uint32_t seed) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    // Each octave doubles the lattice, so it still fits the texture a whole number of times, and
    // shifts the seed so that octaves don't repeat one another.
    sum += amp * value_noise(u, v, px << o, py << o, seed + static_cast<uint32_t>(o) * 101U);
    norm += amp;
    amp *= 0.5f;
  }
  // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that keeps the result within 0 to
  // 1.
  return sum / norm;
}
float fbm(float u, float v, int period, int octaves, uint32_t seed) {
  return fbm(u, v, period, period, octaves, seed);
}

// Jittered cells (`period` across, tiling): the distance to the nearest and second-nearest point and
// the nearest cell's own random value.
struct Cells {
  float d1, d2, id;
};
Cells cells(float u, float v, int period, uint32_t seed) {
  float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  // Starts beyond any distance the 3 x 3 search can find, so the first point always replaces it.
  Cells c{9.0f, 9.0f, 0.0f};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      // Only the hash takes the wrapped cell. The point's position below uses the unwrapped one,
      // so distances stay right across the texture's edge.
      int cx = wrap(xi + dx, period), cy = wrap(yi + dy, period);
      float px = static_cast<float>(xi + dx) + 0.15f + 0.7f * hash01(cx, cy, seed);
      float py = static_cast<float>(yi + dy) + 0.15f + 0.7f * hash01(cx, cy, seed + 7U);
      float d = std::hypot(px - x, py - y);
      if (d < c.d1) {
        // The former nearest point becomes the second nearest; without this step d2 would miss it.
        c.d2 = c.d1;
        c.d1 = d;
        c.id = hash01(cx, cy, seed + 13U);
      } else if (d < c.d2) {
        c.d2 = d;
      }
    }
  return c;
}

glm::vec3 mix3(glm::vec3 a, glm::vec3 b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
// The edges must differ, but e0 may be the larger: the ramp then falls as x grows, which gravel()
// uses.
float smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

glm::vec3 grass(float u, float v, int x, int y) {
  float broad = fbm(u, v, 4, 3, 11);
  glm::vec3 c = mix3({0.20f, 0.38f, 0.10f}, {0.36f, 0.58f, 0.18f}, broad);
  // Blades: short streaks, lighter at their tips, over a darker bed.
  float streak = fbm(u, v, 64, 2, 12);
  // With 64 cells across and 16 down, the noise is stretched four times along v, which makes the
  // streaks; the small shift in u bends them. The shift may pass 1, as the lattice wraps.
  float blade = smooth(0.55f, 0.8f, fbm(u + 0.02f * streak, v, 64, 16, 2, 13));
  c = mix3(c * 0.84f, c * 1.12f, blade);
  if (hash01(x, y, 14) > 0.985f) c = mix3(c, {0.72f, 0.70f, 0.30f}, 0.6f);  // dry flecks
  return c;
}
glm::vec3 soil(float u, float v, int x, int y) {
  float broad = fbm(u, v, 4, 4, 21);
  glm::vec3 c = mix3({0.30f, 0.20f, 0.12f}, {0.50f, 0.35f, 0.21f}, broad);
  c *= 0.88f + 0.24f * hash01(x, y, 22);
  Cells p = cells(u, v, 24, 23);
  // About 28% of the cells pass the id test and show a pebble, 0.22 of a cell in radius; the same
  // id sets its brightness.
  if (p.id > 0.72f && p.d1 < 0.22f) c = mix3(c, glm::vec3(0.58f, 0.52f, 0.44f) * (0.8f + 0.4f * p.id), 0.85f);
  return c;
}
glm::vec3 sand(float u, float v, int x, int y) {
  // Ten whole waves over v, so the ripples meet at the top and bottom edges; a fractional count
  // would leave a seam.
  float ripple = 0.5f + 0.5f * std::sin((v + 0.05f * fbm(u, v, 4, 2, 31)) * 6.2831853f * 10.0f);
  glm::vec3 c =
      mix3({0.74f, 0.64f, 0.42f}, {0.88f, 0.79f, 0.55f}, 0.6f * fbm(u, v, 8, 3, 32) + 0.3f * ripple);
  return c * (0.9f + 0.2f * hash01(x, y, 33));
}
glm::vec3 clay(float u, float v, int x, int y) {
  // Bands laid down in layers, bent a little.
  float warp = fbm(u, v, 4, 3, 41);
  float band = 0.5f + 0.5f * std::sin((v * 7.0f + warp * 1.5f) * 6.2831853f);
  glm::vec3 c =
      mix3({0.52f, 0.27f, 0.16f}, {0.70f, 0.42f, 0.26f}, 0.55f * band + 0.45f * fbm(u, v, 16, 3, 42));
  return c * (0.93f + 0.14f * hash01(x, y, 43));
}
glm::vec3 gravel(float u, float v, int x, int y) {
  Cells p = cells(u, v, 20, 51);
  // d2 - d1 is zero on the border between two cells and grows inwards, so low values mark the dark
  // gaps between stones.
  float edge = smooth(0.0f, 0.12f, p.d2 - p.d1);
  glm::vec3 stone = mix3({0.42f, 0.39f, 0.35f}, {0.68f, 0.64f, 0.58f}, p.id);
  if (p.id > 0.8f) stone = mix3(stone, {0.55f, 0.42f, 0.30f}, 0.6f);
  // Falls from 1.1 at the stone's point to 0.8 at 0.4 of a cell and beyond.
  stone *= 0.8f + 0.3f * smooth(0.4f, 0.0f, p.d1);  // rounded: lighter towards the middle
  glm::vec3 c = mix3({0.22f, 0.18f, 0.14f}, stone, edge);
  return c * (0.92f + 0.16f * hash01(x, y, 52));
}
glm::vec3 stone(float u, float v, int x, int y) {
  float broad = fbm(u, v, 4, 5, 61);
  glm::vec3 c = mix3({0.36f, 0.36f, 0.36f}, {0.62f, 0.61f, 0.58f}, broad);
  Cells p = cells(u, v, 6, 62);
  // The same border distance as in gravel, but over fewer, larger cells and a narrower band, which
  // gives thin cracks.
  float crack = 1.0f - smooth(0.0f, 0.035f, p.d2 - p.d1);
  c = mix3(c, c * 0.45f, crack);
  return c * (0.9f + 0.2f * hash01(x, y, 63));
}
glm::vec3 bedrock(float u, float v, int x, int y) {
  float broad = fbm(u, v, 4, 5, 71);
  glm::vec3 c = mix3({0.12f, 0.12f, 0.15f}, {0.30f, 0.29f, 0.32f}, broad);
  // Veins follow the contour where the noise crosses 0.5, fading out 0.05 to either side.
  float vein = 1.0f - smooth(0.0f, 0.05f, std::fabs(fbm(u, v, 3, 3, 72) - 0.5f));
  c = mix3(c, {0.45f, 0.44f, 0.46f}, vein * 0.7f);
  return c * (0.85f + 0.3f * hash01(x, y, 73));
}

}  // namespace

Ground ground_for_layer(std::string_view layer_name, int index) {
  std::string n(layer_name);
  std::transform(n.begin(), n.end(), n.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
  // The first match wins, so order matters: "bedrock" must come before "rock", and "Sandstone"
  // becomes Sand. The generic "ground" is among the last words tried.
  if (has("grass") || has("moss")) return Ground::Grass;
  if (has("sand")) return Ground::Sand;
  if (has("bedrock")) return Ground::Bedrock;
  if (has("gravel")) return Ground::Gravel;
  if (has("clay")) return Ground::Clay;
  if (has("rock") || has("stone")) return Ground::Stone;
  if (has("dirt") || has("soil") || has("mud") || has("earth") || has("ground")) return Ground::Soil;
  // Unmatched names cycle through the seven materials, and a negative index still lands in range:
  // -1 gives 6, Bedrock.
  return static_cast<Ground>(((index % kGroundCount) + kGroundCount) % kGroundCount);
}

std::vector<uint8_t> ground_pixels(Ground g, int size) {
  size = std::max(size, 1);
  std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples at pixel centres, so the first and last columns are one pixel apart across the
      // wrap rather than duplicates.
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      glm::vec3 c;
      switch (g) {
        case Ground::Grass:
          c = grass(u, v, x, y);
          break;
        case Ground::Soil:
          c = soil(u, v, x, y);
          break;
        case Ground::Sand:
          c = sand(u, v, x, y);
          break;
        case Ground::Clay:
          c = clay(u, v, x, y);
          break;
        case Ground::Gravel:
          c = gravel(u, v, x, y);
          break;
        case Ground::Stone:
          c = stone(u, v, x, y);
          break;
        // Takes Bedrock and also any value outside the named materials, so c is set on every path.
        default:
          c = bedrock(u, v, x, y);
          break;
      }
      uint8_t* p = &out[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
      p[3] = 255;
    }
  return out;
}

namespace {

// The random value at a cloud lattice point, worked out as the sky shader once did per pixel, so
// the clouds keep their shapes.
float cloud_hash(float x, float y) {
  // Subtracting the floor keeps the fraction within 0 to 1 for negative points too, which the
  // lattice's last quarter passes in.
  auto fract = [](glm::vec3 v) { return v - glm::floor(v); };
  glm::vec3 q = fract(glm::vec3(x, y, x) * 0.1031f);
  q += glm::dot(q, glm::vec3(q.y, q.z, q.x) + 33.33f);
  const float h = (q.x + q.y) * q.z;
  return h - std::floor(h);
}

}  // namespace

std::vector<uint8_t> cloud_lattice_pixels(int size) {
  std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  // With size 8, cells 0 to 5 stay as they are, while 6 and 7 become -2 and -1.
  auto point = [&](int c) { return static_cast<float>(c < size - size / 4 ? c : c - size); };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &out[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      for (int k = 0; k < 4; ++k) {
        // Bit 0 of k steps in x and bit 1 in y, so byte 2 holds corner (x, y+1). Wrapping comes
        // before point(), so neighbouring cells agree on the corners they share, even across the
        // edge.
        const int cx = (x + (k & 1)) % size, cy = (y + (k >> 1)) % size;
        p[k] = static_cast<uint8_t>(std::lround(cloud_hash(point(cx), point(cy)) * 255.0f));
      }
    }
  return out;
}

}  // namespace dd::client
