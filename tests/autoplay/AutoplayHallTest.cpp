// The bot's hall errands, in process and headless: with a chapter bonus and a
// bounty waiting it walks to the officer and collects both through the
// mission and wanted panels, as a player taps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "TempDir.h"
#include "combat/SceneManager.h"
#include "core/EventManager.h"
#include "core/GameApp.h"
#include "core/Root.h"
#include "platform/Log.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"
#include "tables/ModelCity.h"
#include "tables/ModelKill.h"

namespace {

class AutoplayHall : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override {
    app.reset();
    resetAll();
  }
  static void resetAll() {
    Root::resetStatics();
    SceneManager::resetStatics();
    StoreManager::reset();
    EventManager::resetForTests();
    eng::SceneIO::clearCache();
    eng::clearFatal();
    eng::clearQuitRequest();
  }
  /// Runs frames until `done` holds or `seconds` of game time pass.
  template <class F>
  bool runUntil(F done, double seconds) {
    const double end = eng::Time::time + seconds;
    while (eng::Time::time < end) {
      if (!app->frame()) return false;
      if (done()) return true;
    }
    return false;
  }

  TempDir dir;
  std::unique_ptr<GameApp> app;
};

bool collected(int chapter) {
  const auto& l = StoreManager::actorInfo.crList;
  return std::find(l.begin(), l.end(), chapter) != l.end();
}

TEST_F(AutoplayHall, CollectsTheChapterBonusAndTheBountyFromTheOfficer) {
  eng::AppOptions o;
  o.headless = true;
  o.seed = 5;
  o.dataDir = dir.path().string();
  o.quiet = true;
  o.autoplay = true;
  app = std::make_unique<GameApp>(o);
  ASSERT_EQ(app->boot(), 0);
  ASSERT_TRUE(runUntil([&] { return app->world().sceneName() == "base" && Root::actor; }, 120)) << "no hall";

  // Chapter 1's boss is down and was the bounty target: both rewards wait at the officer.
  auto& a = StoreManager::actorInfo;
  const ModelCity* boss = nullptr;
  for (const ModelCity& c : DataTableManager::cityTable)
    if (c.chapter == 1 && c.isboss != 0) boss = &c;
  ASSERT_NE(boss, nullptr);
  const ModelKill* bounty = DataTableManager::killTable.find(1);
  ASSERT_NE(bounty, nullptr);
  a.city = boss->id + 1;
  a.crList.clear();
  a.cm = 1;
  a.cmf = true;
  const int before = a.coin;

  int peak = before;
  ASSERT_TRUE(runUntil([&] {
    peak = std::max(peak, a.coin);
    return collected(1) && a.cm == 2;
  }, 120))
      << "collected chapter 1: " << collected(1) << ", bounty row " << a.cm;
  EXPECT_FALSE(a.cmf);
  // Both payments arrive before the bot spends anything: it collects first, then shops.
  EXPECT_GE(peak, before + boss->rewardCoin + bounty->money);
}

}  // namespace
