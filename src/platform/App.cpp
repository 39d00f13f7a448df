/*
 * Turns argv into options, finds and locks the user data directory, and offers quit signals,
 * clocks and a slot for a fatal boot error. A signal handler sets two flags: one that the main
 * loop polls through quitRequested(), and one that a detached watcher thread polls.
 * acknowledgeQuit() tells the watcher that the loop is leaving; without it the watcher ends the
 * process after the grace period. clearQuitRequest() rearms the whole chain. The quit flags, the
 * lock descriptor and the fatal error are process-wide state.
 */
#include "platform/App.h"

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <time.h>

namespace fs = std::filesystem;

namespace eng {
namespace {
volatile std::sig_atomic_t gQuit = 0;
std::atomic<bool> gSignalled{false};  // lock-free: safe in a signal handler and across threads
void onSignal(int) {
  gQuit = 1;
  // Only a real signal sets this flag, and it is what wakes quitWatch.
  gSignalled = true;
}
}  // namespace

std::optional<AppOptions> parseCommandLine(int argc, char** argv, int& exitCode) {
  AppOptions o;
  CLI::App app{"Feral Cities: a 3D action shooter across 44 zombie cities", "feral-cities"};
  app.add_flag("--headless", o.headless, "run without a window, GPU or sound card (fixed 1/55 s frames)");
  uint64_t seed = 0;
  // The option handle is kept so that an explicit --seed 0 can be told from no seed at all.
  auto* seedOpt = app.add_option("--seed", seed, "seed of the shared random source (default: the clock)");
  app.add_option("--data-dir", o.dataDir, "user data directory (default: $XDG_DATA_HOME/feral-cities)");
  app.add_option("--lang", o.lang, "device language code, e.g. en, nl, zh_TW (default: the POSIX locale)");
  // The check refuses negative input, so the default of -1 (until quit) can only mean that the
  // flag was absent.
  app.add_option("--frames", o.frames, "stop after N frames")->check(CLI::NonNegativeNumber);
  app.add_option("--screenshot", o.screenshot, "write the frame given by --at-frame as PNG, then exit");
  app.add_option("--dump-ui", o.dumpUi,
                 "write the visible UI tree of the frame given by --at-frame as JSON (headless too), then exit");
  app.add_option("--at-frame", o.atFrame, "frame number of --screenshot and --dump-ui (default 1)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--check-data", o.checkData, "validate the data tables in DIR and exit (0 ok, 2 data error)");
  app.add_option("--bake-navmesh", o.bakeNavmesh,
                 "build the navigation mesh of every scene into DIR/<scene>.nav and exit (a build step)");
  app.add_option("--scene", o.scene, "start in scene NAME instead of the boot flow (tools)");
  app.add_flag("--fullscreen", o.fullscreen, "start in fullscreen (F11 toggles)");
  std::string size;
  app.add_option("--size", size, "window size WxH (default 1280x720)");
  app.add_flag("--no-analytics", o.noAnalytics, "write no analytics events");
  app.add_flag("--autoplay", o.autoplay, "let the automatic player play");
  app.add_option("--until-city", o.untilCity, "with --autoplay: stop after passing city N")->check(CLI::PositiveNumber);
  app.add_option("--start-city", o.startCity,
                 "a data directory without a profile starts at city N, as a returning player (tools, benchmarks)")
      ->check(CLI::PositiveNumber);
  // Not listed in --help: a tool for taking screenshots of HUD states.
  app.add_option("--debug-screen", o.debugScreen)->group("")->check(CLI::IsMember({"fight", "clear0", "clear1", "dead", "confirm"}));
  app.add_flag("--quiet", o.quiet, "print no log lines on stderr (the log file still gets them)");
  app.add_flag("--list-backups", o.listBackups,
               "print every kept profile backup of the data directory (name, time, city and coins) and exit");
  app.add_option("--restore-backup", o.restoreBackup,
                 "make backup NAME (see --list-backups) the current profile, keeping the current one as a backup, and exit");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for --help too; exit() prints the text and gives 0 for help and various nonzero
    // codes for errors, which are folded into 1.
    exitCode = app.exit(e);
    if (exitCode != 0) exitCode = 1;
    return std::nullopt;
  }
  if (*seedOpt) o.seed = seed;
  if (!size.empty()) {
    int w = 0, h = 0;
    // Both numbers must parse and meet the minimum: 1920x1080 passes, 1920 alone yields one match
    // and fails, and 300x240 fails on its width.
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 320 || h < 240) {
      std::fprintf(stderr, "--size: expected WxH with W >= 320 and H >= 240, got '%s'\n", size.c_str());
      exitCode = 1;
      return std::nullopt;
    }
    o.width = w;
    o.height = h;
  }
  // The default of frame 1 is filled in only when a capture was asked for; otherwise atFrame stays
  // at -1. An explicit --at-frame 0 is kept.
  if ((!o.screenshot.empty() || !o.dumpUi.empty()) && o.atFrame < 0) o.atFrame = 1;
  exitCode = 0;
  return o;
}

// Tries the explicit request, then XDG_DATA_HOME, then HOME. A variable that is set but empty
// counts as unset, so the path never starts from an empty base.
std::string prepareDataDir(const std::string& requested, bool* writable) {
  fs::path dir;
  if (!requested.empty()) {
    dir = requested;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    dir = fs::path(xdg) / "feral-cities";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir = fs::path(home) / ".local" / "share" / "feral-cities";
  } else {
    throw std::runtime_error("no data directory: set HOME or XDG_DATA_HOME, or pass --data-dir DIR");
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir))
    throw std::runtime_error("cannot create the data directory " + dir.string() + ": " +
                             (ec ? ec.message() : "not a directory") + " (pass --data-dir DIR to use another)");
  // Creating a real file tests what the directory permits, read-only mounts included, which the
  // success of create_directories on an existing directory does not show.
  fs::path probe = dir / ".write-test";
  {
    std::ofstream f(probe);
    f << "ok";
    if (!f) {
      // The read-only fallback needs both a caller that passed `writable` and a directory that can
      // be listed and entered; otherwise the failure throws.
      if (writable && ::access(dir.c_str(), R_OK | X_OK) == 0) {
        *writable = false;
        return dir.string();
      }
      throw std::runtime_error("cannot write to the data directory " + dir.string() +
                               " (check its permissions, or pass --data-dir DIR)");
    }
  }
  // The error code is taken but not looked at, so a probe that can't be deleted does not fail the
  // start.
  fs::remove(probe, ec);
  if (writable) *writable = true;
  return dir.string();
}

bool canWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

bool lockDataDir(const std::string& dir, std::string& error) {
  // The lock belongs to this open descriptor and not to the existence of .lock, so a file left
  // behind by a crash blocks nobody: the kernel drops the lock when the process ends.
  static int held = -1;  // kept open for the life of the process
  // One lock per process: once it is held, later calls succeed without looking at `dir`.
  if (held >= 0) return true;
  const std::string path = (fs::path(dir) / ".lock").string();
  // O_CLOEXEC keeps a program started through exec from inheriting the descriptor and holding the
  // lock after the game has ended.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // flock works on a read-only descriptor too, so an existing .lock that can't be written still
  // guards the directory.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // nothing can be written there, so nothing to guard
  // LOCK_NB makes a second copy fail at once instead of hanging until the first one closes.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    error = "another copy of the game is using the data directory " + dir +
            "; close it first (or pass --data-dir DIR to use another)";
    return false;
  }
  held = fd;
  return true;
}

namespace {
std::atomic<bool> gQuitSeen{false};

#ifndef __EMSCRIPTEN__
// Ends the process when a quit signal is not seen by the main loop in time.
void quitWatch() {
  for (;;) {
    while (!gSignalled) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The grace period runs from the moment the poll notices the signal, about 20 ms after it at
    // the latest under normal scheduling.
    const auto from = std::chrono::steady_clock::now();
    while (!gQuitSeen && std::chrono::steady_clock::now() - from < std::chrono::duration<double>(QUIT_GRACE_SECONDS))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A request that was acknowledged or withdrawn spares the process. The inner wait holds until
    // the flag is cleared, so one signal is not timed twice.
    if (gQuitSeen || !gSignalled) {
      while (gSignalled) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;  // a later request (after clearQuitRequest) is watched again
    }
    // Written with a bare write() and followed by _exit, which runs no static destructors or
    // atexit handlers: the main thread is still busy and may be using those objects. The status is
    // 128 + 15 = 143, for SIGINT as well.
    static const char msg[] = "APP: quit signal not seen within the grace period (a frame is busy); ending now\n";
    if (::write(2, msg, sizeof msg - 1) < 0) {
    }
    ::_exit(128 + SIGTERM);
  }
}
#endif
}  // namespace

void installQuitSignals() {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
#ifndef __EMSCRIPTEN__
  // The browser build has no threads (std::thread throws there), and no signal reaches a page.
  static std::once_flag started;
  // Repeated calls install the handlers again but start one watcher only.
  std::call_once(started, [] { std::thread(quitWatch).detach(); });
#endif
}
void acknowledgeQuit() { gQuitSeen = true; }
bool quitRequested() { return gQuit != 0; }
// Leaves gSignalled alone, so a quit asked for by the program itself has no grace timer.
void requestQuit() { gQuit = 1; }
void clearQuitRequest() {
  gQuit = 0;
  // Cleared before gQuitSeen: in the other order the watcher could find a signal pending and
  // unacknowledged, and end a process whose quit was withdrawn.
  gSignalled = false;
  gQuitSeen = false;
}

// The starting point of the steady clock is arbitrary, so only differences between two readings
// mean anything.
double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

#ifdef __EMSCRIPTEN__
// WebAssembly has no thread CPU clock (clock_gettime answers EINVAL). Node's
// process.cpuUsage() counts every thread (the wasm compiler's too), and read
// once a frame it took a tenth of a campaign's time: the frames' busy wall stands in.
double threadCpuSeconds() { return 0; }
bool hasCpuClock() { return false; }
const char* cpuClockName() { return "the busy wall clock (WebAssembly has no CPU clock)"; }
#else
double threadCpuSeconds() {
  timespec ts{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
  // Whole seconds plus nanoseconds: 2 s and 500000000 ns give 2.5.
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
bool hasCpuClock() { return true; }
const char* cpuClockName() { return "the thread's CPU clock"; }
#endif

// Zero or negative time returns at once, so a caller can pass the rest of a frame budget even when
// it is overspent.
void sleepSeconds(double s) {
  if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

}  // namespace eng

namespace eng {
namespace {
std::optional<FatalError> gFatal;
}
void reportFatal(const std::string& message, int exitCode) {
  // The first report wins; later ones are dropped until clearFatal(), so follow-on errors can't
  // hide the cause.
  if (!gFatal) gFatal = FatalError{message, exitCode};
}
const std::optional<FatalError>& fatalError() { return gFatal; }
void clearFatal() { gFatal.reset(); }
}  // namespace eng

namespace eng {
int64_t fileTimeToUnixSeconds(std::filesystem::file_time_type t) {
#ifdef __EMSCRIPTEN__
  // That library's file clock has no to_sys; its epoch is the Unix one.
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
#else
  // to_sys moves the library's own file epoch to the Unix one; the cast then drops the fraction,
  // so 10.9 s becomes 10.
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(t).time_since_epoch()).count();
#endif
}
}  // namespace eng
