#pragma once
// Logging: the gate for the ad service's own debug lines. Writes to the engine's debug log unless
// AdsManager::Logs is set. Static; main thread (any thread may call, the log is thread-safe).
#include <string_view>

class Logging {
 public:
  static void Log(std::string_view message);
};
