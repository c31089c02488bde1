#pragma once
// Bot: plays the real game through the same means as a player — input actions, the view, movement
// and UI clicks (it may read item positions to decide where to dig). before_frame() decides what to do
// next: each frame the first of its behaviours that has something to do takes the frame. Every
// milestone prints one line and goes into the summary; print_summary() prints the totals. Main thread
// only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/game_host.hpp"

namespace dd::app {

struct BotMilestone {
  double at = 0;     // the run's own seconds (they go on while a panel stops the game's)
  std::string text;  // "item grabbed: Rusty Coin (#0), bag 1/5"
};

struct BotSale {
  std::string what;     // "Rusty Coin x1"
  int64_t coins = 0;    // what it sold for (wide: the stored balance may wrap, a difference must not)
  int coins_after = 0;  // the coin counter once it was paid
};

// What the bot did in the run. The tests read it from the exit snapshot's "bot" member.
struct BotSummary {
  int scenes_reached = 0;
  int items_reached = 0;
  int items_grabbed = 0;
  int rows_sold = 0;
  int64_t coins_earned = 0;
  int upgrades_bought = 0;
  int ads_watched = 0;
  int panels_opened = 0;
  int digs = 0;
  std::vector<BotMilestone> milestones;  // in order
  std::vector<BotSale> sales;            // in order
};

nlohmann::json to_json(const BotSummary& summary);

class Bot {
 public:
  explicit Bot(GameHost& host);
  ~Bot();
  void before_frame();
  void print_summary() const;
  const BotSummary& summary() const { return summary_; }

 private:
  class Brain;
  GameHost& host_;
  BotSummary summary_;
  std::string last_scene_;
  std::unique_ptr<Brain> brain_;
};

}  // namespace dd::app
