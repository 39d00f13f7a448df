#pragma once
// Process-level services of the engine: the command line, the user data
// directory, quit signals.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct AppOptions {
  bool headless = false;
  std::optional<uint64_t> seed;      ///< --seed N; the clock when absent
  std::string dataDir;               ///< --data-dir; "" = $XDG_DATA_HOME/feral-cities
  std::string lang;                  ///< --lang CODE; "" = the POSIX locale
  int64_t frames = -1;               ///< --frames N; -1 = until quit
  std::string screenshot;            ///< --screenshot FILE
  std::string dumpUi;                ///< --dump-ui FILE: the visible UI tree as JSON
  int64_t atFrame = -1;              ///< --at-frame N (with --screenshot or --dump-ui; default 1)
  std::string checkData;             ///< --check-data DIR
  std::string bakeNavmesh;           ///< --bake-navmesh DIR: write each scene's navigation mesh, exit
  std::string scene;                 ///< --scene NAME: start in a scene (tools, tests)
  bool fullscreen = false;           ///< --fullscreen
  int width = 1280, height = 720;    ///< --size WxH
  bool noAnalytics = false;          ///< --no-analytics
  bool autoplay = false;             ///< --autoplay
  int untilCity = 0;                 ///< --until-city N
  int startCity = 0;                 ///< --start-city N: a new profile starts at frontier N; 0 = off
  double frameTime = 1.0 / 55;       ///< fixed frame time of the headless runner [s]
  bool quiet = false;                ///< --quiet: no log lines on stderr
  bool listBackups = false;          ///< --list-backups: print the kept profile backups, exit
  std::string restoreBackup;         ///< --restore-backup NAME: make a backup the current profile, exit
  /// Hidden --debug-screen fight|clear0|clear1|dead|confirm: jump into city 1 and
  /// force that HUD state for a screenshot; --at-frame then counts from the
  /// forced state (debug builds act on it; release ignores it).
  std::string debugScreen;
};

/// Parses argv. On --help or an error prints to stdout/stderr and returns the
/// exit code to use (0 for --help, 1 for a bad flag) in `exitCode`.
std::optional<AppOptions> parseCommandLine(int argc, char** argv, int& exitCode);

/// The data directory for `opt`, created when missing. Throws std::runtime_error
/// naming the directory when it cannot be created or written; with `writable`
/// given, an existing directory that can be read but not written is returned
/// with *writable = false instead.
std::string prepareDataDir(const std::string& requested, bool* writable = nullptr);

/// True when the calling process may write the existing file or directory `path`.
bool canWrite(const std::string& path);

/// Longest path of a file in the data directory the save store can open [bytes]
/// (the limit of the store library's file layer, 512 with its terminator).
constexpr size_t MAX_STORE_PATH = 511;

/// Takes the advisory lock of a data directory (<dir>/.lock) for the rest of
/// the process. False with `error` when another process holds it; a directory
/// where no lock file can be made (read-only) is not locked and gives true.
bool lockDataDir(const std::string& dir, std::string& error);

/// SIGINT/SIGTERM set the quit flag (the main loop saves and leaves). If the
/// main loop has not seen the flag QUIT_GRACE_SECONDS after the signal (a
/// frame is busy), the process ends there: every save that completed stands.
/// The browser build starts no such timer (no threads, no signals from outside).
constexpr double QUIT_GRACE_SECONDS = 0.9;
void installQuitSignals();
/// The main loop has seen the quit flag and is leaving (stops the grace timer).
void acknowledgeQuit();
bool quitRequested();
void requestQuit();
void clearQuitRequest();

/// Real seconds from a monotonic clock.
double monotonicSeconds();
/// A file's modification time as seconds since 1970-01-01 UTC (the C++ libraries
/// of the desktop and browser builds count file times differently).
int64_t fileTimeToUnixSeconds(std::filesystem::file_time_type t);
/// CPU seconds the calling thread has run (excludes time other work held its core);
/// 0 in the WebAssembly builds, which have no CPU clock (see hasCpuClock).
double threadCpuSeconds();
/// Whether threadCpuSeconds reads a CPU clock (false in the WebAssembly builds).
bool hasCpuClock();
/// What threadCpuSeconds measures, for the log ("the thread's CPU clock", ...).
const char* cpuClockName();
/// Sleeps the calling thread (desktop frame pacing only) [s].
void sleepSeconds(double s);

}  // namespace eng

namespace eng {
/// A boot failure the app must stop on (data error, unreadable asset):
/// recorded by game code, read by the main loop, which prints it and exits.
struct FatalError {
  std::string message;
  int exitCode = 2;
};
void reportFatal(const std::string& message, int exitCode = 2);
const std::optional<FatalError>& fatalError();
void clearFatal();
}  // namespace eng
