#pragma once
// Analytics: the analytics-event service the game reports to. A dependency check at start (completed
// on a worker thread with a status), the default application handle, and named events without
// parameters. The engine owns the one implementation (LocalAnalytics::of); log_event is main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dd {

// Outcome of the dependency check; 0 means everything is available.
enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
// The status written out by its name ("Available", "UnavailableMissing", ...).
const char* to_string(DependencyStatus s);

// The service's default application: what a successful check hands out.
struct AnalyticsApp {
  std::string name;
  std::string data_file;
};

class Analytics {
 public:
  using CheckDone = std::function<void(DependencyStatus)>;
  virtual ~Analytics() = default;

  // Starts the check; `done` runs once on a worker thread. Returns a ticket for cancel_check.
  virtual uint64_t check_and_fix_dependencies(CheckDone done) = 0;
  // After this returns, the ticket's `done` is not running and will not run.
  virtual void cancel_check(uint64_t ticket) = 0;
  // Valid for the service's lifetime; any thread.
  virtual const AnalyticsApp* default_app() const = 0;
  virtual void log_event(std::string_view name) = 0;
};

}  // namespace dd
