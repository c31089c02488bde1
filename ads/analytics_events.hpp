#pragma once
// AnalyticsEvents: reports ad events to the analytics service. The static operations send an event
// (looked up in the AdEvents table) with its "QRT -> " debug line; the component, when its scene
// starts, runs the service's dependency check, whose completion runs on the check's worker thread and
// touches nothing but `app`. Scene component; statics run on the caller's (main) thread.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "ads/ad_events.hpp"
#include "platform/analytics/analytics.hpp"
#include "platform/core/component.hpp"

class AnalyticsEvents : public dd::Component {
 public:
  // The service's default application once the check succeeded; empty before and after a failure.
  std::atomic<const dd::AnalyticsApp*> app{nullptr};

  static void LogSender(AdEvents Log);
  static void Analytics_Log(std::string_view log);

 protected:
  void on_start() override;
  void on_destroy() override;

 private:
  uint64_t check_ = 0;
  dd::Analytics* service_ = nullptr;
};
