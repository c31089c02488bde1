#include "app/runner.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "ads/ads_manager.hpp"
#include "app/bot.hpp"
#include "app/game_host.hpp"
#include "app/scenario.hpp"
#include "app/snapshot.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/device/device.hpp"
#include "platform/files/files.hpp"
#include "scenes/build_list.hpp"

namespace dd::app {
namespace {
WindowRunner g_window;

// Without --log the data folder keeps the log: this run's, and the one before it beside it.
void keep_log_in(const std::filesystem::path& data_dir) {
  const std::filesystem::path log = data_dir / "digdeep.log";
  std::error_code ec;
  if (std::filesystem::exists(log, ec)) std::filesystem::rename(log, data_dir / "digdeep.previous.log", ec);
  if (!Log::set_file(log)) Log::warning("digdeep: cannot write the log file " + log.string());
}
}  // namespace

void set_window_runner(WindowRunner runner) {
  g_window = std::move(runner);
}

bool configure_engine(Engine& engine, const Options& o, std::string* error) {
  LocalAdNetwork& net = LocalAdNetwork::of(engine);
  if (!o.ads.empty()) {
    std::string why;
    auto s = LocalAdSettings::parse(o.ads, &why);
    if (!s) {
      if (error) *error = "--ads: " + why;
      return false;
    }
    net.configure(*s);
  }
  switch (o.consent) {
    case ConsentMode::Required:
      net.local_consent().set_mode(LocalConsentService::Mode::Required);
      break;
    case ConsentMode::NotRequired:
      net.local_consent().set_mode(LocalConsentService::Mode::NotRequired);
      break;
    case ConsentMode::Error:
      net.local_consent().set_mode(LocalConsentService::Mode::Error);
      break;
    case ConsentMode::Default:
      break;
  }
  if (o.offline) Device::of(engine).set_reachability(NetworkReachability::NotReachable);
  scenes::add_game_scenes(engine);
  return true;
}

int run_game(const Options& o) {
  if (!o.log.empty() && !Log::set_file(o.log)) {
    std::fprintf(stderr, "digdeep: cannot open the log file %s\n", o.log.string().c_str());
    return 2;
  }
  EngineConfig cfg;
  cfg.data_dir = o.data_dir.empty() ? default_data_dir() : o.data_dir;
  cfg.seed = o.seed;
  cfg.headless = o.headless || !g_window;
  cfg.repeatable = !o.script.empty();
  std::string err;
  if (!ensure_dir(cfg.data_dir, &err))
    Log::warning("digdeep: the data folder cannot be used (" + err + "); progress will not be kept");
  else if (o.log.empty())
    keep_log_in(cfg.data_dir);
  auto engine = std::make_unique<Engine>(cfg);
  if (!configure_engine(*engine, o, &err)) {
    std::fprintf(stderr, "digdeep: %s\n", err.c_str());
    return 2;
  }

  std::vector<ScenarioCommand> commands;
  if (!o.script.empty()) {
    auto text = read_file(o.script, 4u << 20);
    if (!text) {
      std::fprintf(stderr, "digdeep: cannot read the scenario %s\n", o.script.string().c_str());
      return 2;
    }
    auto parsed = parse_scenario(*text);
    if (!parsed.error.empty()) {
      std::fprintf(stderr, "digdeep: %s: %s\n", o.script.string().c_str(), parsed.error.c_str());
      return 1;
    }
    commands = std::move(parsed.commands);
  }

  GameHost host(*engine);
  ScenarioRunner scenario(host, commands);
  std::unique_ptr<Bot> bot;
  if (o.autoplay) bot = std::make_unique<Bot>(host);
  // Scripted runs must reach the same moment on every run, in the window as well.
  engine->scenes().wait_for_preparation = cfg.headless || !commands.empty();
  engine->scenes().load(0);

  const double start = engine->clock().now();
  int exit_code = 0;
  // One step of the run before each frame; false ends it.
  auto step = [&]() -> bool {
    if (engine->quit_requested()) return false;
    // The bound is game time; a run stuck with game time stopped still ends after four times as long.
    if (o.seconds &&
        (engine->clock().now() - start >= *o.seconds - 1e-9 || engine->clock().real_now() >= 4 * *o.seconds))
      return false;
    if (o.frames && engine->frame() >= *o.frames) return false;
    if (bot) bot->before_frame();
    return true;
  };

  bool windowed = !cfg.headless;
  if (windowed) {
    host.set_external_frames(true);
    int rc = g_window(*engine, o, [&]() -> bool {
      if (!commands.empty() && !scenario.finished() && !scenario.failed()) {
        // The window owns the frame loop: advance the scenario without running frames itself.
        return step() && scenario.step();
      }
      return step();
    });
    if (rc < 0) {
      Log::line("digdeep: no window could be opened; playing headless with the bot instead");
      windowed = false;
      host.set_external_frames(false);
      if (!bot && commands.empty()) bot = std::make_unique<Bot>(host);
    } else {
      exit_code = rc;
    }
  }
  if (!windowed) {
    if (!commands.empty()) {
      while (step() && scenario.step()) {
      }
    } else {
      while (step()) engine->run_frame();
    }
  }
  if (scenario.failed()) {
    std::fprintf(stderr, "digdeep: %s\n", scenario.error().c_str());
    exit_code = 1;
  }
  if (bot) bot->print_summary();
  engine->shutdown();
  nlohmann::json snapshot;
  if (!o.dump.empty()) {
    snapshot = make_snapshot(*engine);
    if (bot) snapshot["bot"] = to_json(bot->summary());
  }
  if (!o.dump.empty() && !write_snapshot(snapshot, o.dump, &err)) {
    std::fprintf(stderr, "digdeep: cannot write %s: %s\n", o.dump.string().c_str(), err.c_str());
    if (exit_code == 0) exit_code = 1;
  }
  Log::set_file({});
  return exit_code;
}

}  // namespace dd::app
