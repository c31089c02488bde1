#include "app/bot.hpp"

#include <cstdio>

#include "platform/adnet/local_ad_network.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "scenes/build_list.hpp"

namespace dd::app {

// What the bot is doing across frames.
struct Bot::Brain {
  int64_t scene_frames = 0;  // frames since the current scene began
  int64_t overlay_frames = 0;
};

Bot::Bot(GameHost& host) : host_(host), brain_(new Brain) {}
Bot::~Bot() {
  delete brain_;
}

void Bot::milestone(const std::string& text) {
  std::printf("[bot %7.1fs] %s\n", host_.engine().clock().real_now(), text.c_str());
  std::fflush(stdout);
}

void Bot::before_frame() {
  Engine& e = host_.engine();
  const std::string& scene = e.scenes().active_scene_name();
  if (scene != last_scene_) {
    last_scene_ = scene;
    brain_->scene_frames = 0;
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
    if (++brain_->overlay_frames < 45) return;
    brain_->overlay_frames = 0;
    if (up->kind == "consent_form") {
      if (host_.consent(true).empty()) milestone("consent form answered: accept");
    } else if (up->kind == "rewarded" || up->kind == "rewarded_interstitial") {
      if (host_.ad("watch").empty()) {
        ++summary_.ads_watched;
        milestone("ad watched: " + up->kind);
      }
    } else if (host_.ad("close").empty()) {
      milestone("ad closed: " + up->kind);
    }
    return;
  }
  brain_->overlay_frames = 0;

  if (scene == scenes::kMainMenu && brain_->scene_frames == 60) {
    if (host_.click("Canvas/Main Panel/Play").empty()) milestone("menu: play");
  }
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
