#pragma once
// Content tables of the game that the scenes set on the components: ad unit identifiers of the local
// house-ad network, and (scenes/game_scene.cpp) the catalogue, prices and item placements.
#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "ads/ads_manager.hpp"

namespace scenes {

inline AD_IDs house_ad_units() {
  AD_IDs ids;
  ids.Intersitial = "house/interstitial/main";
  ids.Rewarded_Ad = "house/rewarded/main";
  ids.Interstitial_Rewarded_Ad = "house/rewarded-interstitial/main";
  ids.AppOpen_Ad = "house/app-open/main";
  ids.Banner_1_ME = "house/banner/small-1";
  ids.Banner_2_ME = "house/banner/small-2";
  ids.Big_Banner_ME = "house/banner/medium";
  return ids;
}

// The kinds of buried treasure: the name the item carries (and the price table matches exactly), its
// price in coins, and the look of its model, built from primitives. Cheap finds are common and lie
// shallow; the few valuable ones lie deep.
enum class ItemShape { Cube, Sphere, Cylinder, Capsule, Cone };

struct ItemKind {
  const char* name;
  int price;
  ItemShape shape;
  glm::vec3 size;    // metres, along the model's own axes
  glm::vec4 colour;  // "_Color" of its material
};

inline const std::array<ItemKind, 10>& item_kinds() {
  static const std::array<ItemKind, 10> kinds{{
      {"Old Bottle", 10, ItemShape::Cylinder, {0.16f, 0.36f, 0.16f}, {0.25f, 0.55f, 0.35f, 1.0f}},
      {"Rusty Coin", 15, ItemShape::Cylinder, {0.22f, 0.05f, 0.22f}, {0.62f, 0.42f, 0.22f, 1.0f}},
      {"Bone", 12, ItemShape::Capsule, {0.12f, 0.5f, 0.12f}, {0.92f, 0.89f, 0.8f, 1.0f}},
      {"Clay Vase", 35, ItemShape::Sphere, {0.36f, 0.42f, 0.36f}, {0.72f, 0.38f, 0.22f, 1.0f}},
      {"Skull", 25, ItemShape::Sphere, {0.3f, 0.3f, 0.3f}, {0.86f, 0.84f, 0.76f, 1.0f}},
      {"Silver Ring", 40, ItemShape::Cylinder, {0.16f, 0.05f, 0.16f}, {0.78f, 0.8f, 0.85f, 1.0f}},
      {"Pocket Watch", 60, ItemShape::Cylinder, {0.2f, 0.07f, 0.2f}, {0.85f, 0.7f, 0.3f, 1.0f}},
      {"Gold Bar", 120, ItemShape::Cube, {0.36f, 0.14f, 0.18f}, {1.0f, 0.8f, 0.15f, 1.0f}},
      {"Treasure Chest", 180, ItemShape::Cube, {0.7f, 0.48f, 0.46f}, {0.5f, 0.3f, 0.12f, 1.0f}},
      {"Jewelled Crown", 250, ItemShape::Cone, {0.4f, 0.32f, 0.4f}, {0.95f, 0.75f, 0.2f, 1.0f}},
  }};
  return kinds;
}

// Where the player starts (world x, z; the height comes from the ground), the dig tutorial's point,
// and the stalls of the sell point, the energy pump and the map board.
inline constexpr glm::vec2 kSpawn{0.0f, -3.0f};
inline constexpr glm::vec2 kDigPoint{0.0f, 0.5f};
inline constexpr glm::vec2 kTraderStall{4.5f, -5.0f};
inline constexpr glm::vec2 kEnergyPump{-4.5f, -5.0f};
inline constexpr glm::vec2 kMapBoard{0.0f, -7.5f};

// One buried item: its kind (index into item_kinds()), where it lies (world x, z) and how deep its
// centre is below the ground there.
struct ItemPlacement {
  int kind;
  glm::vec2 xz;
  float depth;
};

// The buried items in their fixed order (the order is their ID, the key of their stored phase). The
// first lies right under the dig tutorial's point; the rest spiral outwards from the start, deeper
// and more valuable the further out they lie.
inline const std::vector<ItemPlacement>& item_placements() {
  static const std::vector<ItemPlacement> placements = [] {
    static constexpr int kOrder[] = {1, 0, 2, 1, 4, 0, 3, 2, 1, 5, 0, 4, 6, 1, 3, 2, 7, 5, 0, 4, 1, 6,
                                     3, 8, 2, 5, 7, 0, 4, 9, 1, 6, 3, 8, 5, 2, 7, 4, 9, 6, 8, 3, 7, 9};
    constexpr int n = static_cast<int>(sizeof(kOrder) / sizeof(kOrder[0]));
    std::vector<ItemPlacement> v;
    v.push_back({kOrder[0], kDigPoint, 0.9f});
    for (int i = 1; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n - 1);
      const float angle = 2.39996323f * static_cast<float>(i);  // the golden angle: an even spread
      const float radius = 3.5f + 2.7f * std::sqrt(static_cast<float>(i));
      v.push_back(
          {kOrder[i], kSpawn + radius * glm::vec2(std::sin(angle), std::cos(angle)), 0.95f + 2.1f * t});
    }
    return v;
  }();
  return placements;
}

}  // namespace scenes
