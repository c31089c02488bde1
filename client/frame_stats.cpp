/*
 * Gathers timings and counts as frames end and turns them into a line of text on request. Frame
 * times are all kept, so quantiles are exact but memory grows with the run; draws and triangles
 * are only summed. Two free functions ask the system for peak memory and CPU time.
 */
#include "client/frame_stats.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace dd::client {

void FrameStats::add(double frame_ms, uint64_t draws, uint64_t triangles, double cpu_ms) {
  times_.push_back(frame_ms);
  if (cpu_ms >= 0.0) {
    // The first reading is only a baseline: readings of 100, 110 and 130 ms leave cpu_frames_ at
    // 2, and summary() reports (130 - 100) / 2 = 15 ms.
    if (cpu_first_ < 0.0)
      cpu_first_ = cpu_ms;
    else
      ++cpu_frames_;
    cpu_last_ = cpu_ms;
  }
  draws_ += draws;
  triangles_ += triangles;
}

double FrameStats::quantile(double q) const {
  if (times_.empty()) return 0.0;
  std::vector<double> sorted = times_;
  std::sort(sorted.begin(), sorted.end());
  q = std::clamp(q, 0.0, 1.0);
  // With 10 frames, q 0.5 gives rank 5 (index 4) and q 0.99 gives rank 10, the slowest; q 0 gives
  // rank 0, held at index 0.
  size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
  return sorted[rank == 0 ? 0 : rank - 1];
}

std::string FrameStats::summary(const std::string& scene) const {
  // Dividing by 1 when there are no frames prints zero averages instead of NaN.
  const double n = times_.empty() ? 1.0 : static_cast<double>(times_.size());
  std::string line =
      fmt::format("client: {} frames{}, median {:.2f} ms, p99 {:.2f} ms, draws {:.0f}, triangles {:.0f}",
                  times_.size(), scene.empty() ? "" : " in " + scene, quantile(0.5), quantile(0.99),
                  static_cast<double>(draws_) / n, static_cast<double>(triangles_) / n);
  // The clock read at the first frame's end starts the span, so it covers the frames after it.
  if (cpu_frames_ > 0)
    line +=
        fmt::format(", CPU {:.1f} ms a frame", (cpu_last_ - cpu_first_) / static_cast<double>(cpu_frames_));
  return line;
}

std::string peak_memory_note() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) != 0) continue;
    const long kb = std::strtol(line.c_str() + 6, nullptr, 10);
    return kb > 0 ? fmt::format(", peak RSS {:.0f} MB", static_cast<double>(kb) / 1024.0) : "";
  }
  return "";
}

double process_cpu_ms() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return -1.0;
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace dd::client
