#pragma once
// FrameStats: the window's frame times and drawing counts, summarised at exit as the median and 99th
// percentile frame time with the mean draw calls and triangles per frame. The window starts them over
// when the scene changes, so the figures are those of the scene the run ends in (the game scene, in a
// run that measures it) and not a blend with the menus'. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace dd::client {

class FrameStats {
 public:
  // `cpu_ms`, when given, is the process's CPU clock at the frame's end (process_cpu_ms()).
  void add(double frame_ms, uint64_t draws, uint64_t triangles, double cpu_ms = -1.0);
  size_t frames() const { return times_.size(); }
  // The q-quantile (0..1) of the frame times, nearest rank; 0 without frames.
  double quantile(double q) const;
  // "client: N frames, median X ms, p99 Y ms, draws D, triangles T"; with a scene name,
  // "client: N frames in SCENE, median ..."; where the frames gave their CPU clock, ", CPU C ms a
  // frame" follows: the time every thread of the process (a software driver's included) spent on
  // the CPU, which a busy machine stretches far less than it stretches the frame times.
  std::string summary(const std::string& scene = "") const;

 private:
  std::vector<double> times_;
  double cpu_first_ = -1.0, cpu_last_ = -1.0;
  size_t cpu_frames_ = 0;
  uint64_t draws_ = 0, triangles_ = 0;
};

// ", peak RSS N MB": the process's resident high-water mark (VmHWM), which the exit line reports with
// the frame figures; empty where the system does not tell it.
std::string peak_memory_note();

// The CPU time the whole process has used, in milliseconds; -1 where the system does not tell it.
double process_cpu_ms();

}  // namespace dd::client
