#pragma once
// The engine's named object layers (0-31) and masks built from them. Layer numbers are fixed here so
// scenes, physics filters and the renderer agree. Any thread (constants only).
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace dd {

namespace layer {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int Terrain = 6;
inline constexpr int Interactable = 7;
inline constexpr int Player = 8;
inline constexpr int Item = 9;
inline constexpr int Coins = 10;
}  // namespace layer

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// -1 for an unknown name.
inline int layer_from_name(std::string_view n) {
  if (n == "Default") return layer::Default;
  if (n == "TransparentFX") return layer::TransparentFX;
  if (n == "Ignore Raycast") return layer::IgnoreRaycast;
  if (n == "Water") return layer::Water;
  if (n == "UI") return layer::UI;
  if (n == "Terrain") return layer::Terrain;
  if (n == "Interactable") return layer::Interactable;
  if (n == "Player") return layer::Player;
  if (n == "Item") return layer::Item;
  if (n == "Coins") return layer::Coins;
  return -1;
}

constexpr uint32_t layer_bit(int l) {
  return l >= 0 && l < 32 ? (1u << l) : 0u;
}
constexpr uint32_t layer_mask(std::initializer_list<int> layers) {
  uint32_t m = 0;
  for (int l : layers) m |= layer_bit(l);
  return m;
}

}  // namespace dd
