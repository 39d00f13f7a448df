/*
 * Sends each log line to three places: the live LogCapture objects, stderr unless switched off,
 * and the log file while one is open. All of them share state local to this unit, with no locking,
 * so calls must not overlap between threads.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>

namespace eng {
namespace {
FILE* gLogFile = nullptr;
bool gToStderr = true;
// A function-local static exists from its first use, so a capture made during static
// initialisation still finds the list.
std::vector<LogCapture*>& captures() {
  static std::vector<LogCapture*> v;
  return v;
}
const char* levelTag(LogLevel l) {
  switch (l) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
  }
}
}  // namespace

void writeLog(LogLevel level, std::string_view subsystem, std::string_view text) {
  // The views may point at temporaries of the caller, so each capture stores its own strings.
  for (LogCapture* c : captures()) c->lines_.push_back({level, std::string(subsystem), std::string(text)});
  if (gToStderr)
    std::fprintf(stderr, "%.*s: %s%.*s\n", int(subsystem.size()), subsystem.data(), levelTag(level),
                 int(text.size()), text.data());
  if (gLogFile) {
    std::fprintf(gLogFile, "%.*s: %s%.*s\n", int(subsystem.size()), subsystem.data(), levelTag(level),
                 int(text.size()), text.data());
    // Flushed line by line, so the last lines survive a crash.
    std::fflush(gLogFile);
  }
}

void openLogFile(const std::string& path) {
  closeLogFile();
  gLogFile = std::fopen(path.c_str(), "a");
  // gLogFile is null here, so this warning cannot recurse into the file.
  if (!gLogFile) writeLog(LogLevel::Warning, "LOG", "cannot open log file " + path);
}

void closeLogFile() {
  if (gLogFile) std::fclose(gLogFile);
  // Nulling the pointer makes a second close harmless.
  gLogFile = nullptr;
}

void setLogToStderr(bool on) { gToStderr = on; }

LogCapture::LogCapture() { captures().push_back(this); }
LogCapture::~LogCapture() {
  auto& v = captures();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
bool LogCapture::contains(std::string_view needle) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(needle) != std::string::npos; });
}
size_t LogCapture::count(LogLevel level) const {
  return size_t(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace eng
