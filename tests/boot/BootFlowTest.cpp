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

class BootFlow : public GameTest {
 protected:
  /// (Re)starts a game on the shared data directory.
  void start() { GameTest::start(options(7)); }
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
  double bootedAt = -1;
  while (eng::Time::time < 4 && bootedAt < 0) {
    ASSERT_TRUE(app->frame());
    if (!root->showLogo) bootedAt = eng::Time::time;
  }
  ASSERT_GT(bootedAt, 0);
  EXPECT_GT(bootedAt - root->logoTime, Root::kLogoSeconds);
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
  app->saveOnExit();

  start();
  ASSERT_TRUE(runUntilScene("base", 15));
  EXPECT_EQ(scenes, (std::vector<std::string>{"loading", "base"}));
  EXPECT_NE(analytics().find("\"city_0\""), std::string::npos);
}

TEST_F(BootFlow, RootSurvivesEverySceneLoad) {
  start();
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
  int before = StoreManager::writeCount;
  StoreManager::save();
  StoreManager::save();
  StoreManager::save();
  double end = eng::Time::time + 0.11;
  while (eng::Time::time < end) app->frame();
  EXPECT_EQ(StoreManager::writeCount, before + 1);
}

TEST_F(BootFlow, QualityOutsideItsRangeIsIgnored) {
  start();
  ASSERT_TRUE(runUntilScene("story", 5));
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
  EXPECT_EQ(bad.boot(), 2);
}

TEST(DataDir, UnwritableDirectoryIsNamedInTheError) {
  try {
    eng::prepareDataDir("/proc/feral-cities-cannot-be-here");
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("/proc/feral-cities-cannot-be-here"), std::string::npos) << e.what();
  }
}

}  // namespace
