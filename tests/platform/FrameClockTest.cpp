// Fixed steps against the wall clock: how many steps a frame of a given
// length runs, that nothing is lost between frames, and that a stall is
// capped instead of caught up.
#include <gtest/gtest.h>

#include <vector>

#include "platform/FrameClock.h"

namespace {
constexpr double kStep = 1.0 / 55;
constexpr int kMax = 8;
}  // namespace

TEST(FrameClock, StepsFollowTheWallClockWhateverTheFrameLength) {
  struct Case {
    const char* name;
    double frame;  // wall seconds per frame
  };
  const Case cases[] = {{"fast (240 Hz)", 1.0 / 240}, {"paced (55 Hz)", kStep}, {"60 Hz", 1.0 / 60},
                        {"slow (40 ms)", 0.040},      {"slow (100 ms)", 0.100}, {"uneven 37 ms", 0.037}};
  for (const Case& c : cases) {
    eng::FrameClock clock(kStep, kMax);
    clock.restart(100.0);
    int64_t steps = 0;
    int frames = 0;
    double now = 100.0;
    while (now < 110.0) {
      now += c.frame;
      const int n = clock.advance(now);
      EXPECT_GE(n, 0) << c.name;
      EXPECT_LE(n, kMax) << c.name;
      steps += n;
      ++frames;
    }
    // Ten seconds of wall time are ten seconds of game time, to within one step.
    EXPECT_NEAR(double(steps) * kStep, now - 100.0, kStep) << c.name << " after " << frames << " frames";
    EXPECT_EQ(clock.droppedSteps(), 0) << c.name;
    EXPECT_GE(clock.alpha(), 0.0) << c.name;
    EXPECT_LT(clock.alpha(), 1.0) << c.name;
  }
}

TEST(FrameClock, AStallRunsAtMostTheCapAndDropsTheRest) {
  eng::FrameClock clock(kStep, kMax);
  clock.restart(0);
  EXPECT_EQ(clock.advance(2.0), kMax);  // two seconds owe 110 steps
  EXPECT_EQ(clock.droppedSteps(), 110 - kMax);
  // The backlog is gone: the next frame owes only its own time.
  EXPECT_EQ(clock.advance(2.0 + 2 * kStep), 2);
  // Time running backwards owes nothing and breaks nothing.
  EXPECT_EQ(clock.advance(1.0), 0);
  EXPECT_EQ(clock.advance(1.0 + kStep), 1);
}

TEST(FrameClock, RestartForgivesTheTimeSpentLoading) {
  eng::FrameClock clock(kStep, kMax);
  EXPECT_EQ(clock.advance(5.0), 0);  // the first call starts the clock
  EXPECT_EQ(clock.advance(5.0 + 0.5 * kStep), 0);
  EXPECT_NEAR(clock.untilNextStep(5.0 + 0.5 * kStep), 0.5 * kStep, 1e-12);
  clock.restart(9.0);  // a scene took four seconds to load
  EXPECT_NEAR(clock.untilNextStep(9.0), kStep, 1e-12);
  EXPECT_EQ(clock.advance(9.0 + 1.5 * kStep), 1);
  EXPECT_EQ(clock.droppedSteps(), 0);
}
