// The bot's hall errands, in process and headless: with a chapter bonus and a
// bounty waiting it walks to the officer and collects both through the
// mission and wanted panels, as a player taps them.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameFixture.h"
#include "core/Root.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"
#include "tables/ModelCity.h"
#include "tables/ModelKill.h"
#include "ui/MaskManager.h"

namespace {

using AutoplayHall = GameTest;

bool collected(int chapter) {
  const auto& l = StoreManager::actorInfo.crList;
  return std::find(l.begin(), l.end(), chapter) != l.end();
}

TEST_F(AutoplayHall, CollectsTheChapterBonusAndTheBountyFromTheOfficer) {
  eng::AppOptions o = options(5);
  o.autoplay = true;
  ASSERT_NO_FATAL_FAILURE(start(o));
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

TEST_F(AutoplayHall, FollowsTheGuidedTourToItsEnd) {
  eng::AppOptions o = options(5);
  o.autoplay = true;
  ASSERT_NO_FATAL_FAILURE(start(o));
  ASSERT_TRUE(runUntil([&] { return app->world().sceneName() == "base" && Root::actor; }, 120)) << "no hall";
  // The tour as the level map's guide check starts it: its dark panels take every tap but the
  // spotlit one, so a bot that ignored it could never reach a character again.
  // It starts at a level start, with the HUD up and no panel open.
  ASSERT_NE(MaskManager::inst, nullptr);
  eng::Node* door = app->world().find("Root/gameUI/HUD/fightUI/talentHero");
  ASSERT_NE(door, nullptr);
  ASSERT_TRUE(runUntil([&] { return door->activeInHierarchy(); }, 60));
  MaskManager::inst->startGuide();
  ASSERT_TRUE(MaskManager::onHint);
  EXPECT_TRUE(runUntil([] { return !MaskManager::onHint; }, 30))
      << "the bot is stuck in the tour at step " << MaskManager::gid << " ("
      << (MaskManager::inst->item ? MaskManager::inst->item->name + (MaskManager::inst->item->activeInHierarchy() ? ", shown" : ", hidden") : "none") << ")";
}

}  // namespace
