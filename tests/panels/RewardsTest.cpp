// City map, chapter bonuses, missions and bounties: what is locked, what is
// paid, and that a payment happens once and is still remembered after a restart.
#include "PanelFixture.h"

#include "ui/CityPanelView.h"
#include "ui/MissionPanelView.h"
#include "ui/PanelKit.h"

namespace {
const ModelCity* boss(int chapter) { return CityPanelView::getBossCity(chapter); }
std::vector<int> listedChapters(MissionPanelView* m) {
  std::vector<int> out;
  eng::Node* root = m->itemRoot.get();
  for (size_t i = 0; i < root->childCount(); ++i) {
    eng::Node* n = root->child(i);
    // A cell that was just paid can still hang under the root until the world has stepped, so
    // hidden and dying nodes are not counted as listed.
    if (!n->activeSelf() || n->destroying()) continue;
    if (auto* c = n->getComponent<MissionCell>()) out.push_back(c->curentChaperId);
  }
  return out;
}
// Finds the first visible cell of a chapter, or null. It does not look at pending destruction as
// listedChapters does, so step a frame after a payment before asking whether a cell is gone.
MissionCell* cellOf(MissionPanelView* m, int chapter) {
  eng::Node* root = m->itemRoot.get();
  for (size_t i = 0; i < root->childCount(); ++i)
    if (auto* c = root->child(i)->getComponent<MissionCell>())
      if (root->child(i)->activeSelf() && c->curentChaperId == chapter) return c;
  return nullptr;
}
// chapter counts from 1 and index from 0. An unknown layout or an index past its nodes gives null;
// a negative index turns into a huge unsigned value and fails the same bound.
CityEntry* entryOf(CityPanelView* p, int chapter, int index) {
  eng::Node* lay = p->layoutOf(chapter);
  return lay && size_t(index) < lay->childCount() ? lay->child(size_t(index))->getComponent<CityEntry>() : nullptr;
}
}  // namespace

TEST_F(PanelTest, NewPlayerSeesOnlyTheFirstCityAsGoal) {
  StoreManager::actorInfo.city = 1;
  hud->showCityPanel();
  auto* p = panels->city.get();
  ASSERT_TRUE(active(p->panelRoot));
  eng::Node* row = p->itemRoot.get();
  int unlocked = 0, cells = 0;
  for (size_t i = 0; i < row->childCount(); ++i)
    if (auto* g = row->child(i)->getComponent<CityGridView>()) {
      ++cells;
      // Adds 1 for an open chapter and 0 for a locked one.
      unlocked += g->canPoint;
      // Checked for every cell, so it also tells which chapter is wrong; the totals below only
      // tell how many.
      EXPECT_EQ(g->canPoint, g->mc->chapter == 1) << "chapter " << g->mc->chapter;
    }
  EXPECT_EQ(cells, 10);
  EXPECT_EQ(unlocked, 1);
  CityEntry* first = entryOf(p, 1, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mc->id, 1);
  EXPECT_TRUE(active(first->zoomImg));
  EXPECT_EQ(first->img.get()->color, CityEntry::kRed);
  CityEntry* second = entryOf(p, 1, 1);
  EXPECT_FALSE(second->canPoint);
  EXPECT_EQ(second->img.get()->color, DEF::COLOR_DEEP_GREY);
  // A locked city answers with its tip only.
  second->onClick();
  EXPECT_NE(popups->tips.msgTxt.find(DEF::getLLStr(CityPanelView::TIP_CITY_LOCKED)), std::string::npos);
  // A started level would have set curCity, so null shows that the tap went no further than the
  // tip.
  EXPECT_EQ(SceneManager::curCity, nullptr);
}

// The first three chapters have layouts of their own. From chapter 4 three layouts take turns by
// the remainder of the chapter divided by 3: 4 leaves 1 and gets m52, 5 leaves 2 and gets m53, 6
// leaves 0 and gets m51, and 7 starts again at m52.
TEST_F(PanelTest, ChapterLayoutsFollowTheChapterNumber) {
  auto* p = panels->city.get();
  struct Case {
    int chapter;
    const char* layout;
  } cases[] = {{1, "m2"}, {2, "m3"}, {3, "m4"}, {4, "m52"}, {5, "m53"}, {6, "m51"}, {7, "m52"}, {8, "m53"}, {9, "m51"}};
  for (const auto& c : cases) EXPECT_EQ(p->layoutOf(c.chapter)->name, c.layout) << c.chapter;
  // Every chapter of the shipped table fits its layout.
  for (int ch = 1; ch <= 10; ++ch) {
    int n = 0;
    // Counts the table rows of this chapter. Each needs a node, so a chapter with more rows than
    // kNodesPerLayout would have cities without a place on the map.
    for (const ModelCity& m : DataTableManager::cityTable) n += m.chapter == ch;
    EXPECT_LE(n, CityPanelView::kNodesPerLayout) << "chapter " << ch;
  }
}

TEST_F(PanelTest, ADoubleTapOnACityStartsOneSceneChange) {
  // Puts the player past the second city, so the entry at index 1 can be tapped.
  StoreManager::actorInfo.city = 3;
  hud->showCityPanel();
  CityEntry* e = entryOf(panels->city.get(), 1, 1);
  ASSERT_TRUE(e->canPoint);
  e->onClick();
  EXPECT_EQ(SceneManager::curCity, e->mc);
  EXPECT_FALSE(active(panels->city->panelRoot));
  // Cleared by hand so that a second scene change would show up as a new value; otherwise the
  // pointer from the first tap would hide it.
  SceneManager::curCity = nullptr;
  e->onClick();  // the second tap of the double tap
  EXPECT_EQ(SceneManager::curCity, nullptr) << "no second scene change";
}

// The map and the mission list pay the same bonus, so a chapter collected in one must be gone from
// the other, and the record of it must be in the stored profile.
TEST_F(PanelTest, ChapterBonusIsPaidOnceSharedWithMissionsAndSurvivesARestart) {
  spawnHero();
  auto& a = StoreManager::actorInfo;
  const ModelCity* b2 = boss(2);
  ASSERT_NE(b2, nullptr);
  a.city = b2->id + 1;  // chapter 2's boss is cleared
  a.rt = false;
  // Set before the map opens, so it opens on chapter 2 and the bonus button belongs to that
  // chapter.
  panels->city->selectedCity = 2;
  hud->showCityPanel();
  auto* p = panels->city.get();
  ASSERT_TRUE(active(p->btnBonus));
  EXPECT_EQ(p->btnBonusImg.get()->color, eng::Color::white());
  // The two escaped bytes are a no-break space in UTF-8, so a plain space here would fail the
  // comparison.
  EXPECT_EQ(text(p->txtBonus), "Bonus: " + std::to_string(b2->rewardCoin) + "\xC2\xA0$") << "the sign stays with the sum";
  const int coin0 = a.coin;
  p->clickBonus();
  p->clickBonus();  // the button is gone; a stray call pays nothing
  EXPECT_EQ(a.coin, coin0 + b2->rewardCoin);
  EXPECT_FALSE(active(p->btnBonus));
  EXPECT_TRUE(popups->ratingShown) << "a later chapter asks for a rating";
  hud->hideCityPanel();

  hud->showMissionPanel();
  auto chapters = listedChapters(panels->mission.get());
  EXPECT_EQ(std::count(chapters.begin(), chapters.end(), 2), 0) << "collected in the map, gone from the missions";
  // Chapter 1 is cleared as well but was not collected, so it has to stay: collecting one chapter
  // must not sweep away the others.
  EXPECT_EQ(std::count(chapters.begin(), chapters.end(), 1), 1);
  panels->mission->hide();

  restart();
  // Exactly one entry, although the bonus was clicked twice.
  EXPECT_EQ(StoreManager::actorInfo.crList, std::vector<int>{2});
  panels->city->selectedCity = 2;
  hud->showCityPanel();
  EXPECT_FALSE(active(panels->city->btnBonus));
  panels->city->clickBonus();
  EXPECT_EQ(StoreManager::actorInfo.coin, coin0 + b2->rewardCoin);
}

TEST_F(PanelTest, MissionCellsPayClearedChaptersOnce) {
  spawnHero();
  auto& a = StoreManager::actorInfo;
  // One past the boss of chapter 1, which gives one cell that can be paid and one that cannot in
  // the same list.
  a.city = boss(1)->id + 1;  // chapter 1 cleared, chapter 2 not
  a.rt = false;
  hud->showMissionPanel();
  auto* m = panels->mission.get();
  MissionCell* c2 = cellOf(m, 2);
  ASSERT_NE(c2, nullptr);
  EXPECT_FALSE(active(c2->imgComp));
  EXPECT_EQ(c2->imgBtnReward.get()->color, DEF::COLOR_DEEP_GREY);
  const int coin0 = a.coin;
  // Silenced so that the error clip below can only come from the refused tap.
  quiet();
  c2->clickBtnReward();
  EXPECT_EQ(a.coin, coin0);
  EXPECT_TRUE(playing(SoundIds::SOUND_ERROR));

  MissionCell* c1 = cellOf(m, 1);
  ASSERT_NE(c1, nullptr);
  EXPECT_TRUE(active(c1->imgComp));
  c1->clickBtnReward();
  EXPECT_EQ(a.coin, coin0 + boss(1)->rewardCoin);
  EXPECT_FALSE(popups->ratingShown) << "chapter 1 never asks for a rating";
  // Lets the paid cell leave the list before it is searched again.
  frames(1);
  auto chapters = listedChapters(m);
  EXPECT_EQ(std::count(chapters.begin(), chapters.end(), 1), 0);
  c1 = cellOf(m, 1);
  EXPECT_EQ(c1, nullptr);
  m->hide();
  // The city map's bonus of chapter 1 is gone too.
  panels->city->selectedCity = 1;
  hud->showCityPanel();
  EXPECT_FALSE(active(panels->city->btnBonus));
}

TEST_F(PanelTest, BountyIsPaidOnceMovesOnAndSurvivesARestart) {
  spawnHero();
  auto& a = StoreManager::actorInfo;
  a.cm = 1;
  a.cmf = false;
  auto* w = panels->wanted.get();
  w->show();
  const ModelKill& k1 = DataTableManager::killTable.at(1);
  EXPECT_EQ(text(w->txtName), k1.name);
  EXPECT_FALSE(active(w->comp));
  // The preview is the enemy row's boss model.
  const ModelEnemy& e = DataTableManager::enemyTable.at(k1.mid);
  EXPECT_EQ(previews(w->stageRoot.get()),
            std::vector<std::string>{templateName("Prefabs/Monster/boss/" + std::to_string(e.model))});
  const int coin0 = a.coin;
  // The refused call must leave both the coins and the current bounty as they were.
  w->getReward();  // not killed yet
  EXPECT_EQ(a.coin, coin0);
  EXPECT_EQ(a.cm, 1);

  a.cmf = true;
  // The flag was changed behind the open panel, so the view has to be refilled before its mark can
  // be checked.
  w->reset();
  EXPECT_TRUE(active(w->comp));
  w->getReward();
  // The first call pays, moves to bounty 2 and clears the flag. The second finds bounty 2 not done
  // and pays nothing.
  w->getReward();
  EXPECT_EQ(a.coin, coin0 + k1.money);
  EXPECT_EQ(a.cm, 2);
  EXPECT_FALSE(a.cmf);
  EXPECT_EQ(text(w->txtName), DataTableManager::killTable.at(2).name);
  restart();
  EXPECT_EQ(StoreManager::actorInfo.cm, 2);
  EXPECT_FALSE(StoreManager::actorInfo.cmf);
}

TEST_F(PanelTest, AfterTheLastBountyThePanelClosesAndShowsOnlyTheDoneMark) {
  spawnHero();
  auto& a = StoreManager::actorInfo;
  // Bounties count from 1, so the last one equals the number of rows, and one more means that none
  // is left.
  const int rows = int(DataTableManager::killTable.size());
  a.cm = rows;
  a.cmf = true;
  auto* w = panels->wanted.get();
  w->show();
  w->getReward();
  EXPECT_EQ(a.cm, rows + 1);
  EXPECT_FALSE(active(w->panelRoot));
  // Opening again must cope with a number that has no row: no name, no button and no model, just
  // the mark.
  w->show();
  frames(1);
  EXPECT_TRUE(active(w->comp));
  EXPECT_FALSE(active(w->btnBonus));
  EXPECT_FALSE(active(w->info));
  EXPECT_EQ(previews(w->stageRoot.get()).size(), 0u);
}

TEST_F(PanelTest, AMissingBossRowShowsNoModelAndSaysWhich) {
  // An unknown enemy gives an empty path, so a caller can tell that there is nothing to build.
  EXPECT_EQ(WantedPanelView::bossTemplate(999999), "");
  const ModelEnemy& e = DataTableManager::enemyTable.at(DataTableManager::killTable.at(1).mid);
  EXPECT_EQ(WantedPanelView::bossTemplate(e.id), "Prefabs/Monster/boss/" + std::to_string(e.model));
}
