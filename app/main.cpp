// digdeep: parses the command line and runs the game (window or headless).
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/files/files.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = dd::app::parse_options(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "digdeep: %s\n", parsed.error.c_str());
    return 2;
  }
  const auto& o = parsed.options;
  if (o.help) {
    std::fputs(dd::app::help_text().c_str(), stdout);
    return 0;
  }
  dd::EngineConfig cfg;
  cfg.data_dir = o.data_dir.empty() ? dd::default_data_dir() : o.data_dir;
  cfg.seed = o.seed;
  dd::Engine engine(cfg);
  engine.scenes().add({"Placeholder", [](dd::Scene& s) { s.create("Camera"); }, nullptr});
  engine.scenes().load(0);
  engine.run_frames(60);
  dd::Log::line("digdeep: headless placeholder scene ran 60 frames; the game scenes are not built yet");
  return 0;
}
