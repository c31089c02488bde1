#pragma once
// GroundTextures: the terrain's materials painted in code at start-up (no image files) — grass, soil,
// sand, clay, gravel, stone and bedrock — as tileable RGBA8 squares, one layer each of the texture
// array the terrain shader samples; and which of them a terrain texture layer shows, chosen from its
// name ("Grass", "Dirt", "Rock", ...), else by index. Pure; any thread.
#include <cstdint>
#include <string_view>
#include <vector>

namespace dd::client {

enum class Ground : int { Grass, Soil, Sand, Clay, Gravel, Stone, Bedrock, Count };

inline constexpr int kGroundCount = static_cast<int>(Ground::Count);

Ground ground_for_layer(std::string_view layer_name, int index);

// `size` x `size` pixels, rows first, 4 bytes a pixel; wraps seamlessly at every edge.
std::vector<uint8_t> ground_pixels(Ground g, int size);

}  // namespace dd::client
