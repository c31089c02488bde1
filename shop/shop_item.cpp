/*
 * Lets one shop entry choose itself, by a click or by the shop's event, and keeps its badges in
 * line with ownership. Ownership lives in the preferences and is read afresh on each check, so a
 * purchase has to be stored before anything is redrawn. Choosing passes the entry's data to the
 * shop, which updates the detail view.
 */
#include "shop/shop_item.hpp"

#include "frontend/sound_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "shop/shop.hpp"
#include "state/pref_keys.hpp"

void ShopItem::on_create() {
  // Bound when the entry first exists in a shown list, so a click in the frame its tab opens counts.
  if (auto* button = get_component<dd::Button>()) {
    button->on_click.add([self = dd::Ref<ShopItem>(this)] {
      if (!self) return;
      self->Select(true, true);
      if (SoundManager::Instance) SoundManager::Instance->PlaybtnSound();
    });
  }
}

void ShopItem::on_enable() {
  // Drops a listener left from before, so one event cannot choose the entry twice.
  stop_listening();
  // The listener checks liveness: the event is shared by every shop, in every engine.
  listener_ = Shop::enableSelect.add([self = dd::Ref<ShopItem>(this)](int id, bool shovel) {
    if (self) self->SelectedItem(id, shovel);
  });
  // Must come before the badges are drawn, as they read this same key.
  if (isDefaultUnlocked)
    dd::PreferenceStore::of(engine()).set_int(Pref::ShopEntry(Data.ItemName, Data.Id), 1);
  show_badges();
  if (PriceTxt) PriceTxt->text = std::to_string(Data.Price);
}

void ShopItem::on_disable() {
  stop_listening();
}

void ShopItem::on_destroy() {
  stop_listening();
}

// An id of 0 means not listening, so disabling and then destroying removes the listener just once.
void ShopItem::stop_listening() {
  if (listener_ != 0) Shop::enableSelect.remove(listener_);
  listener_ = 0;
}

void ShopItem::show_badges() const {
  const bool locked = LockStatus();
  if (Price_obj) Price_obj->set_active(locked);
  if (UnlockObj) UnlockObj->set_active(!locked);
}

bool ShopItem::LockStatus() const {
  return dd::PreferenceStore::of(engine()).get_int(Pref::ShopEntry(Data.ItemName, Data.Id),
                                                   Pref::ShopEntryDefault) == 0;
}

// With no shop set, only the frame changes.
void ShopItem::Select(bool val, bool isSelect) {
  if (Outline_obj) Outline_obj->set_active(val);
  if (isSelect && _manager) _manager->SelectShovel(this, Data);
}

void ShopItem::Purchase_Item() {
  dd::PreferenceStore::of(engine()).set_int(Pref::ShopEntry(Data.ItemName, Data.Id), 1);
  show_badges();
  Select(true, true);
}

// Both must match, since a shovel and a bag may share an Id: (2, true) passes over the bag with Id
// 2.
void ShopItem::SelectedItem(int id, bool Shovel) {
  if (id == Data.Id && Shovel == Data.isShovel) Select(true, true);
}
