// A child process saves a changing profile in a loop and is killed with
// SIGKILL at random moments. After every kill the store must open and hold
// exactly one of the profiles the child wrote: never a mix, never nothing
// once a write was confirmed, never older than the last confirmed write.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ProfileFixture.h"
#include "platform/Random.h"

namespace {

constexpr int kKills = 200;
constexpr int kMaxKillDelayUs = 6000;  // kills land anywhere from opening to mid-commit
// Three rounds in four wait for the child's first confirmed write before the
// random delay, so kills after a write happen however slow the machine is
// (sanitizer builds start the child much more slowly).
constexpr int kWaitForWriteOneIn = 4;

/// The n-th profile the child writes; `dgt` (a field with no behaviour) is its sequence number.
ActorInfo stateNo(int n) {
  ActorInfo a = fullProfile();
  a.dgt = n;
  a.coin = n * 7 % 199999999;
  a.m_hp = n * 0.25;
  a.hero.s1 = n % 21;
  a.storyList.clear();
  for (int i = 0; i < n % 40; ++i) a.storyList.push_back(n + i);  // the length (and cipher size) varies
  a.crList.assign(static_cast<size_t>(n % 5), n);
  return a;
}

[[noreturn]] void childLoop(const std::string& path, int confirmFd) {
  StoreManager::reset();
  eng::Prefs store;
  store.open(path);
  StoreManager::useStore(&store);
  StoreManager::load();
  int n = StoreManager::actorInfo.dgt;
  for (;;) {
    StoreManager::actorInfo = stateNo(++n);
    StoreManager::save();
    if (StoreManager::saveByRoot()) {
      if (write(confirmFd, &n, sizeof n) != sizeof n) {
      }
    } else {
      n = StoreManager::actorInfo.dgt - 1;  // not confirmed; write the same state again
    }
  }
}

}  // namespace

class SaveStoreCrashSafety : public ProfileTest {};

TEST_F(SaveStoreCrashSafety, KillAtRandomMomentsLeavesAWrittenProfile) {
  eng::Random::seed(20261223);
  prefs.close();
  int lastConfirmed = 0;  // highest sequence number the child reported as written
  int roundsWithWrites = 0;
  for (int k = 0; k < kKills; ++k) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      childLoop(path(), fds[1]);
    }
    close(fds[1]);
    int n = 0, confirmedThisRound = 0;
    if (eng::Random::rangeInt(0, kWaitForWriteOneIn) != 0 && read(fds[0], &n, sizeof n) == sizeof n)
      confirmedThisRound = n;
    std::this_thread::sleep_for(std::chrono::microseconds(eng::Random::rangeInt(0, kMaxKillDelayUs)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child must only end by the kill";

    while (read(fds[0], &n, sizeof n) == sizeof n) confirmedThisRound = n;
    close(fds[0]);
    if (confirmedThisRound > 0) {
      ++roundsWithWrites;
      lastConfirmed = confirmedThisRound;
    }

    SCOPED_TRACE("kill " + std::to_string(k) + ", last confirmed write " + std::to_string(lastConfirmed));
    eng::Prefs after;
    ASSERT_EQ(after.open(path()), eng::PrefsStatus::Ok);
    ASSERT_TRUE(after.keys(StoreManager::STORE_KEY_ACTOR + ".unreadable.").empty());
    if (lastConfirmed == 0 && !after.has(StoreManager::STORE_KEY_ACTOR)) continue;
    ASSERT_TRUE(after.has(StoreManager::STORE_KEY_ACTOR)) << "a confirmed write vanished";
    StoreManager::reset();
    StoreManager::useStore(&after);
    StoreManager::load();
    ASSERT_TRUE(StoreManager::pendingUnreadableNotice.empty()) << "the stored profile does not decode";
    const int seq = StoreManager::actorInfo.dgt;
    ASSERT_EQ(StoreManager::actorInfo, stateNo(seq)) << "a mix of two profiles";
    ASSERT_GE(seq, lastConfirmed) << "older than a confirmed write";
    ASSERT_LE(seq, lastConfirmed + 1) << "only the write in flight may be newer";
    lastConfirmed = seq;  // the next child continues from here
    StoreManager::reset();
  }
  EXPECT_GT(roundsWithWrites, kKills / 2) << "too few kills landed after a write";
  RecordProperty("rounds_with_writes", roundsWithWrites);
  RecordProperty("last_sequence", lastConfirmed);
}
