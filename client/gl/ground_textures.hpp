#pragma once
// GroundTextures: the terrain's materials painted in code at start-up (no image files) — grass, soil,
// sand, clay, gravel, stone and bedrock — as tileable RGBA8 squares, one layer each of the texture
// array the terrain shader samples; and which of them a terrain texture layer shows, chosen from its
// name ("Grass", "Dirt", "Rock", ...), else by index. Also the sky's cloud lattice. Pure; any thread.
#include <cstdint>
#include <string_view>
#include <vector>

namespace dd::client {

enum class Ground : int { Grass, Soil, Sand, Clay, Gravel, Stone, Bedrock, Count };

inline constexpr int kGroundCount = static_cast<int>(Ground::Count);

Ground ground_for_layer(std::string_view layer_name, int index);

// `size` x `size` pixels, rows first, 4 bytes a pixel; wraps seamlessly at every edge.
std::vector<uint8_t> ground_pixels(Ground g, int size);

// The lattice the sky's cloud noise interpolates, `size` x `size` cells (a power of two), 4 bytes a
// cell: the random values at the cell's corners (x, y), (x+1, y), (x, y+1) and (x+1, y+1), so one
// fetch gives a pixel all four. Cells wrap at the edges; the first three quarters on each axis are
// lattice points 0 and up, the last quarter the points below 0 (where the sky's octaves reach at first).
std::vector<uint8_t> cloud_lattice_pixels(int size);

}  // namespace dd::client
