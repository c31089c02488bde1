/*
 * Sells what waits in the shop panel, then buys and equips affordable upgrades, then closes the
 * panel. open() presses the key and starts a settling wait; after that tick() moves through Sell,
 * Shop and Close, pausing between steps so the panel and the stored figures can follow. A sale
 * spans two ticks: one clicks and remembers the label and the coins before it, the next reports
 * the difference.
 */
#include "app/bot_trade.hpp"

#include <vector>

#include "app/bot_body.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/label.hpp"
#include "scenes/sell_shop_panel.hpp"
#include "scenes/ui_paths.hpp"
#include "state/pref_keys.hpp"

namespace dd::app {
namespace {
constexpr int64_t kClickGap = 12;         // frames between two clicks: the panel shows each change
constexpr int64_t kOpenSettle = 20;       // frames for the shop to open its first tab
constexpr double kShopRetrySeconds = 60;  // after a purchase that did not go through
const std::string kPanel = scenes::ui_path::kSellShop;
const std::string kRows = kPanel + "/Sell/Rows/Content";
const std::string kShop = kPanel + "/Shop";

std::string text_at(SceneObject* o, const char* child) {
  SceneObject* c = o ? o->find(child) : nullptr;
  auto* l = c ? c->get_component<Label>() : nullptr;
  return l ? l->text : std::string();
}
}  // namespace

// The far-past values let open() press at once and leave no shop retry pause running.
// sold_all_once_ is kept, so a reset does not bring the bulk sale back.
void Trader::reset() {
  stage_ = Stage::Sell;
  open_frame_ = -1000;
  wait_until_ = 0;
  selling_.clear();
  buy_step_ = -1;
  shop_failed_at_ = -1e9;
}

// True means the key was pressed, not that the panel is up. Pressed at frame 100, it refuses
// another press and holds tick() back until frame 120.
bool Trader::open() {
  const int64_t frame = body_.engine().frame();
  if (frame - open_frame_ < kOpenSettle) return false;
  open_frame_ = frame;
  wait_until_ = frame + kOpenSettle;
  stage_ = Stage::Sell;
  body_.press("Tab");
  return true;
}

// Only the Id right after the equipped one counts, so upgrades go one at a time. With 100 coins, a
// next shovel at 80 and a next bag at 50, the bag is chosen.
bool Trader::next_purchase(Purchase& out) {
  auto& prefs = PreferenceStore::of(body_.engine());
  const int coins = body_.coins();
  bool found = false;
  auto consider = [&](const std::vector<ItemValues>& catalogue, int equipped, bool shovel) {
    for (const ItemValues& v : catalogue) {
      if (v.Id != equipped + 1 || v.Price > coins) continue;
      // Strictly cheaper, so at equal prices the shovel, considered first, stays.
      if (!found || v.Price < out.price) {
        out = {shovel, v.Id, v.Price, v.ItemName};
        found = true;
      }
    }
  };
  consider(scenes::shovel_catalogue(), Pref::get(prefs, Pref::SelectedShovel), true);
  consider(scenes::bag_catalogue(), Pref::get(prefs, Pref::SelectedBag), false);
  return found;
}

bool Trader::wants_shop() {
  if (body_.engine().clock().now() - shop_failed_at_ < kShopRetrySeconds) return false;
  Purchase p;
  return next_purchase(p);
}

void Trader::report_sale() {
  if (selling_.empty()) return;
  // Widened before subtracting, so the difference cannot overflow an int.
  if (reports_.sold) reports_.sold(selling_, int64_t{body_.coins()} - coins_before_);
  selling_.clear();
}

void Trader::tick() {
  const int64_t frame = body_.engine().frame();
  if (frame < wait_until_) return;
  wait_until_ = frame + kClickGap;
  switch (stage_) {
    case Stage::Sell: {
      // Must come before coins_before_ is overwritten below, or the last sale's coins would be
      // lost.
      report_sale();
      std::vector<SceneObject*> rows;
      if (SceneObject* content = body_.ui(kRows))
        for (const auto& c : content->children())
          if (c->active_self()) rows.push_back(c.get());
      if (rows.empty()) {
        stage_ = Stage::Shop;
        return;
      }
      coins_before_ = body_.coins();
      // Row by row, except once when several rows wait: then all in one go.
      if (!sold_all_once_ && rows.size() >= 2) {
        sold_all_once_ = true;
        selling_ = "all " + std::to_string(rows.size()) + " rows";
        // A failed click clears the label, so the next tick reports no sale.
        if (!body_.click(kPanel + "/Sell/SellAll")) selling_.clear();
        return;
      }
      SceneObject* row = rows.front();
      selling_ = text_at(row, "Name") + " " + text_at(row, "Quantity");
      if (!body_.click(kRows + "/" + row->name + "/SellBtn") && !body_.click(kPanel + "/Sell/SellAll"))
        selling_.clear();
      return;
    }
    case Stage::Shop: {
      // buying_ is chosen once and kept through the four steps, since paying changes the coins the
      // choice depends on.
      if (buy_step_ < 0) {
        if (!next_purchase(buying_)) {
          stage_ = Stage::Close;
          return;
        }
        buy_step_ = 0;
      }
      const std::string list = buying_.shovel ? "Shovels/Shovel" : "Bags/Bag";
      bool ok = true;
      switch (buy_step_) {
        case 0:
          ok = body_.click(kShop + (buying_.shovel ? "/ShovelBtn" : "/BagBtn"));
          break;
        case 1:
          ok = body_.click(kShop + "/List/" + list + std::to_string(buying_.id));
          break;
        case 2:
          // Bought before but never equipped: the buy button is not offered, the equip button is.
          if (body_.shown(kShop + "/PriceBtn")) ok = body_.click(kShop + "/PriceBtn");
          break;
        default: {
          ok = body_.click(kShop + "/EquipBtn");
          auto& prefs = PreferenceStore::of(body_.engine());
          // The click alone is not enough: the stored selection must already name the new item.
          ok = ok && (buying_.shovel ? Pref::get(prefs, Pref::SelectedShovel)
                                     : Pref::get(prefs, Pref::SelectedBag)) == buying_.id;
          break;
        }
      }
      if (!ok) {
        Log::warning("bot: the purchase of " + buying_.name + " did not go through");
        shop_failed_at_ = body_.engine().clock().now();
        buy_step_ = -1;
        stage_ = Stage::Close;
        return;
      }
      // The stage stays Shop, so the next tick looks for another upgrade with the coins left.
      if (++buy_step_ == 4) {
        buy_step_ = -1;
        if (reports_.upgraded) reports_.upgraded(buying_.name);
      }
      return;
    }
    case Stage::Close:
      body_.click(kPanel + "/Close");
      stage_ = Stage::Sell;
      return;
  }
}

}  // namespace dd::app
