// The menu (settings saved and applied at once, languages relabelling every
// open panel) and the skill bar (stage, stamina, cool-down and lock rules).
#include "PanelFixture.h"

#include "ui/LocalText.h"
#include "ui/CityPanelView.h"
#include "ui/EvolutePanelView.h"
#include "ui/MenuPanelView.h"
#include "ui/MissionPanelView.h"
#include "ui/PanelKit.h"
#include "ui/SkillPanelView.h"
#include "ui/TalentPanelView.h"
#include "platform/UIWidgets.h"

TEST_F(PanelTest, MenuChoicesAreSavedAndAppliedAtOnce) {
  auto& a = StoreManager::actorInfo;
  // The stored value runs from 0 to 3, while the label shows it plus one, so 3 reads ":4" and 0
  // reads ":1".
  a.qh = 3;
  hud->clickMenuButton(false);
  auto* m = panels->menu.get();
  ASSERT_TRUE(active(m->panelRoot));
  EXPECT_EQ(text(m->qhText), DEF::getLLStr(1012) + ":4");
  EXPECT_FLOAT_EQ(m->btnAdd.get()->color.a, MenuPanelView::kDimmed);
  EXPECT_FLOAT_EQ(m->btnDec.get()->color.a, 1);
  // Lowered so that the save request seen below must come from the tap.
  StoreManager::saveFlag = false;
  m->clickQhAdd();
  EXPECT_EQ(a.qh, 3) << "plus at the top keeps the top";
  EXPECT_TRUE(StoreManager::saveFlag) << "still saved";
  // Five steps down from 3 would end at -2 without a lower bound, so this checks the stop at 0.
  for (int i = 0; i < 5; ++i) m->clickQhDec();
  EXPECT_EQ(a.qh, 0);
  EXPECT_EQ(text(m->qhText), DEF::getLLStr(1012) + ":1");
  EXPECT_FLOAT_EQ(m->btnDec.get()->color.a, MenuPanelView::kDimmed);

  // The starting values are kept so that the checks test a change of state, whatever the defaults
  // are.
  const bool s0 = a.soundOn, m0 = a.musicOn;
  m->clickSoundButton();
  m->clickMusicButton();
  EXPECT_EQ(a.soundOn, !s0);
  EXPECT_EQ(a.musicOn, !m0);
  EXPECT_EQ(text(m->soundsText), DEF::getLLStr(1005) + " : " + DEF::getLLStr(a.soundOn ? 1007 : 1008));
  EXPECT_EQ(text(m->musicText), DEF::getLLStr(1006) + " : " + DEF::getLLStr(a.musicOn ? 1007 : 1008));
  restart();
  EXPECT_EQ(StoreManager::actorInfo.qh, 0);
  EXPECT_EQ(StoreManager::actorInfo.soundOn, !s0);
  EXPECT_EQ(StoreManager::actorInfo.musicOn, !m0);
}

TEST_F(PanelTest, LanguageChangeRelabelsEveryOpenPanel) {
  spawnHero();
  // Three panels open at once, with fixed and code-set texts.
  hud->clickTalent1();
  hud->showMissionPanel();
  hud->clickMenuButton(false);
  frames(2);
  auto* m = panels->menu.get();
  m->clickBtnLan();
  frames(1);
  // One cell for each supported language; the fixed count below also catches a language missing
  // from both sides.
  ASSERT_EQ(m->cells.size(), DEF::localSuportDic.size());
  ASSERT_EQ(m->cells.size(), 11u);
  const std::string enTitle = text(panels->talent->txtName);
  ASSERT_EQ(enTitle, DEF::getLLStr(TalentPanelView::TEXT_TITLE + 1));
  // Tap the Chinese cell as a player would.
  LanGridView* zh = nullptr;
  for (auto& c : m->cells)
    if (c.get() && c.get()->id == 2) zh = c.get();
  ASSERT_NE(zh, nullptr);
  zh->onClick();
  EXPECT_EQ(StoreManager::actorInfo.lan, 2);
  EXPECT_FALSE(active(m->lanList)) << "choosing closes the list";
  const std::string zhTitle = DEF::getLLStr(TalentPanelView::TEXT_TITLE + 1);
  // If both languages had the same title, the check below would pass without any relabelling.
  ASSERT_NE(zhTitle, enTitle);
  // Code-set texts of every open panel.
  EXPECT_EQ(text(panels->talent->txtName), zhTitle);
  EXPECT_EQ(text(panels->talent->talents[0].get()->skillName), DEF::getLLStr(TalentPanelView::TEXT_TALENT_NAME + 11));
  EXPECT_EQ(text(m->soundsText).rfind(DEF::getLLStr(MenuPanelView::TEXT_SOUND), 0), 0u);
  frames(1);
  MissionCell* any = nullptr;
  eng::Node* root = panels->mission->itemRoot.get();
  // Takes the first visible cell, whichever chapter it is, and the expected text is then built
  // from that cell's own chapter.
  for (size_t i = 0; i < root->childCount() && !any; ++i)
    if (root->child(i)->activeSelf()) any = root->child(i)->getComponent<MissionCell>();
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(text(any->txtDesc), DEF::getLLStr(MissionCell::TEXT_CHAPTER + any->curentChaperId));
  EXPECT_EQ(text(any->txtBtnReward), DEF::getLLStr(1510)) << "fixed captions follow";
  EXPECT_EQ(text(m->lanText), DEF::localSuportDic.at(2));
  StoreManager::actorInfo.lan = 1;
}

// --- skill bar -----------------------------------------------------------------------------------

class SkillBarTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    spawnHero();
    // The cast is replaced by a recorder, so a press that gets through only leaves its id in casts
    // and no real skill runs. The hook holds this fixture object, which is why it is set anew for
    // each test.
    SkillPanelView::castSkill = [this](int id) { casts.push_back(id); };
    bar = panels->skills.get();
    ASSERT_NE(bar, nullptr);
  }
  bool visibleButton(int id) { return bar->btnSkills[size_t(id)].get()->node()->activeSelf(); }
  SkillPanelView* bar = nullptr;
  std::vector<int> casts;
};

// Skill 1 is there from the start, and stage 2 brings skill 2 together with skill 0. By stage 5
// all six are shown.
TEST_F(SkillBarTest, StageDecidesWhichButtonsExist) {
  struct Case {
    int stage;
    std::array<bool, 6> shown;
  } cases[] = {{1, {false, true, false, false, false, false}},
               {2, {true, true, true, false, false, false}},
               {5, {true, true, true, true, true, true}}};
  for (const auto& c : cases) {
    StoreManager::actorInfo.hero.id = c.stage;
    bar->reset();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(visibleButton(i), c.shown[size_t(i)]) << "stage " << c.stage << " skill " << i;
  }
}

TEST_F(SkillBarTest, CastPaysStaminaAndIsRefusedWithoutIt) {
  auto& a = StoreManager::actorInfo;
  a.hero.id = 5;
  bar->reset();
  const int cost = bar->skillList.at(3).cost;
  ASSERT_GT(cost, 0);
  // Exactly the cost, so the limit itself must count as enough and the cast must leave 0.
  a.m_str = cost;
  // castAble is refreshed by the HUD's update, not by the change of stamina, so each change here
  // is followed by a call to it.
  hud->minorUpdate();
  ASSERT_TRUE(bar->skillList.at(3).castAble);
  bar->clickSkill3();
  EXPECT_EQ(casts, std::vector<int>{3});
  EXPECT_DOUBLE_EQ(a.m_str, 0);
  // Just below the cost: grey after the next 0.3 s refresh, and a press is an error.
  a.m_str = cost - 0.5;
  hud->minorUpdate();
  EXPECT_FALSE(bar->skillList.at(3).castAble);
  EXPECT_EQ(bar->skillList.at(3).btn.get()->color, DEF::COLOR_DEEP_GREY);
  quiet();
  bar->clickSkill3();
  EXPECT_EQ(casts.size(), 1u);
  // A refused press must not take part of the cost.
  EXPECT_DOUBLE_EQ(a.m_str, cost - 0.5);
  EXPECT_TRUE(playing(SoundIds::SOUND_ERROR));
}

TEST_F(SkillBarTest, RollWaitsForItsCooldownAndTheLock) {
  auto& a = StoreManager::actorInfo;
  a.hero.id = 2;
  a.m_str = 100;
  bar->reset();
  hud->minorUpdate();
  ASSERT_TRUE(bar->skillList.at(0).castAble);
  bar->clickSkill0();
  EXPECT_EQ(casts, std::vector<int>{0});
  EXPECT_DOUBLE_EQ(a.m_str, 100) << "the roll costs nothing";
  // Pressed again at once: the cool-down refuses it even with nothing locking the bar.
  quiet();
  // There is stamina to spare and the bar is not locked, which leaves the cool-down as the one
  // reason to refuse.
  bar->clickSkill0();
  EXPECT_EQ(casts.size(), 1u);
  EXPECT_TRUE(playing(SoundIds::SOUND_ERROR));
  // A locked bar does nothing at all.
  bar->lockSkillPanel(true);
  quiet();
  bar->clickSkill1();
  EXPECT_EQ(casts.size(), 1u);
  // Silence is what tells a lock from a refusal: a press that is refused for stamina or cool-down
  // plays the error clip, a locked bar ignores it.
  EXPECT_FALSE(playing(SoundIds::SOUND_ERROR));
  bar->lockSkillPanel(false);
  hud->minorUpdate();
  // Unlocking must not reset the cool-down, while skill 1, which was not cast, is ready at once.
  EXPECT_FALSE(bar->skillList.at(0).castAble) << "still within 3 s of the cast";
  EXPECT_TRUE(bar->skillList.at(1).castAble);
  // 200 steps of 1/55 s make about 3.64 s.
  frames(200);  // a little over 3 s of game time
  hud->minorUpdate();
  EXPECT_TRUE(bar->skillList.at(0).castAble);
  bar->clickSkill0();
  // The extra parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(casts, (std::vector<int>{0, 0}));
}

TEST_F(SkillBarTest, ADeadHeroCastsNothing) {
  StoreManager::actorInfo.hero.id = 5;
  StoreManager::actorInfo.m_str = 100;
  bar->reset();
  hud->minorUpdate();
  // Set after the last refresh, so the button still counts as ready and the press has to be
  // stopped by the hero's state.
  hero->isDead = true;
  quiet();
  bar->clickSkill1();
  EXPECT_TRUE(casts.empty());
  EXPECT_FALSE(playing(SoundIds::SOUND_ERROR));
}

TEST_F(PanelTest, PanelsHideTheHudWhileOpen) {
  // Hiding is checked on the canvas component, not on whether the HUD's node is active.
  auto* c = hud->hudRoot.get()->getComponent<eng::Canvas>();
  ASSERT_TRUE(c->enabled());
  hud->clickTalent0();
  hud->showEvolutePanel(0);
  // Two panels are open now, so the first one closed must not bring the HUD back; it returns with
  // the last.
  EXPECT_FALSE(c->enabled());
  panels->evolute->hide();
  EXPECT_FALSE(c->enabled()) << "the talent panel is still open";
  panels->talent->hide();
  EXPECT_TRUE(c->enabled());
}

TEST_F(SkillBarTest, LevelStartReadsCostsAndStageLoadedAfterTheBarWasBuilt) {
  // At boot the bar is built before the tables and the profile are read.
  for (auto& [id, s] : bar->skillList) s.cost = 0;
  // Stage 3 sits between the stages tried in the first skill test: skill 3 is in, skill 4 is not
  // yet.
  StoreManager::actorInfo.hero.id = 3;
  hud->sceneChange("base", 0);
  // Starts at 1 because skill i takes its cost from hero row i, and the roll at 0 is free.
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(bar->skillList.at(i).cost, DataTableManager::heroTable.at(i).skillCost) << "skill " << i;
  EXPECT_TRUE(visibleButton(3));
  EXPECT_FALSE(visibleButton(4));
  EXPECT_EQ(text(bar->costLabels[2]), std::to_string(DataTableManager::heroTable.at(2).skillCost));
}
