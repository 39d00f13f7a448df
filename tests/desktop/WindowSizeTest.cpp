// F11 and back from a window smaller than the screen: the frame must follow
// the window's real size both ways (as the X server reports it, whatever a
// window manager did or, under a bare Xvfb, did not do), so the whole HUD
// stays on screen. The outer test reruns this program under xvfb-run; the
// inner one boots the game into the hall at 1000x600 and presses F11 as a
// player does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "GameFixture.h"
#include "ScreenshotStats.h"
#include "TempDir.h"
#include "platform/App.h"
#include "platform/Image.h"
#include "platform/Render.h"
#include "platform/desktop/DesktopBackend.h"

namespace fs = std::filesystem;
using desktest::readAll;
using desktest::RegionStats;
using desktest::stats;

namespace {
constexpr const char* kInnerEnv = "FC_WINDOW_SIZE_DIR";
constexpr double kBootLimit = 120;   // [s] of wall time to reach the hall (a hang guard)
constexpr double kSettle = 1.5;      // [s] of wall time for the window to change

using WindowSizeInner = GameTest;

struct Shot {
  const char* name;
  int width, height;  // the window's size when it is sure [px]; 0 = whatever the X server says
};
const Shot kShots[] = {{"window", 1000, 600}, {"fullscreen", 0, 0}, {"back", 1000, 600}};

/// The game window's size as the X server has it (xwininfo), or {0, 0}.
std::pair<int, int> xWindowSize() {
  FILE* p = popen("xwininfo -name 'Feral Cities' 2>/dev/null", "r");
  if (!p) return {0, 0};
  int w = 0, h = 0;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    std::sscanf(line, "  Width: %d", &w);
    std::sscanf(line, "  Height: %d", &h);
  }
  pclose(p);
  return {w, h};
}

void pressF11() {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_F11;
    e.key.keysym.sym = SDLK_F11;
    e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
  }
}
}  // namespace

TEST(WindowSize, FullscreenAndBackDrawTheWholeHud) {
  if (!desktest::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth); skipped";
  if (!desktest::onPath("xwininfo")) GTEST_SKIP() << "xwininfo is not installed (apt-get install x11-utils); skipped";
  TempDir tmp;
  fs::path log = tmp.path() / "inner.log";
  ASSERT_EQ(desktest::runInnerUnderXvfb(kInnerEnv, tmp.path().string(), "WindowSizeInner", log), 0) << readAll(log);
  for (const Shot& s : kShots) {
    eng::PixelImage img;
    std::string err;
    ASSERT_TRUE(eng::readImage((tmp.path() / (std::string(s.name) + ".png")).string(), img, &err)) << err << readAll(log);
    if (s.width > 0) {
      EXPECT_EQ(img.width, s.width) << s.name;
      EXPECT_EQ(img.height, s.height) << s.name;
    }
    // The health bar at the top left and the fire button at the bottom right,
    // both anchored to the window's corners.
    RegionStats bars = stats(img, 12, 11, 432, 141);
    EXPECT_GT(bars.red, 2000) << s.name << ": no health bar at the top left";
    RegionStats fire = stats(img, img.width - 205, img.height - 205, img.width - 35, img.height - 35);
    EXPECT_GT(fire.red, 3000) << s.name << ": no fire button at the bottom right";
  }
}

TEST_F(WindowSizeInner, F11AndBack) {
  const char* out = std::getenv(kInnerEnv);
  if (!out || !*out) GTEST_SKIP() << "runs inside WindowSize.FullscreenAndBackDrawTheWholeHud, under xvfb-run";
  eng::AppOptions o = options(4);
  o.headless = false;
  o.startCity = 1;  // a returning player: boot goes to the hall
  o.width = 1000;
  o.height = 600;
  ASSERT_NO_FATAL_FAILURE(start(o));
  auto* desk = eng::desk::DesktopBackend::active();
  ASSERT_NE(desk, nullptr) << "the desktop backend did not start";
  auto runFor = [&](double seconds) {
    const double end = eng::monotonicSeconds() + seconds;
    while (eng::monotonicSeconds() < end) {
      ASSERT_TRUE(app->frame());
      app->waitForNextFrame();
    }
  };
  const double bootEnd = eng::monotonicSeconds() + kBootLimit;
  while (app->world().sceneName() != "base") {
    ASSERT_LT(eng::monotonicSeconds(), bootEnd) << "the hall was not reached";
    ASSERT_TRUE(app->frame());
    app->waitForNextFrame();
  }
  ASSERT_NO_FATAL_FAILURE(runFor(kSettle));
  for (size_t i = 0; i < std::size(kShots); ++i) {
    if (i > 0) {
      pressF11();
      ASSERT_NO_FATAL_FAILURE(runFor(kSettle));
    }
    const auto [w, h] = xWindowSize();
    std::printf("%s: X window %dx%d, frame %dx%d\n", kShots[i].name, w, h, eng::Screen::width, eng::Screen::height);
    // The frame is drawn at the window's real size, so nothing falls outside it.
    EXPECT_EQ(eng::Screen::width, w) << kShots[i].name;
    EXPECT_EQ(eng::Screen::height, h) << kShots[i].name;
    EXPECT_TRUE(desk->screenshot((fs::path(out) / (std::string(kShots[i].name) + ".png")).string()));
  }
}
