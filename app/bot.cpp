#include "app/bot.hpp"

#include <fmt/format.h>

#include <map>
#include <nlohmann/json.hpp>

#include "app/bot_body.hpp"
#include "app/bot_dig.hpp"
#include "app/bot_trade.hpp"
#include "app/player_access.hpp"
#include "items/dig_items.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "scenes/build_list.hpp"
#include "scenes/ui_paths.hpp"

namespace dd::app {
namespace {
constexpr int64_t kOverlayFrames = 45;     // a player reads a full-screen ad before answering it
constexpr int64_t kSettleFrames = 90;      // the HUD and the shop settle after the scene starts
constexpr int64_t kReadFrames = 30;        // a player reads a popup before answering it
constexpr int64_t kPauseAtFrame = 1800;    // the pause panel is tried once, half a minute in
constexpr double kRefillRetrySeconds = 3;  // a refill ad that did not come is asked for again
constexpr int kRefillCoins = 10;           // what R takes for a refill
constexpr int64_t kIdleFramesBeforeQuitting = 300;
}  // namespace

nlohmann::json to_json(const BotSummary& s) {
  nlohmann::json milestones = nlohmann::json::array(), sales = nlohmann::json::array();
  for (const BotMilestone& m : s.milestones) milestones.push_back({{"at", m.at}, {"text", m.text}});
  for (const BotSale& sale : s.sales)
    sales.push_back({{"what", sale.what}, {"coins", sale.coins}, {"coins_after", sale.coins_after}});
  return {{"scenes_reached", s.scenes_reached},
          {"items_reached", s.items_reached},
          {"items_grabbed", s.items_grabbed},
          {"rows_sold", s.rows_sold},
          {"coins_earned", s.coins_earned},
          {"upgrades_bought", s.upgrades_bought},
          {"ads_watched", s.ads_watched},
          {"panels_opened", s.panels_opened},
          {"digs", s.digs},
          {"milestones", std::move(milestones)},
          {"sales", std::move(sales)}};
}

// The bot's behaviours and what each keeps across frames. In the game scene the behaviours are tried
// in order of urgency, and the first that has something to do takes the frame (see play_game).
class Bot::Brain {
 public:
  Brain(Bot& bot, GameHost& host)
      : bot_(bot),
        host_(host),
        body_(host),
        excavation_(body_),
        trader_(body_, {[this](const std::string& what, int64_t coins) { sold(what, coins); },
                        [this](const std::string& what) { upgraded(what); }}) {}

  void milestone(const std::string& text);
  void enter_scene(const std::string& scene);
  void frame(const std::string& scene);

 private:
  void watch();
  void play_game();
  bool try_overlay();
  bool try_menu();
  bool try_popup();
  bool try_pause();
  bool try_trade();
  bool try_sell();
  bool try_refill();
  bool try_dig();
  void refill();
  void sold(const std::string& what, int64_t coins);
  void upgraded(const std::string& what);

  Bot& bot_;
  GameHost& host_;
  BotBody body_;
  Excavation excavation_;
  Trader trader_;

  // What was seen of the current scene; forgotten when it changes.
  struct Seen {
    int64_t frames = 0;         // since the scene began
    std::map<int, int> phases;  // the last seen phase of every buried item
    float energy = -1.0f;       // the shovel's energy last frame
  } seen_;
  // Reading overlays and popups before answering them.
  int64_t overlay_frames_ = 0;
  int64_t popup_frames_ = 0;
  bool paused_once_ = false;
  bool seen_settings_ = false;
  // An energy refill asked for and not yet come.
  struct Refill {
    bool asked = false;
    int64_t coins = 0;        // the coins when it was asked for
    double at = -1e9;         // game time it was asked for
    bool need_coins = false;  // energy is wanted and only a sale can pay for it
  } refill_;
  bool sold_once_ = false;
  bool idle_ = false;  // nothing is left to dig
  int64_t idle_frames_ = 0;
};

void Bot::Brain::milestone(const std::string& text) {
  // Stamped with the run's own time, which goes on while a panel stops the game's.
  const double at = host_.engine().clock().real_now();
  Log::notice(fmt::format("[bot {:7.1f}s] {}", at, text));
  bot_.summary_.milestones.push_back({at, text});
}

void Bot::Brain::enter_scene(const std::string& scene) {
  seen_ = {};
  body_.forget();
  excavation_.reset();
  trader_.reset();
  if (!scene.empty()) {
    ++bot_.summary_.scenes_reached;
    milestone("scene reached: " + scene);
  }
}

void Bot::Brain::frame(const std::string& scene) {
  ++seen_.frames;
  if (try_overlay()) return;
  overlay_frames_ = 0;
  if (scene == scenes::kMainMenu) try_menu();
  if (scene == scenes::kGame) play_game();
}

void Bot::Brain::play_game() {
  if (!body_.player()) return;
  watch();
  if (seen_.frames < kSettleFrames) return;
  static constexpr bool (Brain::*kBehaviours[])() = {
      &Brain::try_popup, &Brain::try_pause,  &Brain::try_trade,
      &Brain::try_sell,  &Brain::try_refill, &Brain::try_dig,
  };
  for (auto behaviour : kBehaviours)
    if ((this->*behaviour)()) return;
}

// What changed since the last frame: items reached and grabbed, digs made, energy refilled.
void Bot::Brain::watch() {
  BotSummary& summary = bot_.summary_;
  for (DigItems* item : body_.items()) {
    auto [it, fresh] = seen_.phases.emplace(item->id(), item->phase());
    const int before = it->second;
    it->second = item->phase();
    if (fresh || before == item->phase()) continue;
    const std::string what = item->ItemName + " (#" + std::to_string(item->id()) + ")";
    if (before == DigItems::kHidden && item->phase() >= DigItems::kReached) {
      ++summary.items_reached;
      milestone("item reached: " + what);
    }
    if (item->phase() == DigItems::kPicked) {
      ++summary.items_grabbed;
      milestone("item grabbed: " + what + ", bag " + std::to_string(body_.bag_fill()) + "/" +
                std::to_string(body_.bag_capacity()));
    }
  }
  const float energy = body_.energy();
  const float last = seen_.energy;
  if (last >= 0.0f && energy < last) ++summary.digs;
  if (refill_.asked && energy > last && last >= 0.0f) {
    refill_.asked = false;
    const int64_t paid = refill_.coins - body_.coins();
    milestone(paid > 0 ? "energy refilled for " + std::to_string(paid) + " coins"
                       : std::string("energy refilled by a rewarded ad"));
  }
  seen_.energy = energy;
}

// A full-screen ad or the consent form: the form is accepted, rewarded ads are watched to the end,
// the others closed after a moment (a player reads the ad, then closes it).
bool Bot::Brain::try_overlay() {
  auto up = LocalAdNetwork::of(host_.engine()).overlay();
  if (!up) return false;
  body_.stand();
  if (++overlay_frames_ < kOverlayFrames) return true;
  overlay_frames_ = 0;
  if (up->kind == OverlayKind::ConsentForm) {
    if (host_.consent(true).empty()) milestone("consent form answered: accept");
  } else if (up->kind == OverlayKind::Rewarded || up->kind == OverlayKind::RewardedInterstitial) {
    if (host_.ad("watch").empty()) {
      ++bot_.summary_.ads_watched;
      milestone(std::string("ad watched: ") + overlay_kind_name(up->kind));
    }
  } else if (host_.ad("close").empty()) {
    milestone(std::string("ad closed: ") + overlay_kind_name(up->kind));
  }
  return true;
}

// Play, a second into the menu (and again every second should the click not have taken).
bool Bot::Brain::try_menu() {
  if (seen_.frames % 60 != 0) return false;
  if (host_.click(scenes::ui_path::kPlay).empty()) milestone("menu: play");
  return true;
}

// Popups that stop the game: the ad break, the pause panel (a look at the settings on the first
// visit, then back to the game). Each is read for a moment before its button is clicked.
bool Bot::Brain::try_popup() {
  namespace ui = scenes::ui_path;
  enum class Popup { None, AdBreak, Settings, Pause };
  const Popup popup = body_.shown(ui::kAdBreakContinue) ? Popup::AdBreak
                      : body_.shown(ui::kSettingsPanel) ? Popup::Settings
                      : body_.shown(ui::kPausePanel)    ? Popup::Pause
                                                        : Popup::None;
  if (popup == Popup::None) {
    popup_frames_ = 0;
    return false;
  }
  body_.stand();
  if (++popup_frames_ < kReadFrames) return true;
  popup_frames_ = 0;
  if (popup == Popup::AdBreak) {
    if (body_.click(ui::kAdBreakContinue)) milestone("ad break: continue");
  } else if (popup == Popup::Settings) {
    if (body_.click(ui::kSettingsBack)) milestone("settings panel: back");
  } else if (!seen_settings_) {
    seen_settings_ = true;
    if (body_.click(ui::kPauseSettings)) {
      ++bot_.summary_.panels_opened;
      milestone("panel opened: settings");
    }
  } else if (body_.click(ui::kPauseResume)) {
    milestone("pause panel: resume");
  }
  return true;
}

// The pause panel, once, half a minute into the game.
bool Bot::Brain::try_pause() {
  if (paused_once_ || seen_.frames < kPauseAtFrame || body_.shown(scenes::ui_path::kSellShop)) return false;
  paused_once_ = true;
  body_.stand();
  body_.press("Escape");
  ++bot_.summary_.panels_opened;
  milestone("panel opened: pause");
  return true;
}

// Selling and shopping, whenever the panel is open.
bool Bot::Brain::try_trade() {
  if (!body_.shown(scenes::ui_path::kSellShop)) return false;
  body_.stand();
  body_.dig_mode(false);
  trader_.tick();
  return true;
}

// The panel is opened when the bag is full, when nothing is left to dig, when an upgrade is
// affordable, when energy can only be paid for by a sale, and for the first find of the run (a player
// wants to see what a find is worth).
bool Bot::Brain::try_sell() {
  const bool full = body_.bag_fill() >= body_.bag_capacity();
  const bool worth_selling = (idle_ || !sold_once_ || refill_.need_coins) && body_.bag_fill() > 0;
  if (!full && !worth_selling && !trader_.wants_shop()) return false;
  body_.stand();
  body_.dig_mode(false);
  if (trader_.open()) {
    ++bot_.summary_.panels_opened;
    milestone("panel opened: sell and shop");
  }
  return true;
}

// The shovel ran empty on ground still to dig: wait for the refill asked for.
bool Bot::Brain::try_refill() {
  if (!excavation_.needs_energy()) return false;
  refill();
  return true;
}

void Bot::Brain::refill() {
  body_.stand();
  body_.dig_mode(false);
  const double now = host_.engine().clock().now();
  if (refill_.asked && now - refill_.at < kRefillRetrySeconds) return;
  // A rewarded ad first, as it costs nothing; when none came, the coins (R).
  const bool retry = refill_.asked;
  refill_.asked = true;
  refill_.at = now;
  refill_.coins = body_.coins();
  if (retry && body_.coins() >= kRefillCoins)
    body_.press("R");
  else
    body_.click(scenes::ui_path::kRefillAdBtn);
  // No ad and too few coins: what the bag holds is sold for them.
  if (retry && body_.coins() < kRefillCoins && body_.bag_fill() > 0) refill_.need_coins = true;
}

bool Bot::Brain::try_dig() {
  switch (excavation_.tick()) {
    case Excavation::Result::NeedEnergy:
      refill();
      break;
    case Excavation::Result::GaveUp:
      milestone("gave up on item: " + excavation_.item_name() + " (#" +
                std::to_string(excavation_.item_id()) + ")");
      break;
    case Excavation::Result::Idle:
      if (!idle_) milestone("no more items to dig");
      idle_ = true;
      // Nothing to dig, nothing to sell, nothing to buy: a while later the run ends.
      if (body_.bag_fill() == 0 && ++idle_frames_ == kIdleFramesBeforeQuitting) {
        milestone("nothing left to do: the run ends");
        host_.quit();
      }
      break;
    case Excavation::Result::Grabbed:
    case Excavation::Result::Working:
      break;
  }
  return true;
}

void Bot::Brain::sold(const std::string& what, int64_t coins) {
  sold_once_ = true;
  refill_.need_coins = false;
  BotSummary& summary = bot_.summary_;
  ++summary.rows_sold;
  summary.coins_earned += coins;
  summary.sales.push_back({what, coins, body_.coins()});
  milestone("row sold: " + what + " for " + std::to_string(coins) + " coins (coins " +
            std::to_string(body_.coins()) + ")");
}

void Bot::Brain::upgraded(const std::string& what) {
  ++bot_.summary_.upgrades_bought;
  milestone("upgrade bought and equipped: " + what + " (coins " + std::to_string(body_.coins()) + ")");
}

Bot::Bot(GameHost& host) : host_(host), brain_(std::make_unique<Brain>(*this, host)) {}
Bot::~Bot() = default;

void Bot::before_frame() {
  const std::string& scene = host_.engine().scenes().active_scene_name();
  if (scene != last_scene_) {
    last_scene_ = scene;
    brain_->enter_scene(scene);
  }
  brain_->frame(scene);
}

void Bot::print_summary() const {
  Log::notice(
      fmt::format("[bot] summary: {} scenes reached, {} digs, {} items reached, {} items grabbed, {} rows "
                  "sold for {} coins, "
                  "{} upgrades bought and equipped, {} ads watched, {} panels opened",
                  summary_.scenes_reached, summary_.digs, summary_.items_reached, summary_.items_grabbed,
                  summary_.rows_sold, summary_.coins_earned, summary_.upgrades_bought, summary_.ads_watched,
                  summary_.panels_opened));
}

}  // namespace dd::app
