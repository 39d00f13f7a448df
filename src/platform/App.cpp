#include "platform/App.h"

#include <CLI/CLI.hpp>
#include <chrono>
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
void onSignal(int) { gQuit = 1; }
}  // namespace

std::optional<AppOptions> parseCommandLine(int argc, char** argv, int& exitCode) {
  AppOptions o;
  CLI::App app{"Feral Cities: a 3D action shooter across 44 zombie cities", "feral-cities"};
  app.add_flag("--headless", o.headless, "run without a window, GPU or sound card (fixed 1/55 s frames)");
  uint64_t seed = 0;
  auto* seedOpt = app.add_option("--seed", seed, "seed of the shared random source (default: the clock)");
  app.add_option("--data-dir", o.dataDir, "user data directory (default: $XDG_DATA_HOME/feral-cities)");
  app.add_option("--lang", o.lang, "device language code, e.g. en, nl, zh_TW (default: the POSIX locale)");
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
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    exitCode = app.exit(e);
    if (exitCode != 0) exitCode = 1;
    return std::nullopt;
  }
  if (*seedOpt) o.seed = seed;
  if (!size.empty()) {
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 320 || h < 240) {
      std::fprintf(stderr, "--size: expected WxH with W >= 320 and H >= 240, got '%s'\n", size.c_str());
      exitCode = 1;
      return std::nullopt;
    }
    o.width = w;
    o.height = h;
  }
  if ((!o.screenshot.empty() || !o.dumpUi.empty()) && o.atFrame < 0) o.atFrame = 1;
  exitCode = 0;
  return o;
}

std::string prepareDataDir(const std::string& requested) {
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
  fs::path probe = dir / ".write-test";
  {
    std::ofstream f(probe);
    f << "ok";
    if (!f) throw std::runtime_error("cannot write to the data directory " + dir.string() +
                                     " (check its permissions, or pass --data-dir DIR)");
  }
  fs::remove(probe, ec);
  return dir.string();
}

void installQuitSignals() {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
}
bool quitRequested() { return gQuit != 0; }
void requestQuit() { gQuit = 1; }
void clearQuitRequest() { gQuit = 0; }

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double threadCpuSeconds() {
  timespec ts{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void sleepSeconds(double s) {
  if (s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

}  // namespace eng

namespace eng {
namespace {
std::optional<FatalError> gFatal;
}
void reportFatal(const std::string& message, int exitCode) {
  if (!gFatal) gFatal = FatalError{message, exitCode};
}
const std::optional<FatalError>& fatalError() { return gFatal; }
void clearFatal() { gFatal.reset(); }
}  // namespace eng
