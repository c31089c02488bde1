#pragma once
// Options: the command line of the digdeep executable. parse_options never exits; the caller prints
// the error or the help text and chooses the exit code (2 for a bad flag or value).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dd::app {

enum class ConsentMode { Default, Required, NotRequired, Error };

struct Options {
  bool help = false;
  bool headless = false;
  bool autoplay = false;
  std::filesystem::path script;
  std::optional<double> seconds;   // game-time bound of the run
  std::filesystem::path data_dir;  // empty: the default data folder
  uint64_t seed = 1;
  std::string ads;  // local ad network settings, e.g. "fill=0.5,latency=1.5,init=ok"
  bool offline = false;
  bool verbose = false;  // every log line on the console
  ConsentMode consent = ConsentMode::Default;
  std::filesystem::path dump;
  std::filesystem::path log;
  std::filesystem::path screenshot;
  double screenshot_after = 0;
  std::optional<int64_t> frames;  // stop after this many frames
  int width = 1280, height = 720;
  bool size_given = false;  // --size was on the command line
  bool touch = false;       // the touch controls (stick, drag to look, finger-sized buttons) with any pointer
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is good
};

ParseResult parse_options(const std::vector<std::string>& args);
// What a published page takes from its address: only display options (--touch). Anything else could
// skip the consent gate, change the ads or point at other data, so it is dropped (listed in `dropped`).
std::vector<std::string> page_arguments(const std::vector<std::string>& args,
                                        std::vector<std::string>* dropped = nullptr);
std::string help_text();

}  // namespace dd::app
