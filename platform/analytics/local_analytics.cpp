/*
 * Buffers analytics events as JSON lines and appends them to a log file, and runs the dependency
 * check on worker threads. log_event only fills pending_; flush, called from the engine's frame
 * and quit hooks, does the writing and keeps unwritten bytes for a later try. These fields have no
 * lock and belong to the main thread. Workers share only the forced status and the check table,
 * each under its own mutex, plus a gate and a cancelled flag for each ticket.
 */
#include "platform/analytics/local_analytics.hpp"

#include <chrono>
#include <ctime>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/threads.hpp"
#include "platform/files/files.hpp"

namespace dd {

const char* to_string(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return "UnavailableOther";
}

// The hooks are added only when the service is created, so later calls do not make the frame flush
// twice.
LocalAnalytics& LocalAnalytics::of(Engine& engine) {
  if (LocalAnalytics* a = engine.service<LocalAnalytics>()) return *a;
  LocalAnalytics& a = engine.emplace_service<LocalAnalytics>(engine.data_dir());
  // Flushed late in the frame so that every event of the frame goes out in one write.
  engine.add_phase_hook(FramePhase::PrefsCommit, [p = &a] { p->flush(); });
  engine.add_quit_hook([p = &a] { p->flush(); });
  return a;
}

LocalAnalytics::LocalAnalytics(std::filesystem::path dir) : dir_(std::move(dir)) {
  app_.name = "[DEFAULT]";
  app_.data_file = file_path().string();
}

LocalAnalytics::~LocalAnalytics() {
  // Workers use this object, so they are joined before anything else is torn down; the file is
  // closed only after the last flush.
  wait_for_checks();
  flush();
  if (file_) std::fclose(file_);
}

// ---- dependency check ----

DependencyStatus LocalAnalytics::run_check() const {
  {
    std::lock_guard lock(forced_mutex_);
    if (forced_) return *forced_;
  }
  if (dir_.empty()) return DependencyStatus::UnavailableDisabled;
  if (!ensure_dir(dir_)) return DependencyStatus::UnavailablePermission;
  // Append mode creates a missing file and leaves existing lines alone, so the check tests write
  // access without harming the log.
  std::FILE* f = std::fopen(file_path().c_str(), "ab");
  if (!f) return DependencyStatus::UnavailablePermission;
  std::fclose(f);
  return DependencyStatus::Available;
}

uint64_t LocalAnalytics::check_and_fix_dependencies(CheckDone done) {
  uint64_t ticket = 0;
  // Gate and flag are shared pointers, so the worker keeps its own hold on them even after
  // wait_for_checks has emptied the table.
  std::shared_ptr<std::mutex> gate = std::make_shared<std::mutex>();
  std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
  {
    std::lock_guard lock(checks_mutex_);
    ticket = next_ticket_++;
    Check& c = checks_[ticket];
    c.gate = gate;
    c.cancelled = cancelled;
  }
  // Started outside the lock: without threads the check and its completion run right here.
  std::thread worker = start_thread([this, gate, cancelled, done = std::move(done)] {
    DependencyStatus status = run_check();
    // The gate stays locked through `done`: a cancel either sets the flag first and `done` is
    // skipped, or waits until it has returned.
    std::lock_guard g(*gate);
    if (!*cancelled && done) done(status);
  });
  std::lock_guard lock(checks_mutex_);
  checks_[ticket].worker = std::move(worker);
  return ticket;
}

void LocalAnalytics::cancel_check(uint64_t ticket) {
  std::shared_ptr<std::mutex> gate;
  std::shared_ptr<bool> cancelled;
  {
    std::lock_guard lock(checks_mutex_);
    auto it = checks_.find(ticket);
    if (it == checks_.end()) return;
    gate = it->second.gate;
    cancelled = it->second.cancelled;
  }
  // Taken after checks_mutex_ is released, so a running `done` can still start another check while
  // this waits. Since `done` runs with the gate held, it must not cancel its own ticket.
  std::lock_guard g(*gate);
  *cancelled = true;
}

void LocalAnalytics::set_dependency_status(std::optional<DependencyStatus> s) {
  std::lock_guard lock(forced_mutex_);
  forced_ = s;
}

void LocalAnalytics::wait_for_checks() {
  std::map<uint64_t, Check> done;
  {
    std::lock_guard lock(checks_mutex_);
    // The table is swapped out so that the joins happen without checks_mutex_, which a running
    // `done` may need. An entry whose check ran inline has no joinable thread.
    done.swap(checks_);
  }
  for (auto& [ticket, c] : done)
    if (c.worker.joinable()) c.worker.join();
}

// ---- events ----

void LocalAnalytics::append_time(std::string& out) {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  int64_t sec = ms / 1000;
  // The date text is formatted once per second and reused; the initial -1 forces it on the first
  // call.
  if (sec != cached_second_) {
    cached_second_ = sec;
    std::time_t t = static_cast<std::time_t>(sec);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(cached_prefix_, sizeof cached_prefix_, "%Y-%m-%dT%H:%M:%S", &tm);
  }
  out += cached_prefix_;
  int frac = static_cast<int>(ms % 1000);
  // Three digits with leading zeros: 47 ms gives 0, 4, 7 and so ".047Z". The final 0 ends the
  // buffer and is not appended.
  char buf[6] = {'.',
                 static_cast<char>('0' + frac / 100),
                 static_cast<char>('0' + frac / 10 % 10),
                 static_cast<char>('0' + frac % 10),
                 'Z',
                 0};
  out.append(buf, 5);
}

namespace {
void append_json_string(std::string& out, std::string_view s) {
  static const char* kHex = "0123456789abcdef";
  out += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}
}  // namespace

void LocalAnalytics::log_event(std::string_view name) {
  ++logged_;
  tail_.emplace_back(name);
  if (tail_.size() > kTailSize) tail_.pop_front();
  if (dir_.empty()) return;
  // Tested before appending, so the last accepted line may take the buffer past the limit. A
  // dropped event is still in the count and the tail.
  if (pending_.size() > kMaxPendingBytes) {
    if (!dropped_reported_) {
      dropped_reported_ = true;
      Log::warning("analytics: log buffer full, dropping events until " + std::string(kFileName) +
                   " can be written");
    }
    return;
  }
  pending_ += "{\"time\":\"";
  append_time(pending_);
  pending_ += "\",\"event\":";
  append_json_string(pending_, name);
  pending_ += "}\n";
}

bool LocalAnalytics::flush() {
  if (pending_.empty() || dir_.empty()) return true;
  if (!file_) {
    std::string err;
    if (ensure_dir(dir_, &err)) file_ = std::fopen(file_path().c_str(), "ab");
    if (!file_) {
      if (!write_failed_) {
        write_failed_ = true;
        Log::warning("analytics: cannot open " + file_path().string() +
                     " for writing; events are kept in memory");
      }
      return false;
    }
  }
  size_t n = std::fwrite(pending_.data(), 1, pending_.size(), file_);
  bool ok = n == pending_.size() && std::fflush(file_) == 0;
  if (!ok) {
    // Keep what did not go out; reopen next time (the disk may have filled up or the file moved).
    pending_.erase(0, n);
    std::fclose(file_);
    file_ = nullptr;
    if (!write_failed_) {
      write_failed_ = true;
      Log::warning("analytics: writing " + file_path().string() + " failed; events are kept in memory");
    }
    return false;
  }
  pending_.clear();
  if (write_failed_) {
    // Both flags are cleared so that a later failure is reported again.
    write_failed_ = false;
    dropped_reported_ = false;
    Log::line("analytics: writing " + file_path().string() + " again");
  }
  return true;
}

}  // namespace dd
