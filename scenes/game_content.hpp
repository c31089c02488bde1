#pragma once
// Content tables of the game that the scenes set on the components: ad unit identifiers of the local
// house-ad network, and (scenes/game_scene.cpp) the catalogue, prices and item placements.
#include <array>
#include <glm/glm.hpp>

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

}  // namespace scenes
