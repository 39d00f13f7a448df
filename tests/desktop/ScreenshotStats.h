#pragma once
// Helpers of the desktop tests: finding tools, reading files and measuring
// regions of a screenshot.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Image.h"

namespace desktest {

namespace fs = std::filesystem;

inline bool onPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "");
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && fs::exists(fs::path(dir) / tool)) return true;
  return false;
}

inline std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct RegionStats {
  double lumaStdDev = 0;
  int colours = 0;       ///< distinct colours at 4 bits per channel
  int bright = 0;        ///< pixels with every channel above 220 (text)
  int red = 0;           ///< clearly red pixels
};

// Region in pixels from the top left.
inline RegionStats stats(const eng::PixelImage& img, int x0, int y0, int x1, int y1) {
  RegionStats s;
  double sum = 0, sq = 0;
  int n = 0;
  std::vector<bool> seen(4096, false);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = img.at(x, y);
      double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      sum += l;
      sq += l * l;
      ++n;
      size_t key = size_t(p[0] >> 4) << 8 | size_t(p[1] >> 4) << 4 | size_t(p[2] >> 4);
      if (!seen[key]) {
        seen[key] = true;
        ++s.colours;
      }
      if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++s.bright;
      if (p[0] > 150 && p[0] > p[1] + 60 && p[0] > p[2] + 60) ++s.red;
    }
  double mean = sum / n;
  s.lumaStdDev = std::sqrt(std::max(0.0, sq / n - mean * mean));
  return s;
}

/// Runs a shell command that starts xvfb-run, again when the virtual server
/// itself failed to start (parallel runs race for a display number). Returns
/// the exit status (-1 when killed); the command's output goes to `log`.
inline int runUnderXvfb(const std::string& cmd, const fs::path& log) {
  int code = -1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    int rc = std::system(cmd.c_str());
    code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::string out = readAll(log);
    if (out.find("Xvfb failed to start") == std::string::npos && out.find("xvfb-run: error") == std::string::npos)
      break;
  }
  return code;
}

/// Runs this test program's `suite`.* cases in a fresh X server with `envVar`
/// set to `value` (what the inner cases write to); their output goes to `log`.
inline int runInnerUnderXvfb(const char* envVar, const std::string& value, const char* suite, const fs::path& log) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string cmd = "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + std::string(envVar) +
                          "='" + value + "' xvfb-run -a -s '-screen 0 1280x720x24' '" + self + "' --gtest_filter=" +
                          suite + ".* > '" + log.string() + "' 2>&1";
  return runUnderXvfb(cmd, log);
}

}  // namespace desktest
