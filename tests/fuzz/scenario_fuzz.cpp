// A scenario file (--script): whatever the text, parsing never crashes, and every command it accepts
// can be started and run against a host that carries everything out, with no value out of range.
#include "app/scenario.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "tests/support/accepting_scenario_host.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dd::app::ScenarioParse parsed = dd::app::parse_scenario(dd::fuzz::text(data, size));
  dd::fuzz::require(parsed.error.empty() || parsed.commands.empty());
  dd::test::AcceptingScenarioHost host(1e5);  // long frames: the longest wait is a handful of them
  dd::app::ScenarioRunner runner(host, std::move(parsed.commands));
  for (int i = 0; i < 2000 && runner.step(); ++i) {
  }
  dd::fuzz::require(!runner.failed());  // the host refuses nothing a parsed scenario can ask
  return 0;
}
