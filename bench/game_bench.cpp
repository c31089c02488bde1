// The digging game as a whole, headless: one frame of "runtime-scene" with every component of the
// scene live (player, terrain, 44 buried items, detector, probe, HUD, ads with their house network),
// standing and digging; and a load of the scene, from the request to its first frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "ads/ad_timer.hpp"
#include "ads/ads_manager.hpp"
#include "bench/bench_support.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/first_person_motor.hpp"
#include "platform/prefs/preference_store.hpp"
#include "scenes/build_list.hpp"

namespace {

// A fresh install on a temporary data folder with the house ads at their defaults and no consent
// form, the way a player's first run meets the game.
struct Game {
  dd::bench::TempDir dir;
  std::unique_ptr<dd::Engine> engine;

  Game() {
    dd::Log::set_stderr(false);
    dd::EngineConfig cfg;
    cfg.data_dir = dir.path();
    engine = std::make_unique<dd::Engine>(cfg);
    dd::LocalAdNetwork::of(*engine).local_consent().set_mode(dd::LocalConsentService::Mode::NotRequired);
    scenes::add_game_scenes(*engine);
  }
  ~Game() { engine->shutdown(); }

  std::string scene() const { return engine->scenes().active_scene_name(); }
  // The menu (which brings the services kept across loads), then its first frames.
  void enter_menu() {
    engine->scenes().load(scenes::kMainMenu);
    engine->run_frames(2);
  }
  // The loading screen's way into the game: a background load allowed to activate at once, frames
  // running until the scene is active, then its first frame.
  void load_game() {
    auto load = engine->scenes().load_async(scenes::kGame);
    load->allow_activation();
    while (scene() != scenes::kGame) engine->run_frame();
    engine->run_frame();
  }
};

// The game scene loaded from the menu, with the ad network started and filled, past the moment the
// shop hides its panel. Null (and the benchmark skipped) when the scene did not load.
dd::FirstPersonMotor* enter_game(benchmark::State& state, Game& g) {
  g.enter_menu();
  g.engine->run_for(2.0);
  g.load_game();
  g.engine->run_for(2.0);
  auto motors = g.engine->find_components<dd::FirstPersonMotor>();
  if (g.scene() != scenes::kGame || motors.empty()) {
    state.SkipWithError("the game scene did not load");
    return nullptr;
  }
  return motors.front();
}

// The ad break opens after three minutes of play and stops the game until the player goes on; a long
// measurement would time the stopped game. Restarting its count each frame (as every interstitial
// call does) keeps the frames ones of play.
void hold_off_ad_break() {
  if (AdTimer::instance) AdTimer::instance->timestart = 0.0f;
}

void BM_GameFrame(benchmark::State& state) {
  Game g;
  if (!enter_game(state, g)) return;
  for (auto _ : state) {
    hold_off_ad_break();
    g.engine->run_frame();
  }
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

// Digging pits: dig mode on, looking straight down, every swing digs and the player sinks into the
// pit; once it is 2 m deep the player moves on to fresh ground (a teleport outside the timing). The
// dig cost is so small that the energy never runs out and counts the digs.
void BM_GameFrameDigging(benchmark::State& state) {
  constexpr float kDigCost = 0.001f;
  Game g;
  dd::FirstPersonMotor* player = enter_game(state, g);
  if (!player) return;
  auto& prefs = dd::PreferenceStore::of(*g.engine);
  prefs.set_float("UsageEng", kDigCost);
  player->set_look(0.0f, 88.0f);
  dd::Input::of(*g.engine).press_key(dd::Key::F);
  int spot = 0, pits = 1;
  float top = player->transform().position().y;
  for (auto _ : state) {
    hold_off_ad_break();
    g.engine->run_frame();
    if (player->transform().position().y < top - 2.0f) {
      state.PauseTiming();
      ++spot;
      ++pits;
      const glm::vec3 fresh(-30.0f + 4.0f * static_cast<float>(spot % 16), 16.0f,
                            -30.0f + 4.0f * static_cast<float>((spot / 16) % 16));
      player->transform().set_position(fresh);
      g.engine->run_for(1.0);  // lands on the ground, digging already
      top = player->transform().position().y;
      state.ResumeTiming();
    }
  }
  state.counters["digs"] = std::round((100.0f - prefs.get_float("Energy", 100.0f)) / kDigCost);
  state.counters["pits"] = pits;
}
BENCHMARK(BM_GameFrameDigging)->Unit(benchmark::kMicrosecond);

void BM_LoadGameScene(benchmark::State& state) {
  Game g;
  g.enter_menu();
  for (auto _ : state) {
    g.load_game();
    state.PauseTiming();
    if (g.scene() != scenes::kGame) {
      state.SkipWithError("the game scene did not load");
      break;
    }
    g.enter_menu();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadGameScene)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
