/*
 * Restores each item from its stored phase, then runs the hint viewer as a cycle: ViewItems
 * requests the ad, reveal outlines items and starts a tween, and end_reveal undoes it. `dig` holds
 * the items outlined in the current cycle, and `isView` blocks a new request until it ends.
 */
#include "items/dig_item_manager.hpp"

#include <memory>
#include <string>

#include "ads/ads_manager.hpp"
#include "items/dig_items.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/tween_helpers.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "state/pref_keys.hpp"

void DigItemManager::on_create() {
  auto& prefs = dd::PreferenceStore::of(engine());
  for (size_t i = 0; i < _items.size(); ++i) {
    DigItems* item = _items[i].get();
    if (!item) continue;  // a list slot the scene left empty keeps its index
    const int id = static_cast<int>(i);
    const int v = prefs.get_int(Pref::Item(id), Pref::ItemDefault);
    // Picked items need their own branch because SetData returns without recording a phase it does
    // not handle.
    if (v == DigItems::kPicked) {
      item->MarkPicked(id);
      item->object().set_active(false);
    } else {
      item->SetData(id, v);
    }
  }
}

void DigItemManager::ViewItems() {
  if (isView) return;
  if (!AdsManager::Instance) return;
  // Bound to this component: a reward that arrives after the scene is gone does nothing.
  AdsManager::Instance->Show_Ad_Reward(AdsManager::Delegate_Reward(this, [this] { reveal(); }));
}

void DigItemManager::reveal() {
  isView = true;
  if (ViewBtn) ViewBtn->interactable = false;
  for (auto& ref : _items) {
    if (dig.size() >= kMaxRevealed) break;
    // ViewHint returns false for items already reached or grabbable, so these take none of the 10
    // places.
    if (DigItems* item = ref.get(); item && item->ViewHint(true)) dig.push_back(ref);
  }
  if (TimerTxtparent) TimerTxtparent->set_active(true);

  // The countdown's start value is also its length in seconds.
  auto t = std::make_shared<int>(kRevealSeconds);
  // Runs from 14 down to 1 over 14 seconds; the setter and the label update share the current
  // number through `t`.
  dd::tween_int(
      engine().tweens(), alive_flag(), [] { return kRevealSeconds; }, [t](int v) { *t = v; }, 1,
      static_cast<float>(kRevealSeconds))
      .ease(dd::Ease::Linear)
      .on_update([this, t] {
        if (TimerTxt) TimerTxt->text = "Time Left : " + std::to_string(*t) + "s";
      })
      .on_complete([this] { end_reveal(); });
}

void DigItemManager::end_reveal() {
  if (TimerTxtparent) TimerTxtparent->set_active(false);
  while (!dig.empty()) {
    // Also switches off the outline of an item that was dug up during the countdown.
    if (DigItems* item = dig.front().get()) item->ViewHint(false);
    dig.erase(dig.begin());
  }
  isView = false;
  if (ViewBtn) ViewBtn->interactable = true;
}
