#pragma once
// ShopItem: one entry of a shop list (a shovel or a bag) with its badges, selection frame and preview
// model. Its button chooses it; while enabled it listens to Shop::enableSelect so the shop can choose
// the equipped entry of the tab it opens. Owned by the entry object; main thread only.
#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/template.hpp"
#include "shop/item_values.hpp"

class Shop;
namespace dd {
class Label;
class SceneObject;
}  // namespace dd

class ShopItem : public dd::Component {
 public:
  // ---- scene settings ----
  dd::Ref<Shop> _manager;
  dd::Ref<dd::SceneObject> Price_obj;    // shown while locked
  dd::Ref<dd::SceneObject> UnlockObj;    // shown while owned
  dd::Ref<dd::SceneObject> Outline_obj;  // shown while chosen
  dd::Ref<dd::Label> PriceTxt;
  dd::Template Display_template;
  bool isDefaultUnlocked = false;
  ItemValues Data;

  // Shows or hides the frame; with isSelect also fills the shop's detail view with this entry.
  void Select(bool val, bool isSelect);
  // True while the ownership key holds 0.
  bool LockStatus() const;
  void Purchase_Item();
  // Chooses this entry when it is the one named by (id, Shovel).
  void SelectedItem(int id, bool Shovel);

 protected:
  void on_create() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  void show_badges() const;
  void stop_listening();

  uint64_t listener_ = 0;
};
