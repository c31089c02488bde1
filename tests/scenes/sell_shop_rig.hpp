#pragma once
// SellShopRig: the dig scene (the game's player with its shovel, dig tool, detector and held shovel
// models; coin wallet, sound) plus the bag and detector HUD, the found-items store, an optional ad
// service and the sell point's marker, with the sell-and-shop panel built by build_sell_shop_panel on
// the HUD's canvas, as the game scene lays them out.
// The panel starts shown. Settings first, then load(); pointers stay valid while the scene is loaded.
#include <memory>
#include <string>

#include "ads/ads_manager.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/ui/ui_tree.hpp"
#include "scenes/sell_shop_panel.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/ui_paths.hpp"
#include "selling/item_sell.hpp"
#include "shop/shop_item.hpp"
#include "state/json_files_data.hpp"
#include "state/pref_keys.hpp"
#include "tests/digging/dig_scene.hpp"
#include "tests/items/item_rig.hpp"

namespace dd::test {

struct SellShopRig {
  // ---- settings ----
  std::string ads;  // local ad network settings; empty: no ad service in the scene

  // ---- the loaded scene ----
  DigScene dig;
  std::unique_ptr<DetectorRig> bag;
  IndicatorMarker* marker = nullptr;
  std::vector<SceneObject*> models;
  scenes::SellShopPanel panel{};
  TestEngine* te = nullptr;

  explicit SellShopRig(std::string ad_settings = "") : ads(std::move(ad_settings)) {
    dig.with_service = false;
    dig.sell_shop_stand_in = false;
  }
  void build(Scene& s) {
    if (!JsonFiles_Data::instance) s.create("JsonFiles_Data")->add_component<JsonFiles_Data>();
    if (!ads.empty()) {
      auto* a = s.create("Ads")->add_component<AdsManager>();
      a->Ad_Ids = {"unit-inter",    "unit-rewarded", "unit-rewarded-inter", "unit-app-open",
                   "unit-banner-1", "unit-banner-2", "unit-banner-big"};
    }
    dig.build(s);
    bag = std::make_unique<DetectorRig>(dig.ui, dig.player.detect);
    SceneObject* point = s.create("Sell Point");
    marker = point->add_component<IndicatorMarker>();
    marker->set_enabled(false);
    models = dig.player.shovel_models;
    panel = scenes::build_sell_shop_panel(dig.ui, {bag->detect, dig.shovel, dig.tool, marker, models});
    dig.shovel->SellShop = panel.root;
  }

  SellShopRig& load(TestEngine& t) {
    te = &t;
    if (!ads.empty()) {
      auto& net = LocalAdNetwork::of(*t);
      std::string err;
      auto settings = LocalAdSettings::parse(ads == "default" ? "" : ads, &err);
      EXPECT_TRUE(settings) << err;
      if (settings) net.configure(*settings);
      net.set_raise_events_on_main_thread(true);
    }
    t.load("runtime-scene", [this](Scene& s) { build(s); });
    t->run_frame();  // the scene's start
    return *this;
  }

  // ---- driving it as the player does ----
  SceneObject* ui(const std::string& path) {
    return find_ui(**te, scenes::ui_path::ui_child(scenes::ui_path::kSellShop, path));
  }
  // Clicks the button at the path; false when it is missing, inactive or not interactable.
  bool click(const std::string& path) {
    SceneObject* o = ui(path);
    auto* b = o ? o->get_component<Button>() : nullptr;
    return b && b->click();
  }
  std::string text(const std::string& path) {
    SceneObject* o = ui(path);
    auto* l = o ? o->get_component_in_children<Label>(true) : nullptr;
    return l ? l->text : "<none>";
  }
  bool shown(const std::string& path) {
    SceneObject* o = ui(path);
    return o && o->active_in_hierarchy();
  }

  SellMenu& sell() { return *panel.sell; }
  Shop& shop() { return *panel.shop; }
  PreferenceStore& prefs() { return PreferenceStore::of(**te); }
  JsonFiles_Data& store() { return *JsonFiles_Data::instance; }
  int coins() { return Pref::get(prefs(), Pref::CoinCounter); }
  // The found-items file once the frame's commit, which it follows, is done.
  std::string file() {
    prefs().commit();
    auto text = store().JsonFile_Read();
    return text ? *text : "<missing>";
  }
  ItemSell& row(size_t i) { return *sell().itemstoSell.at(i); }
  // Grabs `n` items of that name as the detector does: the bag fills, then the sell panel records it.
  void grab(const std::string& name, int n = 1) {
    for (int i = 0; i < n; ++i) {
      bag->detect->FillBag(bag->detect->FillBag() + 1);
      sell().PickItem(name);
    }
  }
};

}  // namespace dd::test
