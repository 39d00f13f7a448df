#include "platform/Services.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/Log.h"
#include "platform/Time.h"

extern char** environ;

namespace eng {
namespace {
FILE* gAnalytics = nullptr;
bool gAnalyticsOn = false;
bool gAnalyticsFailed = false;
std::string gAnalyticsPath;
constexpr long kAnalyticsRotateBytes = 4 * 1024 * 1024;

void rotateIfLarge() {
  if (!gAnalytics || std::ftell(gAnalytics) < kAnalyticsRotateBytes) return;
  std::fclose(gAnalytics);
  std::error_code ec;
  std::filesystem::rename(gAnalyticsPath, gAnalyticsPath + ".1", ec);
  gAnalytics = std::fopen(gAnalyticsPath.c_str(), "a");
}
}  // namespace

bool Services::internetReachable() {
  if (reachableOverride >= 0) return reachableOverride == 1;
  std::error_code ec;
  // A default route in the kernel's table is a fair sign of a network.
  return std::filesystem::exists("/proc/net/route", ec);
}

void Services::openStorePage(const std::string& id) {
  log("SERVICES", "open store page ", id);
  if (id.empty()) return;
  const char* argv[] = {"xdg-open", id.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    logWarn("SERVICES", "no desktop opener for ", id);
    return;
  }
  // Reap it without waiting: the opener returns quickly.
  int st;
  waitpid(pid, &st, WNOHANG);
}

void Services::openAnalytics(const std::string& file, bool enabled) {
  closeAnalytics();
  gAnalyticsOn = enabled;
  gAnalyticsFailed = false;
  gAnalyticsPath = file;
  eventsWritten = 0;
  if (!enabled) return;
  gAnalytics = std::fopen(file.c_str(), "a");
  if (!gAnalytics) {
    gAnalyticsFailed = true;
    logWarn("ANALYTICS", "cannot open ", file, "; events are dropped");
  }
}

void Services::logEvent(const std::string& name) {
  log("ANALYTICS", name);
  if (!gAnalyticsOn) return;
  if (!gAnalytics) return;
  try {
    nlohmann::json j = {{"t", Time::time}, {"event", name}};
    std::string line = j.dump() + "\n";
    if (std::fputs(line.c_str(), gAnalytics) < 0 || std::fflush(gAnalytics) != 0) {
      if (!gAnalyticsFailed) logWarn("ANALYTICS", "writing ", gAnalyticsPath, " failed; events are dropped");
      gAnalyticsFailed = true;
      return;
    }
    ++eventsWritten;
    rotateIfLarge();
  } catch (const std::exception& e) {
    if (!gAnalyticsFailed) logWarn("ANALYTICS", "event '", name, "' dropped: ", e.what());
    gAnalyticsFailed = true;
  }
}

void Services::closeAnalytics() {
  if (gAnalytics) std::fclose(gAnalytics);
  gAnalytics = nullptr;
  gAnalyticsOn = false;
}

}  // namespace eng
