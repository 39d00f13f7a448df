/*
 * Backs the game's sign-in flag, network check, store link and analytics log. loadSettings sets
 * the flag from a JSON file, while the analytics calls share one append-mode file held in
 * file-local state: openAnalytics sets it up, logEvent writes a line and may rotate the file,
 * closeAnalytics ends it. Events logged while no file is open reach the log only. No lock guards
 * this state, so the analytics calls belong on one thread.
 */
#include "platform/Services.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"

namespace eng {
namespace {
FILE* gAnalytics = nullptr;
bool gAnalyticsOn = false;
// Set with the first warning so later failures stay quiet; openAnalytics clears it.
bool gAnalyticsFailed = false;
std::string gAnalyticsPath;
constexpr long kAnalyticsRotateBytes = 4 * 1024 * 1024;

// Runs after a flushed write, when the position is the file's end and so its size. The file is
// closed before the rename, and a previous ".1" is replaced, so one old file is kept at most.
void rotateIfLarge() {
  if (!gAnalytics || std::ftell(gAnalytics) < kAnalyticsRotateBytes) return;
  std::fclose(gAnalytics);
  std::error_code ec;
  std::filesystem::rename(gAnalyticsPath, gAnalyticsPath + ".1", ec);
  gAnalytics = std::fopen(gAnalyticsPath.c_str(), "a");
}
}  // namespace

void Services::loadSettings(const std::filesystem::path& file) {
  signedIn = false;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  const std::string text = Resources::readFile(file, "services settings");
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser gives a byte offset, so line and column are recounted from the text; the size
    // check covers an error at the end of input.
    int line = 1, col = 1;
    for (size_t i = 0; i < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') ++line, col = 1;
      else ++col;
    }
    throw DataError(Resources::displayPath(file), line, col, "not valid JSON; fix the syntax");
  }
  if (!j.is_object()) throw DataError(Resources::displayPath(file), 1, 1, "expected an object like {\"signedIn\": false}");
  if (!j.contains("signedIn")) return;
  if (!j["signedIn"].is_boolean())
    throw DataError(Resources::displayPath(file), 1, 1, "member \"signedIn\" must be true or false");
  signedIn = j["signedIn"].get<bool>();
  log("SERVICES", "games services ", signedIn ? "signed in" : "signed out");
}

bool Services::internetReachable() {
  if (reachableOverride >= 0) return reachableOverride == 1;
#ifdef __EMSCRIPTEN__
  return web::online();
#endif
  std::error_code ec;
  // A default route in the kernel's table is a fair sign of a network.
  return std::filesystem::exists("/proc/net/route", ec);
}

void Services::openStorePage(const std::string& id) {
  log("SERVICES", "open store page ", id);
  if (id.empty()) return;
#ifdef __EMSCRIPTEN__
  web::openUrl(id);
#else
  const char* argv[] = {"xdg-open", id.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    logWarn("SERVICES", "no desktop opener for ", id);
    return;
  }
  // Reap it without waiting: the opener returns quickly.
  int st;
  waitpid(pid, &st, WNOHANG);
#endif
}

void Services::openAnalytics(const std::string& file, bool enabled) {
  // Must come before the assignments below, since closing also switches analytics off.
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
  // dump() throws when the name is not valid UTF-8; that costs this one event, and the next is
  // tried as usual.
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
