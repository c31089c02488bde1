#include "ads/analytics_events.hpp"

#include <string>

#include "ads/logging.hpp"
#include "platform/analytics/local_analytics.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"

void AnalyticsEvents::LogSender(AdEvents Log) {
  std::string_view name = AdEventName(Log);
  if (name.empty()) return;
  Analytics_Log(name);
}

void AnalyticsEvents::Analytics_Log(std::string_view log) {
  std::string line = "QRT -> ";
  line += log;
  Logging::Log(line);
  if (dd::Engine* e = dd::Engine::current()) dd::LocalAnalytics::of(*e).log_event(log);
}

void AnalyticsEvents::on_start() {
  service_ = &dd::LocalAnalytics::of(engine());
  // Runs on the check's worker thread: it touches only `app` (atomic) and the thread-safe log.
  check_ = service_->check_and_fix_dependencies([this, service = service_](dd::DependencyStatus status) {
    if (status == dd::DependencyStatus::Available)
      app.store(service->default_app());
    else
      dd::Log::line(std::string("Could not resolve all analytics dependencies: ") + dd::to_string(status));
  });
}

void AnalyticsEvents::on_destroy() {
  // After this the check's completion cannot reach this component any more.
  if (service_ && check_) service_->cancel_check(check_);
}
