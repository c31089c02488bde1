#pragma once
// Shop: the shovels-and-bags panel. Two tabs of ShopItem entries; the chosen entry's model, figures and
// status show in a detail view with a buy button (locked) or an equip button (owned). Buying spends
// coins and unlocks for good; equipping stores the entry's figures for the dig loop ("UsageEng",
// "DigRadius", "MaxEnergy", "BagCapacity"). Also a rewarded ad for 100 coins. A component of the game
// scene's sell-and-shop panel; main thread only.
#include <string>
#include <vector>

#include "ads/ad_action.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/ref.hpp"
#include "shop/item_values.hpp"

class DigTool;
class ItemDetect;
class ShopItem;
class ShowelParticle;
namespace dd {
class AudioSource;
class Button;
class Label;
class SceneObject;
class ScrollView;
class View3D;
}  // namespace dd

class Shop : public dd::Component {
 public:
  // (id, shovel): the entry with that Id and kind chooses itself.
  using EnableSelect = dd::Event<int, bool>;
  static EnableSelect enableSelect;

  static constexpr int kRewardCoins = 100;
  static constexpr double kFirstTabDelay = 0.1;

  // ---- scene settings ----
  dd::Ref<dd::AudioSource> _source;
  std::vector<dd::AudioClip> _clips;  // 0: equip, 1: purchase
  dd::Ref<dd::SceneObject> ShovelContent;
  dd::Ref<dd::SceneObject> BagContent;
  dd::Ref<dd::Button> ShovelBtn;  // first child: its selected look
  dd::Ref<dd::Button> BagBtn;
  dd::Ref<dd::ScrollView> _scroll;
  dd::Ref<dd::View3D> ItemDisplay;
  dd::Ref<dd::Label> Display_txt;
  dd::Ref<dd::Label> DisplayInfo_txt;
  dd::Ref<dd::Button> PriceBtn;
  dd::Ref<dd::Button> EquipBtn;
  dd::Ref<dd::Label> Price_txt;
  dd::Ref<dd::Label> Equip_txt;
  std::vector<dd::Ref<dd::SceneObject>> Shovel;  // the player's shovel models, index = Id - 1
  dd::Ref<DigTool> _dig;
  dd::Ref<ShowelParticle> _shovelEng;
  dd::Ref<ItemDetect> _bagCap;

  // ---- run-time state ----
  dd::Ref<ShopItem> Selected_Item;
  std::string s_txt;
  std::string b_txt;
  bool selectedTab = false;  // true while the shovel tab is shown

  void SelectShovel(ShopItem* Item, const ItemValues& _data);
  void BuyButton();
  void EquipButton();
  void RewardedCoins();

 protected:
  void on_create() override;
  void on_start() override;
  void on_enable() override;

 private:
  void TabSelect(bool shovelTab);
  void OnShovel(int id);
  dd::Routine StartRoutine();
  dd::Routine OpenFirstTab();
  int selected_id(bool shovel) const;

  AdAction reward_;
  bool first_tab_open_ = false;  // the start routine's wait is over and the shovel tab opened
};
