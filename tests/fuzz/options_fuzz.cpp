// The command line: the input is split into arguments at NUL bytes. Parsing never crashes, and a
// command line it accepts gives values the runner can use as they are.
#include <cmath>

#include "app/options.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string_view in = dd::fuzz::text(data, size);
  while (!in.empty() && args.size() < 64) {
    const size_t end = in.find('\0');
    args.emplace_back(in.substr(0, end));
    in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
  }
  dd::app::ParseResult r = dd::app::parse_options(args);
  if (!r.error.empty()) return 0;
  const dd::app::Options& o = r.options;
  dd::fuzz::require(!o.seconds || (std::isfinite(*o.seconds) && *o.seconds > 0));
  dd::fuzz::require(!o.frames || *o.frames >= 0);
  dd::fuzz::require(std::isfinite(o.screenshot_after) && o.screenshot_after >= 0);
  dd::fuzz::require(o.width > 0 && o.height > 0);
  return 0;
}
