#pragma once
// Plain log lines, "SUBSYSTEM: text", to stderr and to a log file in the data
// directory. Tests capture lines with LogCapture.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string subsystem;
  std::string text;
};

void writeLog(LogLevel level, std::string_view subsystem, std::string_view text);

template <class... A>
std::string strCat(A&&... parts) {
  std::ostringstream os;
  (os << ... << parts);
  return os.str();
}

template <class... A>
void log(std::string_view subsystem, A&&... parts) {
  writeLog(LogLevel::Info, subsystem, strCat(std::forward<A>(parts)...));
}
template <class... A>
void logWarn(std::string_view subsystem, A&&... parts) {
  writeLog(LogLevel::Warning, subsystem, strCat(std::forward<A>(parts)...));
}
template <class... A>
void logError(std::string_view subsystem, A&&... parts) {
  writeLog(LogLevel::Error, subsystem, strCat(std::forward<A>(parts)...));
}

/// Opens (appends) the log file; lines before this go to stderr only.
void openLogFile(const std::string& path);
void closeLogFile();
/// When false, nothing is printed to stderr (the file and captures still get lines).
void setLogToStderr(bool on);

/// Collects every line written while it lives (nested captures all receive lines).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogLine>& lines() const { return lines_; }
  /// True when some line's text contains `needle`.
  bool contains(std::string_view needle) const;
  size_t count(LogLevel level) const;
  void clear() { lines_.clear(); }

 private:
  friend void writeLog(LogLevel, std::string_view, std::string_view);
  std::vector<LogLine> lines_;
};

}  // namespace eng
