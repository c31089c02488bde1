// One headless frame of the engine with N enabled components whose hooks do nothing.
#include <benchmark/benchmark.h>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"

namespace {

// The empty override gives the engine a hook to call, so the time measured is the cost of reaching
// each component and not of work done in it.
struct Idle : dd::Component {
  void on_frame() override {}
};

void BM_EngineFrame(benchmark::State& state) {
  dd::Log::set_stderr(false);
  dd::Engine engine;
  const auto n = static_cast<int>(state.range(0));
  int index = engine.scenes().add({"Bench",
                                   [n](dd::Scene& s) {
                                     for (int i = 0; i < n; ++i)
                                       s.create("o" + std::to_string(i))->add_component<Idle>();
                                   },
                                   nullptr});
  engine.scenes().load(index);
  engine.run_frames(2);  // loaded and started
  for (auto _ : state) engine.run_frame();
  // Counts one item per component per frame, so the reported rate is components a second: 10
  // iterations with 1000 components make 10000 items.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EngineFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
