// Boot order, logo timing and the scene flow of a first and a later start,
// driven through the real game app, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "core/Root.h"
#include "platform/Prefs.h"
#include "platform/Time.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"

namespace {

// Restarts the whole game headless on one data directory and checks the profile, the scene list
// and the log it leaves behind. A test calls start(), steps frames until a scene is reached, then
// looks at the game's static state. Since a second start() reads the same directory, what
// app->saveOnExit() stored before it makes the second run a returning player's. Tests of a refused
// boot build their own GameApp to get at its exit code. The last two tests run no game and check
// option parsing and the data directory error.
class BootFlow : public GameTest {
 protected:
  /// (Re)starts a game on the shared data directory; `startCity` as --start-city.
  void start(int startCity = 0) {
    eng::AppOptions o = options(7);
    o.startCity = startCity;
    GameTest::start(o);
  }
  // Reads the file afresh on each call. A file that cannot be opened gives an empty string, so a
  // search in it fails the expectation and nothing else.
  std::string analytics() const {
    std::ifstream f(dir.path() / "analytics.jsonl");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

TEST_F(BootFlow, BootWaitsForTheLogoPeriodFromBootStart) {
  start();
  Root* root = app->world().find("Root")->getComponent<Root>();
  ASSERT_NE(root, nullptr);
  // -1 stands for "not booted yet". The 4 s limit of the loop makes a boot that never comes fail
  // at ASSERT_GT below instead of hanging the test.
  double bootedAt = -1;
  while (eng::Time::time < 4 && bootedAt < 0) {
    ASSERT_TRUE(app->frame());
    if (!root->showLogo) bootedAt = eng::Time::time;
  }
  ASSERT_GT(bootedAt, 0);
  EXPECT_GT(bootedAt - root->logoTime, Root::kLogoSeconds);
  // The upper limit leaves two steps of 1/55 s, about 0.036 s, for the tick that notices the end
  // of the logo.
  EXPECT_LT(bootedAt - root->logoTime, Root::kLogoSeconds + 2.0 / 55) << "boot runs on the first tick after the logo";
  EXPECT_EQ(Root::inst, root);
  EXPECT_FALSE(DataTableManager::cityTable.empty());
}

TEST_F(BootFlow, FirstStartGoesStraightToStoryThenLaterStartsReachTheHall) {
  start();
  ASSERT_TRUE(runUntilScene("story", 5));
  EXPECT_EQ(scenes, (std::vector<std::string>{"story"})) << "a new player skips the loading scene";
  // The first write already holds isNew false.
  app->frame();
  for (int i = 0; i < 10; ++i) app->frame();
  EXPECT_GE(StoreManager::writeCount, 1);
  EXPECT_FALSE(StoreManager::actorInfo.isNew);
  // Leaves a profile with isNew false in the data directory, which the next start() picks up.
  app->saveOnExit();

  start();
  ASSERT_TRUE(runUntilScene("base", 15));
  // The whole list is compared, so a detour through the story would fail as well; it holds the
  // scenes of this second run only.
  EXPECT_EQ(scenes, (std::vector<std::string>{"loading", "base"}));
  // The closing quote is part of the search, so a longer name such as city_01 does not match.
  EXPECT_NE(analytics().find("\"city_0\""), std::string::npos);
}

TEST_F(BootFlow, RootSurvivesEverySceneLoad) {
  start();
  // Keeps the id because a Root created anew by a scene load would also be found by name and hide
  // the loss of the first one.
  uint64_t rootId = app->world().find("Root")->id();
  ASSERT_TRUE(runUntilScene("story", 5));
  ASSERT_NE(app->world().findById(rootId), nullptr);
  Root::inst->changeLevel();
  ASSERT_TRUE(runUntilScene("base", 15));
  EXPECT_NE(app->world().findById(rootId), nullptr);
  EXPECT_EQ(Root::inst->state, Root::STATE_LOADING);
}

TEST_F(BootFlow, ManySaveRequestsWithinOneTickWriteOnce) {
  start();
  ASSERT_TRUE(runUntilScene("story", 5));
  for (int i = 0; i < 10; ++i) app->frame();
  // The counters also hold the writes made while booting, so the checks below use differences from
  // here, after ten frames for those writes to settle.
  const int before = StoreManager::writeCount, startedBefore = StoreManager::writesStarted;
  StoreManager::save();
  StoreManager::save();
  StoreManager::save();
  double end = eng::Time::time + 0.11;
  while (eng::Time::time < end) app->frame();
  // writesStarted rises when the write is handed over, writeCount only once its end is booked, so
  // the two are checked at different moments.
  EXPECT_EQ(StoreManager::writesStarted, startedBefore + 1);
  // The write went to the writer thread: booked by the first tick after it ended.
  eng::Prefs::shared().waitForWrites();
  // The old deadline has passed by now; without a new one the loop would run no frame and the
  // finished write would stay unbooked.
  end = eng::Time::time + 0.11;
  while (eng::Time::time < end) app->frame();
  EXPECT_EQ(StoreManager::writeCount, before + 1);
  EXPECT_FALSE(StoreManager::writePending);
}

TEST_F(BootFlow, QualityOutsideItsRangeIsIgnored) {
  start();
  ASSERT_TRUE(runUntilScene("story", 5));
  // Starts from a known level, so that the refused 7 is seen to leave it at 1 and the accepted 3
  // is seen to change it.
  eng::QualitySettings::level = 1;
  StoreManager::actorInfo.qh = 7;
  Root::inst->setQuality();
  EXPECT_EQ(eng::QualitySettings::level, 1);
  StoreManager::actorInfo.qh = 3;
  Root::inst->setQuality();
  EXPECT_EQ(eng::QualitySettings::level, 3);
}

TEST_F(BootFlow, MissingFirstSceneStopsBootWithExitCodeTwo) {
  eng::AppOptions o;
  o.headless = true;
  o.dataDir = dir.path().string();
  o.quiet = true;
  o.scene = "no-such-scene";
  GameApp bad(o);
  // Exit code 2 sets an unknown scene apart from a start city out of range, which gives 1.
  EXPECT_EQ(bad.boot(), 2);
}

TEST_F(BootFlow, StartCitySeedsOnlyANewProfileAndSkipsTheStory) {
  start(38);
  ASSERT_TRUE(runUntilScene("base", 15));
  EXPECT_EQ(scenes, (std::vector<std::string>{"loading", "base"})) << "a returning player: no story";
  EXPECT_EQ(StoreManager::actorInfo.city, 38);
  EXPECT_FALSE(StoreManager::actorInfo.isNew);
  EXPECT_EQ(StoreManager::actorInfo.coin, ActorInfo{}.coin) << "only the frontier differs from a new profile";
  // Marks the stored profile: seeding again in the second start would bring back the default coins
  // and city 5 in place of 1234 and 38.
  StoreManager::actorInfo.coin = 1234;
  app->saveOnExit();

  // The stored profile is the player's: a second start with the option keeps it.
  start(5);
  ASSERT_TRUE(runUntilScene("base", 15));
  EXPECT_EQ(StoreManager::actorInfo.city, 38);
  EXPECT_EQ(StoreManager::actorInfo.coin, 1234);
}

TEST_F(BootFlow, TimingLinesNameEachSceneVisitAndTheHallsFirstFrame) {
  // scripts/bench-ratios reads these lines from the log.
  start(1);
  ASSERT_TRUE(runUntilScene("base", 15));
  // One more frame in the hall, so that the line about its first frame is in the log before the
  // file is read.
  ASSERT_TRUE(app->frame());
  std::ifstream in(dir.path() / "game.log");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string log = ss.str();
  for (const char* scene : {"main", "loading"}) {
    const std::string line = std::string("PERF: scene '") + scene + "': ";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    // Cuts out this one line, so the searches below cannot match text of another scene's line.
    // Without a newline after it the count is still larger than what is left, and substr takes the
    // rest.
    const std::string rest = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(rest.find(" s game time in "), std::string::npos) << rest;
    EXPECT_NE(rest.find(" s busy wall ("), std::string::npos) << rest;
    EXPECT_NE(rest.find("x), of which the loading frame "), std::string::npos) << rest;
    // Each visit's worst frame (and which), 99th percentile and mean, wall and CPU.
    EXPECT_NE(rest.find(" frames after it: wall worst "), std::string::npos) << rest;
    EXPECT_NE(rest.find(" ms (frame "), std::string::npos) << rest;
    EXPECT_NE(rest.find("; CPU worst "), std::string::npos) << rest;
    EXPECT_NE(rest.find(", p99 "), std::string::npos) << rest;
    // The frames of the visit that started a profile write, the same figures.
    EXPECT_NE(rest.find(" of them started a profile write: wall "), std::string::npos) << rest;
    // Which clock the CPU figures come from (the browser build has none of the thread's).
    EXPECT_NE(rest.find("; CPU figures from the thread's CPU clock"), std::string::npos) << rest;
  }
  const size_t hall = log.find("PERF: first frame of the hall ");
  ASSERT_NE(hall, std::string::npos) << log;
  // Searches again from one character further on, which finds a second line if there is one.
  EXPECT_EQ(log.find("PERF: first frame of the hall ", hall + 1), std::string::npos) << "once per run";
  EXPECT_NE(log.find(" logo periods of 2.5 s)", hall), std::string::npos) << log.substr(hall, 160);
}

TEST_F(BootFlow, StartCityBeyondTheLastCityStopsBoot) {
  eng::AppOptions o;
  o.headless = true;
  o.dataDir = dir.path().string();
  o.quiet = true;
  o.startCity = 45;
  GameApp bad(o);
  EXPECT_EQ(bad.boot(), 1);
  // The city must be refused before a profile is seeded, or the next start would find a returning
  // player at a city that does not exist.
  EXPECT_FALSE(eng::Prefs::shared().has(StoreManager::STORE_KEY_ACTOR)) << "nothing is written";
}

TEST(CommandLine, StartCityTakesAPositiveCity) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    int startCity;
  };
  // 0 is what startCity holds without the option, yet giving it explicitly is an error, like a
  // negative number or a word.
  const Case cases[] = {
      {{}, true, 0},
      {{"--start-city", "12"}, true, 12},
      {{"--start-city", "0"}, false, 0},
      {{"--start-city", "-3"}, false, 0},
      {{"--start-city", "x"}, false, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"feral-cities"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must not grow or change from here
    // until parsing is done.
    for (auto& w : words) argv.push_back(w.data());
    // -1 is no result of the parser, so a 1 found later was really set by it.
    int code = -1;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    auto o = eng::parseCommandLine(int(argv.size()), argv.data(), code);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    const std::string what = c.args.empty() ? "(none)" : c.args.back();
    ASSERT_EQ(o.has_value(), c.ok) << what;
    if (o) EXPECT_EQ(o->startCity, c.startCity) << what;
    else EXPECT_EQ(code, 1) << what;
  }
}

TEST(DataDir, UnwritableDirectoryIsNamedInTheError) {
  try {
    // Linux lets nobody create directories under /proc, not even root, so this fails whichever
    // user runs the tests.
    eng::prepareDataDir("/proc/feral-cities-cannot-be-here");
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("/proc/feral-cities-cannot-be-here"), std::string::npos) << e.what();
  }
}

}  // namespace
