/*
 * Runs the shop panel: opens tabs, shows the chosen entry, and buys or equips it. Opening a tab
 * fires enableSelect with the equipped Id; the matching ShopItem answers by calling SelectShovel,
 * which fills the detail view and records the entry in Selected_Item. The buy and equip buttons
 * act on that entry alone. Both finish by having the entry choose itself again, so the view is
 * redrawn from the preferences just written.
 */
#include "shop/shop.hpp"

#include <fmt/format.h>

#include "ads/ads_manager.hpp"
#include "coins/coin_manager.hpp"
#include "digging/dig_tool.hpp"
#include "digging/showel_particle.hpp"
#include "frontend/sound_manager.hpp"
#include "items/item_detect.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/view_3d.hpp"
#include "shop/shop_item.hpp"
#include "state/pref_keys.hpp"

Shop::EnableSelect Shop::enableSelect;

namespace {
constexpr size_t kEquipClip = 0;
constexpr size_t kPurchaseClip = 1;

void set_active(const dd::Ref<dd::Button>& b, bool on) {
  if (b) b->object().set_active(on);
}
void play(const std::vector<dd::AudioClip>& clips, size_t index, const dd::Ref<dd::AudioSource>& source) {
  if (SoundManager::Instance && index < clips.size() && source)
    SoundManager::Instance->PlaySoundEffect(clips[index], source, false);
}
}  // namespace

void Shop::on_create() {
  // One reward action for every rewarded-coins request; bound to this shop, so a reward arriving
  // after the scene is gone pays nothing into a scene that no longer shows it.
  reward_ = AdAction(this, [] {
    if (CoinManager::instance)
      CoinManager::instance->CoinAnimation(kRewardCoins, glm::vec2(0.0f), ProcessType::Add, AnimWay::Coins,
                                           true, true, 0, AnimType::CoinAnim, Animation_Set::Original);
  });
}

void Shop::on_start() {
  start_routine(StartRoutine());
}

// Before the first start nothing is done here, because StartRoutine opens the tab itself. The wait
// begins anew on each showing until one runs to its end.
void Shop::on_enable() {
  // The start routine stops when the panel is hidden before its wait is over (the game scene hides it
  // right after its first frame); the shovel tab then opens the next time the panel shows.
  if (started() && !first_tab_open_) start_routine(OpenFirstTab());
}

int Shop::selected_id(bool shovel) const {
  const auto& prefs = dd::PreferenceStore::of(engine());
  return shovel ? Pref::get(prefs, Pref::SelectedShovel) : Pref::get(prefs, Pref::SelectedBag);
}

// The setup comes before the only wait, and the wait sits in its own routine, so on_enable can
// repeat it without binding the buttons a second time.
dd::Routine Shop::StartRoutine() {
  if (DigTool* dig = _dig.get()) dig->size = Pref::get(dd::PreferenceStore::of(engine()), Pref::DigRadius);
  // Ids count from 1 and models from 0: stored shovel 1 shows model 0.
  OnShovel(selected_id(true) - 1);
  // These captions must keep the line order of the figures SelectShovel formats, and must be set
  // before the first tab opens, as choosing an entry displays them.
  s_txt = "Name\nDig Radius\nEnergy Use\nStatus";
  b_txt = "Name\nStorage\nMax Energy\nStatus";
  dd::Ref<Shop> self(this);
  if (EquipBtn)
    EquipBtn->on_click.add([self] {
      if (self) self->EquipButton();
    });
  if (PriceBtn)
    PriceBtn->on_click.add([self] {
      if (self) self->BuyButton();
    });
  if (ShovelBtn)
    ShovelBtn->on_click.add([self] {
      if (self) self->TabSelect(true);
    });
  if (BagBtn)
    BagBtn->on_click.add([self] {
      if (self) self->TabSelect(false);
    });
  co_await OpenFirstTab();
}

dd::Routine Shop::OpenFirstTab() {
  co_await dd::wait_seconds(kFirstTabDelay);
  // Set only after the wait, so a routine stopped earlier leaves it false and on_enable tries
  // again.
  first_tab_open_ = true;
  TabSelect(true);
}

// selectedTab starts false, so the first call with true gets past this check; a click on the open
// tab does nothing, not even a sound.
void Shop::TabSelect(bool shovelTab) {
  if (shovelTab == selectedTab) return;
  selectedTab = shovelTab;
  if (ShovelBtn)
    if (dd::SceneObject* look = ShovelBtn->object().child(0)) look->set_active(shovelTab);
  if (BagBtn)
    if (dd::SceneObject* look = BagBtn->object().child(0)) look->set_active(!shovelTab);
  // The list must be active before the event below, because entries listen only while enabled.
  if (ShovelContent) ShovelContent->set_active(shovelTab);
  if (BagContent) BagContent->set_active(!shovelTab);
  if (_scroll) _scroll->set_content(shovelTab ? ShovelContent.get() : BagContent.get());
  // With shovel 2 equipped this sends (2, true), and the shovel entry with Id 2 chooses itself.
  if (!enableSelect.empty()) enableSelect.invoke(selected_id(shovelTab), shovelTab);
  play_button_click();
}

// The old frame goes off before the new one comes on; in the other order, choosing the same entry
// twice would leave it without a frame.
void Shop::SelectShovel(ShopItem* Item, const ItemValues& _data) {
  if (!Item) return;
  if (ShopItem* previous = Selected_Item.get())
    if (previous->Outline_obj) previous->Outline_obj->set_active(false);
  Selected_Item = dd::Ref<ShopItem>(Item);
  if (Item->Outline_obj) Item->Outline_obj->set_active(true);
  if (ItemDisplay) ItemDisplay->show(Item->Display_template);
  set_text(Display_txt, _data.isShovel ? s_txt : b_txt);
  const bool locked = Item->LockStatus();
  const char* status = locked ? "Locked" : "Unlocked";
  // The same two fields serve both kinds: a shovel with Radius 30 reads "30cm" under Dig Radius, a
  // bag with Radius 30 reads "30" under Storage.
  set_text(DisplayInfo_txt,
           _data.isShovel
               ? fmt::format("{0}\n{1}cm\n{2}\n{3}", _data.ItemName, _data.Radius, _data.EnergyUse, status)
               : fmt::format("{0}\n{1}\n{2}\n{3}", _data.ItemName, _data.Radius, _data.EnergyUse, status));
  set_active(PriceBtn, locked);
  set_active(EquipBtn, !locked);
  set_text(Price_txt, std::to_string(_data.Price));
  // Compares with the stored Id of the same kind, so EquipButton has to save before it refreshes
  // the view.
  set_text(Equip_txt, _data.Id == selected_id(_data.isShovel) ? "Equiped" : "Equip");
}

void Shop::BuyButton() {
  ShopItem* item = Selected_Item.get();
  CoinManager* coins = CoinManager::instance.get();
  // An owned entry is never charged again (its buy button is hidden, but a binding could still call).
  if (!item || !coins || !item->LockStatus()) return;
  // Having exactly the price is enough: 100 coins buy an entry that costs 100.
  if (coins->Check_Coins() < item->Data.Price) return;
  coins->CoinAnimation(item->Data.Price, glm::vec2(0.0f), ProcessType::Subtract, AnimWay::Particles, true,
                       true, 0, AnimType::TextAnim, Animation_Set::Original);
  // Stores the ownership and chooses the entry again, which swaps the buy button for the equip
  // button.
  item->Purchase_Item();
  play(_clips, kPurchaseClip, _source);
}

// Writes the choice and its figures to the preferences, and also hands them to the live objects so
// they apply without a reload. A shovel sets energy per dig and dig size; a bag sets maximum
// energy and capacity.
void Shop::EquipButton() {
  ShopItem* item = Selected_Item.get();
  if (!item || item->LockStatus()) return;  // only owned entries can be equipped
  play(_clips, kEquipClip, _source);
  auto& prefs = dd::PreferenceStore::of(engine());
  const ItemValues& d = item->Data;
  if (d.isShovel) {
    Pref::set(prefs, Pref::SelectedShovel, d.Id);
    OnShovel(d.Id - 1);
    Pref::set(prefs, Pref::UsageEng, static_cast<float>(d.EnergyUse));
    Pref::set(prefs, Pref::DigRadius, d.digval);
    if (DigTool* dig = _dig.get()) dig->size = d.digval;
  } else {
    Pref::set(prefs, Pref::SelectedBag, d.Id);
    Pref::set(prefs, Pref::MaxEnergy, static_cast<float>(d.EnergyUse));
    if (ItemDetect* bag = _bagCap.get()) {
      bag->IncreaseCapacity(d.Radius);
      // Called after MaxEnergy is stored above; keep that order.
      if (ShowelParticle* shovel = _shovelEng.get()) shovel->SetEnergyParameters();
    }
  }
  item->Select(true, true);
}

// Takes a model index, not an Id. The negative test must come before the cast, which would turn -1
// (a stored 0) into a huge index.
void Shop::OnShovel(int id) {
  if (Shovel.empty()) return;
  if (id < 0 || static_cast<size_t>(id) >= Shovel.size()) {
    // A stored shovel number with no model (an edited store): the models stay as they are.
    dd::Log::warning(fmt::format("Shop: no shovel model {}; the shown shovel stays", id + 1));
    return;
  }
  for (const auto& model : Shovel)
    if (model) model->set_active(false);
  if (Shovel[static_cast<size_t>(id)]) Shovel[static_cast<size_t>(id)]->set_active(true);
}

// Pays nothing itself: the coins come from the action bound in on_create, which is passed along
// with the ad request.
void Shop::RewardedCoins() {
  play_button_click();
  if (AdsManager::Instance) AdsManager::Instance->Show_Ad_Reward(reward_);
}
