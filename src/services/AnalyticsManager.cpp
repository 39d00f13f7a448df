/*
 * Passes event names to the platform service; in log, a std::exception becomes a warning and play
 * continues.
 */
#include "services/AnalyticsManager.h"

#include "platform/Log.h"
#include "platform/Services.h"

void AnalyticsManager::loginEvent() { eng::Services::logEvent("login"); }

void AnalyticsManager::log(const std::string& name) {
  try {
    eng::Services::logEvent(name);
  } catch (const std::exception& e) {
    eng::logWarn("ANALYTICS", "event '", name, "' dropped: ", e.what());
  }
}
