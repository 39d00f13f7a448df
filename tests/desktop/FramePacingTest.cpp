// Game time against wall time in a window whose frames are slow to draw: the
// outer test reruns this program under xvfb-run; the inner one boots the game
// with the desktop backend into the hall, makes every drawn frame take 40 ms
// longer, and measures the game clock over a few seconds of wall time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GameFixture.h"
#include "ScreenshotStats.h"
#include "TempDir.h"
#include "platform/App.h"
#include "platform/desktop/DesktopBackend.h"

namespace fs = std::filesystem;
using desktest::readAll;

namespace {
constexpr const char* kInnerEnv = "FC_FRAME_PACING";
constexpr double kDrawDelay = 0.040;    // [s] added to every drawn frame
constexpr double kMeasureSeconds = 3;   // [s] of wall time
constexpr double kTolerance = 0.05;     // game time within 5 % of wall time
constexpr double kBootLimit = 120;      // [s] of wall time to reach the hall (a hang guard)

using FramePacingInner = GameTest;
}  // namespace

TEST(FramePacing, SlowFramesKeepGameTimeAtRealTime) {
  if (!desktest::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth); skipped";
  TempDir tmp;
  fs::path log = tmp.path() / "inner.log";
  EXPECT_EQ(desktest::runInnerUnderXvfb(kInnerEnv, "1", "FramePacingInner", log), 0) << readAll(log);
  const std::string inner = readAll(log);
  if (inner.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << inner;
  EXPECT_NE(inner.find("[  PASSED  ] 1 test"), std::string::npos) << inner;
}

TEST_F(FramePacingInner, HallAtFortyMillisecondsAFrame) {
  const char* on = std::getenv(kInnerEnv);
  if (!on || !*on) GTEST_SKIP() << "runs inside FramePacing.SlowFramesKeepGameTimeAtRealTime, under xvfb-run";
  eng::AppOptions o = options(3);
  o.headless = false;  // a real window, paced by the wall clock
  o.startCity = 1;     // a returning player: boot goes to the hall
  o.width = 480;  // small, so a loaded machine's software renderer stays well inside the step cap
  o.height = 270;
  ASSERT_NO_FATAL_FAILURE(start(o));
  auto* desk = eng::desk::DesktopBackend::active();
  ASSERT_NE(desk, nullptr) << "the desktop backend did not start";
  const double bootEnd = eng::monotonicSeconds() + kBootLimit;
  while (app->world().sceneName() != "base") {
    ASSERT_LT(eng::monotonicSeconds(), bootEnd) << "the hall was not reached";
    ASSERT_TRUE(app->frame());
    app->waitForNextFrame();
  }
  for (int i = 0; i < 30; ++i) {  // past the hall's loading frame
    ASSERT_TRUE(app->frame());
    app->waitForNextFrame();
  }

  desk->addUiDrawer([](eng::desk::Canvas2D&) { eng::sleepSeconds(kDrawDelay); });
  // Wall time from the moments the frames read the clock: the last frame's
  // drawing, not yet owed to the game, is no error of the pacing. A window in
  // which the machine could not draw 4 frames a second (steps past the cap
  // dropped) cannot show the pacing; it is measured again, up to kAttempts times.
  constexpr int kAttempts = 3;
  int tooLoaded = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    ASSERT_TRUE(app->frame());
    app->waitForNextFrame();
    const double wallFrom = app->clockReadAt();
    const double gameFrom = eng::Time::unscaledTime;
    const int64_t stepsFrom = app->frameCount(), drawnFrom = app->drawnFrames(), droppedFrom = app->droppedSteps();
    while (eng::monotonicSeconds() - wallFrom < kMeasureSeconds) {
      ASSERT_TRUE(app->frame());
      app->waitForNextFrame();
    }
    const double wall = app->clockReadAt() - wallFrom;
    const double game = eng::Time::unscaledTime - gameFrom;
    const int64_t steps = app->frameCount() - stepsFrom, drawn = app->drawnFrames() - drawnFrom;
    const double dropped = double(app->droppedSteps() - droppedFrom) / 55;
    std::printf("pacing: %.3f s game time in %.3f s wall (%.3fx), %lld steps, %lld frames drawn, %.3f s dropped\n",
                game, wall, game / wall, (long long)steps, (long long)drawn, dropped);
    // The frames really were slow: fewer drawn than stepped, none faster than the delay.
    EXPECT_LE(double(drawn), wall / kDrawDelay + 1);
    EXPECT_LT(drawn * 3, steps * 2) << "the frames were not slower than the steps";
    // Every wall second is stepped or, for a frame longer than the step cap, dropped: never lost.
    EXPECT_NEAR((game + dropped) / wall, 1.0, kTolerance);
    if (dropped >= 0.25 * wall) {
      ++tooLoaded;
      continue;
    }
    if (dropped == 0) {
      EXPECT_NEAR(game / wall, 1.0, kTolerance);
    }
    return;
  }
  GTEST_SKIP() << "the machine was too loaded to draw 4 frames a second in " << tooLoaded
               << " windows of " << kMeasureSeconds << " s; the pacing could not be measured";
}
