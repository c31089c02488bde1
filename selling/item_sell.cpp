#include "selling/item_sell.hpp"

#include <algorithm>
#include <limits>

#include "coins/coin_manager.hpp"
#include "platform/base/log.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "selling/sell_menu.hpp"
#include "state/json_files_data.hpp"

namespace {
std::string text_of(const dd::Ref<dd::Label>& l) {
  return l ? l->text : std::string();
}
}  // namespace

int32_t ItemSell::row_total(int32_t quantity, int32_t price) {
  const int64_t product = int64_t{quantity} * int64_t{price};
  return static_cast<int32_t>(
      std::clamp<int64_t>(product, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void ItemSell::on_create() {
  // Bound as soon as the row exists in the shown panel, so a click in the frame of the grab sells it.
  if (SellBtn) {
    SellBtn->on_click.add([self = dd::Ref<ItemSell>(this)] {
      if (self) self->SellItem();
    });
  }
}

void ItemSell::UpdateText(const Item_Data& _data) {
  nameItem = _data.ItemName;
  set_text(_name, _data.ItemName);
  set_text(_quantity, "x" + std::to_string(_data.Quantity));
  set_text(_price, "$" + std::to_string(_data.Price));
  quant = _data.Quantity;
  amount = row_total(_data.Quantity, _data.Price);
  set_text(_totalPrice, "$" + std::to_string(amount));
}

void ItemSell::SellItem() {
  if (is_destroying()) return;  // already sold this frame (a second click before the row went)
  CoinManager* coins = CoinManager::instance.get();
  SellMenu* menu = SellMenu::instance.get();
  if (!coins || !menu) {
    // Nothing is paid, so nothing may go: the row and its record stay for a later sale.
    dd::Log::warning("Sell: no coin wallet or sell panel; " + nameItem + " is kept");
    return;
  }
  dd::Log::line("Sell Item : " + text_of(_name) + "  " + text_of(_totalPrice));
  coins->CoinAnimation(amount, glm::vec2(0.0f), ProcessType::Add, AnimWay::Particles, true, true, 0,
                       AnimType::TextAnim, Animation_Set::Original);
  if (JsonFiles_Data* store = JsonFiles_Data::instance.get()) store->RemoveData(nameItem);
  menu->SellItem(this);
}
