// The preference store: one write in memory, and the end-of-frame commit of N changed keys to SQLite.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "platform/base/log.hpp"
#include "platform/prefs/preference_store.hpp"

namespace {

// Times a PreferenceStore backed by a file in a temporary folder, with setting a value and
// committing measured apart. Both benchmarks set and commit their keys before the loop, so the
// timed part changes keys that exist already.
void BM_PrefsSet(benchmark::State& state) {
  dd::Log::set_stderr(false);
  dd::bench::TempDir dir;
  dd::PreferenceStore prefs(dir.path() / "prefs.sqlite3");
  for (const char* k : {"Energy", "MaxEnergy", "UsageEng", "DigRadius", "Music", "Sound"})
    prefs.set_float(k, 1.0f);
  prefs.commit();
  float v = 0.0f;
  for (auto _ : state) {
    prefs.set_float("Energy", v);
    v += 1.0f;
  }
}
BENCHMARK(BM_PrefsSet);

void BM_PrefsFrameCommit(benchmark::State& state) {
  dd::Log::set_stderr(false);
  dd::bench::TempDir dir;
  dd::PreferenceStore prefs(dir.path() / "prefs.sqlite3");
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("Item" + std::to_string(i));
  for (const auto& k : keys) prefs.set_int(k, 0);
  prefs.commit();
  const auto changed = static_cast<size_t>(state.range(0));
  int32_t v = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++v;
    // Each pass gives the keys a value they have not held before. With Arg(10) these are Item0 to
    // Item9; an argument above 40 would index past the end of keys.
    for (size_t i = 0; i < changed; ++i) prefs.set_int(keys[i], v);
    state.ResumeTiming();
    if (!prefs.commit()) state.SkipWithError("commit failed");
  }
}
BENCHMARK(BM_PrefsFrameCommit)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
