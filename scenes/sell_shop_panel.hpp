#pragma once
// The game scene's sell-and-shop panel: the sell list (rows, total, "Sell All") on the left and the
// shop (shovel and bag tabs, entry lists, 3D preview, buy/equip, free coins) on the right, with the
// shop catalogue. Built by the game scene's builder; main thread only.
#include <vector>

#include "selling/sell_menu.hpp"
#include "shop/item_values.hpp"
#include "shop/shop.hpp"

class DigTool;
class ItemDetect;
class ShowelParticle;
namespace dd {
class IndicatorMarker;
class SceneObject;
}  // namespace dd

namespace scenes {

struct SellShopRefs {                           // set by the game scene builder
  ItemDetect* detect = nullptr;                 // bag owner (_fillBag, _bagCap)
  ShowelParticle* shovel = nullptr;             // _shovelEng
  DigTool* dig = nullptr;                       // _dig
  dd::IndicatorMarker* sell_marker = nullptr;   // SellMenu.Indicate (marker on the sell point)
  std::vector<dd::SceneObject*> shovel_models;  // Shop.Shovel, index = Id-1 (the player's held models)
};

struct SellShopPanel {
  dd::SceneObject* root;
  SellMenu* sell;
  Shop* shop;
};

// Builds the panel under `canvas` (root named "SellShop", starts active so the shop and the sell panel
// start with the scene; the game scene hides it after the first frame through
// ShowelParticle::SellShopPanel(false)).
SellShopPanel build_sell_shop_panel(dd::SceneObject* canvas, const SellShopRefs& refs);

// The catalogue: 5 shovels and 5 bags, the first of each owned from the start.
const std::vector<ItemValues>& shovel_catalogue();
const std::vector<ItemValues>& bag_catalogue();

}  // namespace scenes
