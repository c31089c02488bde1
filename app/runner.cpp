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
#include "platform/audio/clip_synth.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/main_loop.hpp"
#include "platform/device/device.hpp"
#include "platform/files/files.hpp"
#include "platform/files/folder_lock.hpp"
#include "platform/files/persistent_storage.hpp"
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
// One game run, from the first frame to the exit code.
struct Run {
  Run(const Options& options, std::unique_ptr<Engine> e, std::vector<ScenarioCommand> cmds, bool is_headless)
      : o(options),
        engine(std::move(e)),
        commands(std::move(cmds)),
        host(*engine),
        scenario(host, commands),
        headless(is_headless) {}

  // One step of the run before each frame; false ends it.
  bool step() {
    if (engine->quit_requested()) return false;
    // The bound is game time; a run stuck with game time stopped still ends after four times as long.
    if (o.seconds &&
        (engine->clock().now() - start >= *o.seconds - 1e-9 || engine->clock().real_now() >= 4 * *o.seconds))
      return false;
    if (o.frames && engine->frame() >= *o.frames) return false;
    if (bot) bot->before_frame();
    return true;
  }

  void finish() {
    if (scenario.failed()) {
      Log::warning("digdeep: " + scenario.error());
      exit_code = 1;
    }
    if (bot) bot->print_summary();
    engine->shutdown();
    std::string err;
    nlohmann::json snapshot;
    if (!o.dump.empty()) {
      snapshot = make_snapshot(*engine);
      if (bot) snapshot["bot"] = to_json(bot->summary());
    }
    if (!o.dump.empty() && !write_snapshot(snapshot, o.dump, &err)) {
      Log::warning("digdeep: cannot write " + o.dump.string() + ": " + err);
      if (exit_code == 0) exit_code = 1;
    }
    Log::set_file({});
  }

  const Options o;
  std::unique_ptr<Engine> engine;
  std::vector<ScenarioCommand> commands;
  GameHost host;
  ScenarioRunner scenario;
  std::unique_ptr<Bot> bot;
  bool headless;
  double start = 0;
  int exit_code = 0;
};
}  // namespace

void set_window_runner(WindowRunner runner) {
  g_window = std::move(runner);
}

bool configure_engine(Engine& engine, const Options& o, std::string* error) {
  // The sounds take a while to make: they start on the worker threads before the rest of the
  // start-up (the store's opening, the scenes), which the first scene's music would otherwise wait on.
  ClipLibrary::of(engine);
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
  Log::set_verbose(o.verbose);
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
  // Held until the engine is gone: a second game on this folder would mix its state with ours.
  FolderLock folder_lock;
  if (!ensure_dir(cfg.data_dir, &err)) {
    Log::warning("digdeep: the data folder cannot be used (" + err + "); progress will not be kept");
  } else {
    switch (folder_lock.lock(cfg.data_dir, &err)) {
      case FolderLock::Result::Busy:
        std::fprintf(stderr, "digdeep: another instance of the game is using the data folder %s\n",
                     cfg.data_dir.string().c_str());
        return 2;
      case FolderLock::Result::Failed:
        Log::warning("digdeep: " + err + "; a second instance on this folder would not be stopped");
        break;
      case FolderLock::Result::Locked:
        break;
    }
    if (o.log.empty() && data_folder_keeps_logs()) keep_log_in(cfg.data_dir);
  }
  auto engine = std::make_unique<Engine>(cfg);
  if (!configure_engine(*engine, o, &err)) {
    Log::warning("digdeep: " + err);
    return 2;
  }

  std::vector<ScenarioCommand> commands;
  if (!o.script.empty()) {
    ReadError why;
    auto text = read_file(o.script, 4u << 20, &why);
    if (!text) {
      Log::warning("digdeep: cannot read the scenario " + o.script.string() + ": it " + why.text);
      return 2;
    }
    auto parsed = parse_scenario(*text);
    if (!parsed.error.empty()) {
      Log::warning("digdeep: " + o.script.string() + ": " + parsed.error);
      return 1;
    }
    commands = std::move(parsed.commands);
  }

  // Everything the run needs lives on the heap: in a browser page the frames run after this returns.
  auto run = std::make_shared<Run>(o, std::move(engine), std::move(commands), cfg.headless);
  Run& r = *run;
  if (o.autoplay) r.bot = std::make_unique<Bot>(r.host);
  // Scripted runs must reach the same moment on every run, in the window as well.
  r.engine->scenes().wait_for_preparation = cfg.headless || !r.commands.empty();
  r.engine->scenes().load(0);
  r.start = r.engine->clock().now();

  if (!cfg.headless) {
    r.host.set_external_frames(true);
    int rc = g_window(
        *r.engine, o,
        [&r]() -> bool {
          // The window owns the frame loop: the scenario advances without running frames itself. Its
          // end, or a command that fails, ends the run, as it does headless.
          if (!r.commands.empty()) return r.step() && r.scenario.step();
          return r.step();
        },
        [run](int code) {
          run->exit_code = code;
          run->finish();
        });
    if (rc >= 0) return r.exit_code;
    Log::notice("digdeep: no window could be opened; playing headless with the bot instead");
    r.host.set_external_frames(false);
    if (!r.bot && r.commands.empty()) r.bot = std::make_unique<Bot>(r.host);
  }
  run_main_loop(
      [&r]() -> bool {
        if (!r.commands.empty()) return r.step() && r.scenario.step();
        if (!r.step()) return false;
        r.engine->run_frame();
        return true;
      },
      [run] { run->finish(); });
  return r.exit_code;
}

}  // namespace dd::app
