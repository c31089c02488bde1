#pragma once
// ItemSell: one row of the sell panel, a copy of the panel's row template: the name, quantity, unit
// price and total of one kind of found item, and the button that sells the whole row. Owned by its
// row object; main thread only.
#include <cstdint>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "state/data_class.hpp"

namespace dd {
class Button;
class Label;
}  // namespace dd

class ItemSell : public dd::Component {
 public:
  // ---- template settings ----
  dd::Ref<dd::Label> _name;
  dd::Ref<dd::Label> _quantity;
  dd::Ref<dd::Label> _price;
  dd::Ref<dd::Label> _totalPrice;
  dd::Ref<dd::Button> SellBtn;

  // ---- as of the last text update ----
  int32_t amount = 0;  // Quantity x Price
  int32_t quant = 0;

  // Copies a found-items record into the row's texts and figures.
  void UpdateText(const Item_Data& _data);
  // Pays the row's total, removes its record and hands the row back to the panel.
  void SellItem();

  const std::string& item_name() const { return nameItem; }

  // Quantity x Price as a 32-bit figure; a product beyond the 32-bit range (only a tampered file can
  // hold one) is held at the range's end instead of wrapping round to a negative payout.
  static int32_t row_total(int32_t quantity, int32_t price);

 protected:
  void on_create() override;

 private:
  std::string nameItem;
};
