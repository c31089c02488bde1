// digdeep: parses the command line and runs the game (a window where there is a display, headless
// with the bot otherwise).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/runner.hpp"
#include "platform/core/main_loop.hpp"
#include "platform/files/files.hpp"
#include "platform/files/persistent_storage.hpp"

#ifdef DD_HAVE_CLIENT
#include "client/window_main.hpp"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#ifdef DD_PUBLISHED_PAGE
  // The published page's arguments come from its address, which anyone can write into a link.
  std::vector<std::string> dropped;
  args = dd::app::page_arguments(args, &dropped);
  for (const auto& a : dropped) std::fprintf(stderr, "digdeep: the page ignores '%s'\n", a.c_str());
#endif
  auto parsed = dd::app::parse_options(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "digdeep: %s\n", parsed.error.c_str());
    return 2;
  }
  dd::app::Options o = parsed.options;
  if (o.help) {
    std::fputs(dd::app::help_text().c_str(), stdout);
    return 0;
  }
#ifdef DD_HAVE_CLIENT
  if (!o.headless)
    dd::app::set_window_runner([](dd::Engine& engine, const dd::app::Options& opt,
                                  std::function<bool()> frame, std::function<void(int)> done) {
      dd::client::WindowOptions w;
      w.width = opt.width;
      w.height = opt.height;
      w.screenshot = opt.screenshot.string();
      w.screenshot_after = opt.screenshot_after;
      w.frames = opt.frames;
      // A scenario counts its waits in fixed frames; the window keeps to them so it plays as headless.
      w.fixed_step = !opt.script.empty();
      w.touch = opt.touch;
      w.remember_size = !opt.size_given && opt.script.empty() && opt.screenshot.empty() && !opt.frames;
      return dd::client::run_window(engine, w, std::move(frame), std::move(done));
    });
#endif
  // Without flags and without a window the game plays itself.
  if (args.empty()) {
#ifdef DD_HAVE_CLIENT
    const bool display = dd::client::have_display();
#else
    const bool display = false;  // built without the window
#endif
    if (!display) {
      o.headless = true;
      o.autoplay = true;
    }
  }
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "digdeep: --screenshot needs the window (drop --headless)\n");
    return 2;
  }
  // In a browser page the data folder is read back from the browser's storage first.
  const std::filesystem::path data = o.data_dir.empty() ? dd::default_data_dir() : o.data_dir;
  return dd::open_persistent_storage(data, [o] { return dd::app::run_game(o); });
}
