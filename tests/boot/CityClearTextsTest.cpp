// What a player reads and sees around a clear and a death, on the assembled
// game (headless boot of a returning player, city 1 entered as the loading
// screen does): the exit question before and after the clear, the hero's
// words after the first clear, and no damage numbers over the death screen.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "actors/GameActor.h"
#include "combat/Enemy.h"
#include "combat/LoseBlood.h"
#include "combat/SceneMap.h"
#include "core/DEF.h"
#include "core/TextIds.h"
#include "platform/UIWidgets.h"
#include "story/StoryUIManager.h"
#include "tables/DataTableManager.h"
#include "ui/PopupManager.h"

namespace {

class CityClear : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    eng::AppOptions o = options(21);
    o.startCity = 1;
    ASSERT_NO_FATAL_FAILURE(start(o));
    ASSERT_TRUE(runUntilScene("base", 30));
    const ModelCity& city = *DataTableManager::cityTable.begin();
    SceneManager::curCity = &city;
    Root::inst->nextScene = city.scene;
    Root::inst->showLoadingFinished();
    ASSERT_TRUE(runUntilScene(city.scene, 2));
    ASSERT_TRUE(runUntil([] { return Root::actor.get() && SceneMap::inst && SceneMap::inst->initEnemy; }, 10));
    frames(10);
  }
  /// Taps a HUD or popup button by name, as a finger would.
  static void tap(eng::Node* root, const char* name) {
    eng::Node* n = root ? root->findDeep(name) : nullptr;
    ASSERT_NE(n, nullptr) << name;
    auto* b = n->getComponent<eng::Button>();
    ASSERT_NE(b, nullptr) << name;
    b->press();
  }
  static std::string question() {
    eng::Node* box = PopupManager::inst->canvasRoot()->findDeep("confirmBox");
    if (!box || !box->activeInHierarchy()) return "";
    eng::Node* t = box->findDeep("text");
    auto* l = t ? t->getComponent<eng::Label>() : nullptr;
    return l ? l->text : "";
  }
  static int numbersShown() {
    int n = 0;
    for (auto& r : PopupManager::inst->loseBloodEfts)
      if (LoseBlood* lb = r.get(); lb && lb->onShow && lb->node() && lb->node()->activeInHierarchy()) ++n;
    return n;
  }
};

}  // namespace

TEST_F(CityClear, TheExitQuestionSaysWhatLeavingCosts) {
  eng::Node* hud = UIManager::inst->hudRoot.get();
  tap(hud, "btnExit");
  frames(1);
  EXPECT_EQ(question(), DEF::getLLStr(TextIds::CONFIRM_GOTO_HALL)) << "mid-fight the fight is lost";
  tap(PopupManager::inst->canvasRoot(), "no");
  frames(1);

  // Every enemy down: the city is cleared.
  for (auto& [id, r] : SceneMap::inst->enemyMap)
    if (Enemy* e = r.get()) e->underAttack(Root::actor.get(), 1e9f, false);
  ASSERT_TRUE(runUntil([] { return SceneMap::inst->passState >= 1; }, 5));
  tap(hud, "btnExit");
  frames(1);
  EXPECT_EQ(question(), DEF::getLLStr(TextIds::CONFIRM_GOTO_HALL_CLEARED)) << "after the clear nothing is lost";
  EXPECT_NE(DEF::getLLStr(TextIds::CONFIRM_GOTO_HALL_CLEARED), DEF::getLLStr(TextIds::CONFIRM_GOTO_HALL));
  tap(PopupManager::inst->canvasRoot(), "no");
  frames(1);

  // The reward taken, the hero speaks of the first city, not of "another" one.
  ASSERT_TRUE(runUntil([] { return UIManager::inst->stageClearPanel.get()->activeInHierarchy(); }, 10));
  tap(UIManager::inst->stageClearPanel.get(), "reward");
  ASSERT_TRUE(runUntil([] { return StoryUIManager::talkMode && StoryUIManager::inst && !StoryUIManager::inst->shownText.empty(); }, 10));
  frames(120);  // the line types itself out
  EXPECT_EQ(StoryUIManager::inst->shownText, DEF::getLLStr(TextIds::CLEAR_FIRST));
}

TEST_F(CityClear, NoDamageNumbersOverTheDeathScreen) {
  Enemy* target = nullptr;
  for (auto& [id, r] : SceneMap::inst->enemyMap)
    if ((target = r.get())) break;
  ASSERT_NE(target, nullptr);
  SceneManager::inst->shotTarget(target, 0.01f);
  frames(1);
  ASSERT_GT(numbersShown(), 0) << "a hit shows its number";
  UIManager::inst->onDead();
  frames(1);
  EXPECT_EQ(numbersShown(), 0) << "the numbers still rising go with the death screen";
  SceneManager::inst->shotTarget(target, 0.01f);
  frames(1);
  EXPECT_EQ(numbersShown(), 0) << "and no new ones come";
}
