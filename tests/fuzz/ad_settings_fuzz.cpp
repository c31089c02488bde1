// The local ad network's settings (--ads): parsing never crashes, and settings it accepts hold only
// values the network can run with (probabilities in 0..1, finite non-negative times).
#include <cmath>

#include "platform/adnet/local_ad_network.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto s = dd::LocalAdSettings::parse(dd::fuzz::text(data, size), &error);
  dd::fuzz::require(s.has_value() == error.empty());
  if (!s) return 0;
  auto time_ok = [](double t) { return std::isfinite(t) && t >= 0; };
  dd::fuzz::require(time_ok(s->init_latency));
  for (const dd::AdFormatSettings& f : s->formats) {
    dd::fuzz::require(f.fill >= 0 && f.fill <= 1 && f.show_error >= 0 && f.show_error <= 1);
    dd::fuzz::require(time_ok(f.latency) && time_ok(f.duration));
  }
  return 0;
}
