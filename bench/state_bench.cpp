// Saving the found-items file: SetData with N records, including the atomic write and its fsyncs.
#include <benchmark/benchmark.h>

#include "bench/bench_support.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"
#include "state/json_files_data.hpp"

namespace {

// Times JsonFiles_Data::SetData on a store that a one-scene engine creates. The scene is loaded
// before instance is dereferenced, and n records go in before timing starts. Each pass raises one
// record's quantity and hands it back under its index, taking the records in turn.
void BM_FoundItemsSave(benchmark::State& state) {
  dd::Log::set_stderr(false);
  dd::bench::TempDir dir;
  dd::EngineConfig cfg;
  cfg.data_dir = dir.path();
  dd::Engine engine(cfg);
  int index = engine.scenes().add(
      {"Store", [](dd::Scene& s) { s.create("JsonFiles")->add_component<JsonFiles_Data>(); }, nullptr});
  engine.scenes().load(index);
  engine.run_frame();
  JsonFiles_Data& store = *JsonFiles_Data::instance;
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) store.SetData({"Buried treasure no. " + std::to_string(i), 1, 10 + i}, -1);
  int i = 0;
  for (auto _ : state) {
    Item_Data& rec = store.ItemValues(i % n);
    rec.Quantity += 1;
    store.SetData(rec, i % n);
    ++i;
  }
  // The document's size after the last pass stands for every pass, though a quantity going from 9
  // to 10 lengthens the text.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(DataClass_ToJson(store._Data).size()));
}
BENCHMARK(BM_FoundItemsSave)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
