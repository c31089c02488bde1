#pragma once
// LocalAnalytics: the analytics service kept in the data folder. Every event becomes one JSON line
// {"time": ISO-8601 UTC, "event": name} in "analytics.jsonl", buffered in memory and appended once per
// frame (and at quit); a bounded in-memory tail of event names serves tests and tools. An unwritable
// log is reported once and retried; events then wait in a bounded buffer. One per engine
// (LocalAnalytics::of), owned by it; main thread, except the check's completion (its worker).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/analytics.hpp"

namespace dd {

class Engine;

class LocalAnalytics : public Analytics {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  static constexpr size_t kTailSize = 4096;            // event names kept in memory
  static constexpr size_t kMaxPendingBytes = 1 << 20;  // buffer kept while the file cannot be written

  // The engine's analytics (created, with its per-frame flush and its quit flush, on first use).
  static LocalAnalytics& of(Engine& engine);
  // `dir` empty: events are kept in memory only.
  explicit LocalAnalytics(std::filesystem::path dir);
  ~LocalAnalytics() override;

  uint64_t check_and_fix_dependencies(CheckDone done) override;
  void cancel_check(uint64_t ticket) override;
  const AnalyticsApp* default_app() const override { return &app_; }
  void log_event(std::string_view name) override;

  // Appends the buffered lines to the file. Returns false while the file cannot be written.
  bool flush();
  // Forces the outcome of later dependency checks (tests); nothing: the real check.
  void set_dependency_status(std::optional<DependencyStatus> s);
  // Blocks until every started check has completed (tests; no sleeping).
  void wait_for_checks();

  const std::deque<std::string>& tail() const { return tail_; }
  uint64_t events_logged() const { return logged_; }
  std::filesystem::path file_path() const {
    return dir_.empty() ? std::filesystem::path() : dir_ / kFileName;
  }

 private:
  DependencyStatus run_check() const;
  void append_time(std::string& out);

  std::filesystem::path dir_;
  AnalyticsApp app_;
  std::string pending_;
  std::FILE* file_ = nullptr;
  bool write_failed_ = false;
  bool dropped_reported_ = false;
  std::deque<std::string> tail_;
  uint64_t logged_ = 0;
  int64_t cached_second_ = -1;
  char cached_prefix_[32] = {};

  struct Check {
    std::thread worker;
    std::shared_ptr<std::mutex> gate;  // held while `done` runs; cancel takes it
    std::shared_ptr<bool> cancelled;
  };
  std::mutex checks_mutex_;
  std::map<uint64_t, Check> checks_;
  uint64_t next_ticket_ = 1;
  std::optional<DependencyStatus> forced_;
  mutable std::mutex forced_mutex_;
};

}  // namespace dd
