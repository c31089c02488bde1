#pragma once
// SellMenu: the sell panel. Keeps one row (ItemSell) per kind of found item not yet sold, in the order
// of the found-items store's records, with the total of all rows; grabbing an item adds to it at any
// time, also while the panel is hidden. Owns the one-time sell tutorial marker. One per game scene
// (`instance`, the last one created); main thread only.
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/template.hpp"
#include "selling/item.hpp"

class ItemDetect;
class ItemSell;
struct Item_Data;
namespace dd {
class AudioSource;
class IndicatorMarker;
class Label;
class SceneObject;
}  // namespace dd

class SellMenu : public dd::Component {
 public:
  static dd::Ref<SellMenu> instance;

  // ---- scene settings ----
  std::vector<Item> AllItems_Data;  // the price table
  dd::Ref<dd::IndicatorMarker> Indicate;
  dd::Template Template;  // one row; its root carries an ItemSell
  dd::Ref<dd::SceneObject> _parent;
  dd::Ref<dd::Label> TotalAmount;
  dd::Ref<ItemDetect> _fillBag;
  dd::Ref<dd::AudioSource> _source;
  std::vector<dd::AudioClip> _clip;  // 0: item added, 1: row sold

  // ---- run-time state ----
  std::vector<dd::Ref<ItemSell>> itemstoSell;  // index i is record i of the found-items store

  // One more found item of that name (the bag check was made by the detector).
  void PickItem(const std::string& Itemname);
  // Takes back a row that has just been paid for.
  void SellItem(ItemSell* Item);
  void SellAllItems();
  int TotalItems() const;
  void PlayBtnSound();

 protected:
  void on_create() override;
  void on_start() override;
  void on_destroy() override;

 private:
  int GetPrice(const std::string& _name) const;
  std::string TotalofAmount() const;
  bool isIndicate() const;
  void settle_bag_after_lost_records();
  ItemSell* add_row(const Item_Data& record);
  void play_clip(size_t index);
};
