// One analytics event logged, including its share of the frame's flush to "analytics.jsonl".
// The argument is the number of events logged per frame before the flush (1 is the worst case).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/analytics/local_analytics.hpp"
#include "platform/base/log.hpp"

namespace {

void BM_AnalyticsLog(benchmark::State& state) {
  dd::Log::set_stderr(false);
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("digdeep-bench-analytics-" + std::to_string(rd()));
  const auto per_frame = static_cast<int>(state.range(0));
  {
    dd::LocalAnalytics analytics(dir);
    int n = 0;
    for (auto _ : state) {
      analytics.log_event("Kestro_iAd_LoadRequest_H_Ecpm");
      if (++n == per_frame) {
        n = 0;
        analytics.flush();
      }
    }
    analytics.flush();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnalyticsLog)->Arg(1)->Arg(8)->Unit(benchmark::kNanosecond);

}  // namespace
