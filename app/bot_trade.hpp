#pragma once
// Trader: the bot at the sell-and-shop panel. It opens the panel (Tab), sells the rows one by one
// through their sell buttons (and once through "Sell All"), then buys and equips the next shovel or
// bag when the coins allow, clicking the shop's tab, entry, buy and equip buttons, and closes the
// panel. Every sale and upgrade is reported through the callbacks. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

namespace dd::app {

class BotBody;

class Trader {
 public:
  struct Reports {
    std::function<void(const std::string& what, int64_t coins)> sold;
    std::function<void(const std::string& what)> upgraded;
  };

  Trader(BotBody& body, Reports reports) : body_(body), reports_(std::move(reports)) {}

  void reset();
  // Opens the panel; true when it pressed the key this frame.
  bool open();
  // True when an upgrade is affordable that has not been bought yet.
  bool wants_shop();
  // One frame at the open panel.
  void tick();

 private:
  enum class Stage { Sell, Shop, Close };
  struct Purchase {
    bool shovel = true;
    int id = 0;
    int price = 0;
    std::string name;
  };
  bool next_purchase(Purchase& out);
  void report_sale();

  BotBody& body_;
  Reports reports_;
  Stage stage_ = Stage::Sell;
  int64_t open_frame_ = -1000;
  int64_t wait_until_ = 0;
  bool sold_all_once_ = false;
  // The sale in flight: what was clicked and the coins before it.
  std::string selling_;
  int64_t coins_before_ = 0;
  Purchase buying_;
  int buy_step_ = -1;
  double shop_failed_at_ = -1e9;
};

}  // namespace dd::app
