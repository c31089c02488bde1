/*
 * Turns found items into rows of the sell panel and keeps rows, totals and bag fill in step with
 * the saved records. Rows are rebuilt from the store at start; after that each grab adds a row or
 * raises an existing one. A sale begins in the row, which pays the coins and removes its record,
 * then calls back here to lower the bag and drop the row. Row i must stay record i, because grabs
 * find the row by the record's index.
 */
#include "selling/sell_menu.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "frontend/sound_manager.hpp"
#include "items/item_detect.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/label.hpp"
#include "selling/item_sell.hpp"
#include "state/json_files_data.hpp"
#include "state/pref_keys.hpp"

dd::Ref<SellMenu> SellMenu::instance;

namespace {
constexpr size_t kAddedClip = 0;
constexpr size_t kSoldClip = 1;
}  // namespace

void SellMenu::on_create() {
  instance = dd::Ref<SellMenu>(this);
  itemstoSell.clear();
}

void SellMenu::on_destroy() {
  // A newer panel may already have replaced `instance`, so an old one clears it only while it
  // still points here.
  if (instance.get() == this) instance.reset();
}

void SellMenu::on_start() {
  JsonFiles_Data* store = JsonFiles_Data::instance.get();
  if (store) {
    for (const Item_Data& record : store->_Data.Items) add_row(record);
  } else {
    dd::Log::warning("Sell: no found-items store; the sell panel starts empty");
  }
  // Has to follow the loop above: what the bag should hold is summed from the rows.
  if (store && store->records_lost()) settle_bag_after_lost_records();
  if (TotalAmount) TotalAmount->text = TotalofAmount();
  if (!isIndicate() && !itemstoSell.empty() && Indicate) Indicate->set_enabled(true);
}

// With a stored fill of 12 and rows of 4 and 3, held is 7, so 5 finds are logged as lost and the
// fill becomes 7.
void SellMenu::settle_bag_after_lost_records() {
  // The bag counts every find it took in; finds lost with a damaged file can never be sold, so a bag
  // that counted them would stay full for good. Only lowered: a fill above what is held has no other
  // cause than lost finds.
  ItemDetect* bag = _fillBag.get();
  const int stored = Pref::get(dd::PreferenceStore::of(engine()), Pref::BagFill);
  int64_t sum = 0;  // wide: the quantities of an edited file may add up past the integer range
  for (const auto& row : itemstoSell)
    if (row) sum += row->quant;
  const int held = static_cast<int>(std::min<int64_t>(sum, std::numeric_limits<int>::max()));
  if (!bag || stored <= held) return;
  dd::Log::warning(fmt::format("Sell: {} finds were lost with the damaged found-items file; the bag holds {}",
                               stored - held, held));
  bag->FillBag(held);
}

// True once a first sale has been made, which is when SellItem writes the 1; until then the marker
// may be shown.
bool SellMenu::isIndicate() const {
  return Pref::get(dd::PreferenceStore::of(engine()), Pref::SellTut) == 1;
}

// Takes the first entry with exactly this name. A missing name and a price of 0 end the same way,
// logged and returned as 0.
int SellMenu::GetPrice(const std::string& _name) const {
  auto it = std::find_if(AllItems_Data.begin(), AllItems_Data.end(),
                         [&](const Item& entry) { return entry._Name == _name; });
  if (it != AllItems_Data.end() && it->Price != 0) return it->Price;
  dd::Log::line("Item Not Added");
  return 0;
}

// Each log line shows the sum before its row is added: rows of 30 and 45 log sums 0 and 30, and
// the text ends in $75.
std::string SellMenu::TotalofAmount() const {
  // Summed wide: even rows held at the 32-bit limit add up without overflow.
  int64_t sum = 0;
  for (size_t i = 0; i < itemstoSell.size(); ++i) {
    const int32_t amount = itemstoSell[i] ? itemstoSell[i]->amount : 0;
    dd::Log::line(fmt::format("{}  {}   {}", i, sum, amount));
    sum += amount;
  }
  return "Total Amount : $" + std::to_string(sum);
}

// With no parent set, the copy is made in this object's own scene. The texts and figures are
// filled in before the row joins the list, so a total never counts a blank row.
ItemSell* SellMenu::add_row(const Item_Data& record) {
  dd::SceneObject* parent = _parent.get();
  dd::SceneObject* copy = dd::instantiate(Template, parent, parent ? nullptr : &object().scene());
  ItemSell* row = copy ? copy->get_component<ItemSell>() : nullptr;
  if (!row) {
    if (copy) copy->destroy();
    dd::Log::warning("Sell: the row template makes no ItemSell; " + record.ItemName + " has no row");
    return nullptr;
  }
  copy->transform().set_local_scale(glm::vec3(1.0f));
  row->UpdateText(record);
  itemstoSell.emplace_back(row);
  return row;
}

void SellMenu::play_clip(size_t index) {
  if (!SoundManager::Instance || index >= _clip.size() || !_source) return;
  SoundManager::Instance->PlaySoundEffect(_clip[index], _source, false);
}

// The marker and the sound come first, so they happen even when there is no store to record the
// find.
void SellMenu::PickItem(const std::string& Itemname) {
  if (!isIndicate() && Indicate) Indicate->set_enabled(true);
  play_clip(kAddedClip);
  JsonFiles_Data* store = JsonFiles_Data::instance.get();
  if (!store) {
    dd::Log::warning("Sell: no found-items store; " + Itemname + " is not recorded");
    return;
  }
  const int index = store->CheckItem(Itemname);
  Item_Data record;
  if (index == -1) {
    record = Item_Data{Itemname, 1, GetPrice(Itemname)};
    add_row(record);
  } else {
    // A reference, so the new quantity is written through it, and `record` is copied only
    // afterwards. A record of 3 at $20 becomes 4, and its row then shows $80.
    Item_Data& stored = store->ItemValues(index);
    stored.Quantity = add_quantities(stored.Quantity, 1);  // the price stays the one fixed by the first find
    record = stored;
    const auto i = static_cast<size_t>(index);
    if (i < itemstoSell.size() && itemstoSell[i]) itemstoSell[i]->UpdateText(record);
  }
  store->SetData(record, index);
  if (TotalAmount) TotalAmount->text = TotalofAmount();
}

// Last step of ItemSell::SellItem, after the coins are paid and the record is gone. The row's
// quantity is read before its object is destroyed, and the row leaves the list before the total is
// rebuilt.
void SellMenu::SellItem(ItemSell* Item) {
  if (!Item) return;
  if (ItemDetect* bag = _fillBag.get()) {
    bag->FillBag(bag->FillBag() - Item->quant);
    if (bag->Inform) bag->Inform->object().set_active(false);
  }
  std::erase_if(itemstoSell, [&](const dd::Ref<ItemSell>& r) { return r.get() == Item; });
  Item->object().destroy();
  if (TotalAmount) TotalAmount->text = TotalofAmount();
  if (Indicate) Indicate->set_enabled(false);
  Pref::set(dd::PreferenceStore::of(engine()), Pref::SellTut, 1);
  play_clip(kSoldClip);
}

// Sells from the front, since each sale calls back into SellItem and shortens the list. A sale
// that leaves the size unchanged ends the loop, which would otherwise repeat the same row for
// ever.
void SellMenu::SellAllItems() {
  while (!itemstoSell.empty()) {
    const size_t before = itemstoSell.size();
    dd::Log::line(fmt::format("0  {}", before));
    if (ItemSell* first = itemstoSell.front().get()) {
      first->SellItem();
    } else {
      itemstoSell.erase(itemstoSell.begin());
    }
    if (itemstoSell.size() >= before) break;  // the sale could not go through; keep the rest
  }
}

// Counts single finds, not rows: rows of 3 and 2 give 5.
int SellMenu::TotalItems() const {
  int total = 0;
  for (const auto& row : itemstoSell)
    if (row) total += row->quant;
  return total;
}

void SellMenu::PlayBtnSound() {
  if (SoundManager::Instance) SoundManager::Instance->PlaybtnSound();
}
