/*
 * Messages pass while AdsManager::Logs keeps its default false; true silences them.
 */
#include "ads/logging.hpp"

#include "ads/ads_manager.hpp"
#include "platform/base/log.hpp"

void Logging::Log(std::string_view message) {
  if (!AdsManager::Logs) dd::Log::line(message);
}
