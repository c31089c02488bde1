/*
 * Lower-cases a terrain layer's name, tests it for known words in a fixed order, and returns two
 * tones with a noise scale. When no word matches, the index picks an entry from a constant table
 * instead.
 */
#include "client/gl/terrain_palette.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace dd::client {

LayerLook layer_look(std::string_view name, int index) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
  // The first match wins, so the order of these tests matters: "Sandstone" holds both "sand" and
  // "stone" and gets the sand look.
  if (has("grass") || has("moss")) return {{0.36f, 0.56f, 0.20f}, {0.22f, 0.40f, 0.12f}, 2.5f};
  if (has("sand")) return {{0.86f, 0.77f, 0.52f}, {0.72f, 0.62f, 0.40f}, 4.0f};
  if (has("rock") || has("stone") || has("gravel"))
    return {{0.56f, 0.55f, 0.53f}, {0.34f, 0.33f, 0.32f}, 1.5f};
  if (has("clay")) return {{0.66f, 0.38f, 0.24f}, {0.52f, 0.28f, 0.18f}, 2.0f};
  if (has("snow")) return {{0.95f, 0.96f, 0.98f}, {0.82f, 0.85f, 0.90f}, 1.0f};
  if (has("dirt") || has("soil") || has("mud") || has("earth") || has("ground"))
    return {{0.50f, 0.35f, 0.21f}, {0.33f, 0.22f, 0.13f}, 3.0f};
  static const LayerLook kFallback[] = {
      {{0.36f, 0.56f, 0.20f}, {0.22f, 0.40f, 0.12f}, 2.5f},
      {{0.50f, 0.35f, 0.21f}, {0.33f, 0.22f, 0.13f}, 3.0f},
      {{0.86f, 0.77f, 0.52f}, {0.72f, 0.62f, 0.40f}, 4.0f},
      {{0.56f, 0.55f, 0.53f}, {0.34f, 0.33f, 0.32f}, 1.5f},
      {{0.66f, 0.38f, 0.24f}, {0.52f, 0.28f, 0.18f}, 2.0f},
      {{0.42f, 0.30f, 0.22f}, {0.28f, 0.20f, 0.15f}, 3.5f},
  };
  constexpr int kCount = static_cast<int>(sizeof(kFallback) / sizeof(kFallback[0]));
  // The remainder keeps the sign of a negative index, so kCount is added before the second one:
  // with six entries, -1 gives 5 and 7 gives 1.
  return kFallback[((index % kCount) + kCount) % kCount];
}

}  // namespace dd::client
