#pragma once
// Bot: plays the real game through the same means as a player — input actions, the view, movement
// and UI clicks (it may read item positions to decide where to dig). before_frame() decides what to do
// next; every milestone prints one line, and print_summary() the totals. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "app/game_host.hpp"

namespace dd::app {

struct BotSummary {
  int scenes_reached = 0;
  int items_reached = 0;
  int items_grabbed = 0;
  int rows_sold = 0;
  int coins_earned = 0;
  int upgrades_bought = 0;
  int ads_watched = 0;
  int panels_opened = 0;
  int digs = 0;
};

class Bot {
 public:
  explicit Bot(GameHost& host);
  ~Bot();
  void before_frame();
  void print_summary() const;
  const BotSummary& summary() const { return summary_; }

 private:
  struct Brain;
  void milestone(const std::string& text);
  void play_game();
  void sold(const std::string& what, int coins);
  void upgraded(const std::string& what);
  GameHost& host_;
  BotSummary summary_;
  std::string last_scene_;
  std::unique_ptr<Brain> brain_;
};

}  // namespace dd::app
