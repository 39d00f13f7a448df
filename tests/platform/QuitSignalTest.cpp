// SIGTERM is honoured within a second even while a frame is busy: a process
// whose main loop never looks at the quit flag again still ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/App.h"

namespace {
double since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

/// Forks a child that installs the quit signals and then runs `body`; returns
/// its wait status and the seconds from SIGTERM to its end.
std::pair<int, double> termDuring(void (*body)()) {
  int ready[2];
  if (pipe(ready) != 0) return {-1, 0};
  const pid_t pid = fork();
  if (pid == 0) {
    eng::installQuitSignals();
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(3);
    body();
    _exit(0);
  }
  char c;
  if (read(ready[0], &c, 1) != 1) return {-1, 0};
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto t = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(ready[0]);
  close(ready[1]);
  return {status, since(t)};
}
}  // namespace

TEST(QuitSignal, BusyFrameEndsAfterTheGracePeriod) {
  // A frame that never returns to the loop (10 s of work).
  auto [status, took] = termDuring([] {
    const auto t = std::chrono::steady_clock::now();
    while (since(t) < 10) {
    }
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the game";
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_LT(took, 5.0) << "a hang guard only; the grace period is " << eng::QUIT_GRACE_SECONDS << " s";
}

TEST(QuitSignal, LoopThatSeesTheFlagLeavesOnItsOwn) {
  auto [status, took_] = termDuring([] {
    while (!eng::quitRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    eng::acknowledgeQuit();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a long save after the flag was seen
    _exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "an acknowledged quit is never cut short";
  (void)took_;
}
