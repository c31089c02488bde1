#include "app/bot.hpp"

#include <cstdio>
#include <map>

#include "app/bot_body.hpp"
#include "app/bot_dig.hpp"
#include "app/bot_trade.hpp"
#include "app/player_access.hpp"
#include "items/dig_items.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "scenes/build_list.hpp"
#include "scenes/ui_paths.hpp"

namespace dd::app {
namespace {
constexpr int64_t kSettleFrames = 90;      // the HUD and the shop settle after the scene starts
constexpr int64_t kReadFrames = 30;        // a player reads a popup before answering it
constexpr int64_t kPauseAtFrame = 1800;    // the pause panel is tried once, half a minute in
constexpr double kRefillRetrySeconds = 3;  // a refill ad that did not come is asked for again
constexpr int64_t kIdleFramesBeforeQuitting = 300;
}  // namespace

// What the bot is doing across frames.
struct Bot::Brain {
  Brain(Bot& bot, GameHost& host)
      : body(host),
        excavation(body),
        trader(body, {[&bot](const std::string& what, int coins) { bot.sold(what, coins); },
                      [&bot](const std::string& what) { bot.upgraded(what); }}) {}
  BotBody body;
  Excavation excavation;
  Trader trader;
  int64_t scene_frames = 0;  // frames since the current scene began
  int64_t overlay_frames = 0;
  int64_t popup_frames = 0;
  std::map<int, int> phases;  // the last seen phase of every buried item
  float last_energy = -1.0f;
  bool paused_once = false;
  bool seen_settings = false;
  bool refilling = false;
  int refill_coins = 0;
  double refill_asked = -1e9;
  bool idle = false;
  int64_t idle_frames = 0;
  bool sold_once = false;
  bool need_coins = false;  // energy is wanted and only a sale can pay for it
};

Bot::Bot(GameHost& host) : host_(host), brain_(std::make_unique<Brain>(*this, host)) {}
Bot::~Bot() = default;

void Bot::milestone(const std::string& text) {
  // Stamped with the run's own time, which goes on while a panel stops the game's.
  std::printf("[bot %7.1fs] %s\n", host_.engine().clock().real_now(), text.c_str());
  std::fflush(stdout);
}

void Bot::before_frame() {
  Engine& e = host_.engine();
  const std::string& scene = e.scenes().active_scene_name();
  if (scene != last_scene_) {
    last_scene_ = scene;
    brain_->scene_frames = 0;
    brain_->body.forget();
    brain_->excavation.reset();
    brain_->trader.reset();
    brain_->phases.clear();
    brain_->last_energy = -1.0f;
    if (!scene.empty()) {
      ++summary_.scenes_reached;
      milestone("scene reached: " + scene);
    }
  }
  ++brain_->scene_frames;

  // Overlays first: answer the consent form, watch rewarded ads to the end, close the others after a
  // moment (a player reads the ad, then closes it).
  LocalAdNetwork& net = LocalAdNetwork::of(e);
  if (auto up = net.overlay()) {
    brain_->body.stand();
    if (++brain_->overlay_frames < 45) return;
    brain_->overlay_frames = 0;
    if (up->kind == OverlayKind::ConsentForm) {
      if (host_.consent(true).empty()) milestone("consent form answered: accept");
    } else if (up->kind == OverlayKind::Rewarded || up->kind == OverlayKind::RewardedInterstitial) {
      if (host_.ad("watch").empty()) {
        ++summary_.ads_watched;
        milestone(std::string("ad watched: ") + overlay_kind_name(up->kind));
      }
    } else if (host_.ad("close").empty()) {
      milestone(std::string("ad closed: ") + overlay_kind_name(up->kind));
    }
    return;
  }
  brain_->overlay_frames = 0;

  // Play, a second into the menu (and again every second should the click not have taken).
  if (scene == scenes::kMainMenu && brain_->scene_frames % 60 == 0) {
    if (host_.click(scenes::ui_path::kPlay).empty()) milestone("menu: play");
  }
  if (scene == scenes::kGame) play_game();
}

void Bot::play_game() {
  Brain& b = *brain_;
  BotBody& body = b.body;
  Engine& e = host_.engine();
  if (!body.player()) return;

  // What changed since the last frame: items reached and grabbed, digs made.
  for (DigItems* item : body.items()) {
    auto [it, fresh] = b.phases.emplace(item->id(), item->phase());
    const int before = it->second;
    it->second = item->phase();
    if (fresh || before == item->phase()) continue;
    const std::string what = item->ItemName + " (#" + std::to_string(item->id()) + ")";
    if (before == DigItems::kHidden && item->phase() >= DigItems::kReached) {
      ++summary_.items_reached;
      milestone("item reached: " + what);
    }
    if (item->phase() == DigItems::kPicked) {
      ++summary_.items_grabbed;
      milestone("item grabbed: " + what + ", bag " + std::to_string(body.bag_fill()) + "/" +
                std::to_string(body.bag_capacity()));
    }
  }
  const float energy = body.energy();
  if (b.last_energy >= 0.0f && energy < b.last_energy) ++summary_.digs;
  if (b.refilling && energy > b.last_energy && b.last_energy >= 0.0f) {
    b.refilling = false;
    const int paid = b.refill_coins - body.coins();
    milestone(paid > 0 ? "energy refilled for " + std::to_string(paid) + " coins"
                       : std::string("energy refilled by a rewarded ad"));
  }
  b.last_energy = energy;

  if (b.scene_frames < kSettleFrames) return;

  // Popups that stop the game: the ad break, the pause panel (a look at the settings on the first
  // visit, then back to the game). Each is read for a moment before its button is clicked.
  const char* popup = body.shown(scenes::ui_path::kAdBreakContinue) ? "ad break"
                      : body.shown(scenes::ui_path::kSettingsPanel) ? "settings"
                      : body.shown(scenes::ui_path::kPausePanel)    ? "pause"
                                                                    : nullptr;
  if (popup) {
    body.stand();
    if (++b.popup_frames < kReadFrames) return;
    b.popup_frames = 0;
    const std::string which = popup;
    if (which == "ad break") {
      if (body.click(scenes::ui_path::kAdBreakContinue)) milestone("ad break: continue");
    } else if (which == "settings") {
      if (body.click(scenes::ui_path::kSettingsBack)) milestone("settings panel: back");
    } else if (!b.seen_settings) {
      b.seen_settings = true;
      if (body.click(scenes::ui_path::kPauseSettings)) {
        ++summary_.panels_opened;
        milestone("panel opened: settings");
      }
    } else if (body.click(scenes::ui_path::kPauseResume)) {
      milestone("pause panel: resume");
    }
    return;
  }
  b.popup_frames = 0;
  if (!b.paused_once && b.scene_frames >= kPauseAtFrame && !body.shown(scenes::ui_path::kSellShop)) {
    b.paused_once = true;
    body.stand();
    body.press("Escape");
    ++summary_.panels_opened;
    milestone("panel opened: pause");
    return;
  }

  // Selling and shopping, whenever the panel is open; the panel is opened when the bag is full, when
  // nothing is left to dig, when an upgrade is affordable, when energy can only be paid for by a sale,
  // and for the first find of the run (a player wants to see what a find is worth).
  if (body.shown(scenes::ui_path::kSellShop)) {
    body.stand();
    body.dig_mode(false);
    b.trader.tick();
    return;
  }
  const bool full = body.bag_fill() >= body.bag_capacity();
  if (full || ((b.idle || !b.sold_once || b.need_coins) && body.bag_fill() > 0) || b.trader.wants_shop()) {
    body.stand();
    body.dig_mode(false);
    if (b.trader.open()) {
      ++summary_.panels_opened;
      milestone("panel opened: sell and shop");
    }
    return;
  }

  switch (b.excavation.tick()) {
    case Excavation::Result::NeedEnergy: {
      body.stand();
      body.dig_mode(false);
      const double now = e.clock().now();
      if (b.refilling && now - b.refill_asked < kRefillRetrySeconds) break;
      // A rewarded ad first, as it costs nothing; when none came, the coins (R, 10 coins).
      const bool retry = b.refilling;
      b.refilling = true;
      b.refill_asked = now;
      b.refill_coins = body.coins();
      if (retry && body.coins() >= 10)
        body.press("R");
      else
        body.click(scenes::ui_path::kRefillAdBtn);
      // No ad and too few coins: what the bag holds is sold for them.
      if (retry && body.coins() < 10 && body.bag_fill() > 0) b.need_coins = true;
      break;
    }
    case Excavation::Result::GaveUp:
      milestone("gave up on item: " + b.excavation.item_name() + " (#" +
                std::to_string(b.excavation.item_id()) + ")");
      break;
    case Excavation::Result::Idle:
      if (!b.idle) milestone("no more items to dig");
      b.idle = true;
      // Nothing to dig, nothing to sell, nothing to buy: a while later the run ends.
      if (body.bag_fill() == 0 && ++b.idle_frames == kIdleFramesBeforeQuitting) {
        milestone("nothing left to do: the run ends");
        host_.quit();
      }
      break;
    case Excavation::Result::Grabbed:
    case Excavation::Result::Working:
      break;
  }
}

void Bot::sold(const std::string& what, int coins) {
  brain_->sold_once = true;
  brain_->need_coins = false;
  ++summary_.rows_sold;
  summary_.coins_earned += coins;
  milestone("row sold: " + what + " for " + std::to_string(coins) + " coins (coins " +
            std::to_string(brain_->body.coins()) + ")");
}

void Bot::upgraded(const std::string& what) {
  ++summary_.upgrades_bought;
  milestone("upgrade bought and equipped: " + what + " (coins " + std::to_string(brain_->body.coins()) + ")");
}

void Bot::print_summary() const {
  std::printf(
      "[bot] summary: %d scenes reached, %d digs, %d items reached, %d items grabbed, %d rows sold for %d "
      "coins, "
      "%d upgrades bought and equipped, %d ads watched, %d panels opened\n",
      summary_.scenes_reached, summary_.digs, summary_.items_reached, summary_.items_grabbed,
      summary_.rows_sold, summary_.coins_earned, summary_.upgrades_bought, summary_.ads_watched,
      summary_.panels_opened);
  std::fflush(stdout);
}

}  // namespace dd::app
