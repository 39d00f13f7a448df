// The desktop's keys for the screens, on the assembled game (headless boot of
// a returning player into the hall, then a city): Escape closes the topmost
// popup or panel or else opens the menu, M opens and closes the city map in
// the hall only. Keys go in through the engine's input queue, as the window
// puts them there.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "actors/GameActor.h"
#include "combat/SceneMap.h"
#include "platform/Input.h"
#include "platform/UI.h"
#include "story/NpcDialogPanel.h"
#include "tables/DataTableManager.h"
#include "ui/CityPanelView.h"
#include "ui/MenuPanelView.h"
#include "ui/PanelKit.h"
#include "ui/PopupManager.h"
#include "ui/SkillPanelView.h"

namespace {

class ScreenKeys : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    eng::AppOptions o = options(11);
    o.startCity = 2;
    ASSERT_NO_FATAL_FAILURE(start(o));
    ASSERT_TRUE(runUntilScene("base", 30));
    ASSERT_TRUE(runUntil([] { return Root::actor.get() != nullptr; }, 5));
    frames(30);
  }
  void press(eng::Key k) {
    for (auto t : {eng::InputEvent::Type::KeyDown, eng::InputEvent::Type::KeyUp}) {
      eng::InputEvent e;
      e.type = t;
      e.key = k;
      eng::Input::push(e);
      frames(2);
    }
  }
  static bool shown(const eng::Ref<eng::Node>& n) { return n.get() && n.get()->activeInHierarchy(); }
  static bool shown(const eng::Ref<eng::Image>& i) { return i.get() && i.get()->node()->activeInHierarchy(); }
  static bool menuOpen() { return MenuPanelView::inst && shown(MenuPanelView::inst->panelRoot); }
  static bool mapOpen() { return CityPanelView::inst && shown(CityPanelView::inst->panelRoot); }
  void enterFirstCity() {
    const ModelCity& city = *DataTableManager::cityTable.begin();
    SceneManager::curCity = &city;
    Root::inst->nextScene = city.scene;
    Root::inst->showLoadingFinished();
    ASSERT_TRUE(runUntilScene(city.scene, 2));
    ASSERT_TRUE(runUntil([] { return Root::actor.get() != nullptr; }, 5));
    frames(30);
  }
};

}  // namespace

TEST_F(ScreenKeys, EscapeOpensTheMenuAndClosesWhateverIsOnTop) {
  ASSERT_EQ(pk::openPanels(), 0);
  press(eng::Key::Escape);
  EXPECT_TRUE(menuOpen()) << "Escape with nothing open opens the menu";
  press(eng::Key::Escape);
  EXPECT_FALSE(menuOpen()) << "Escape closes the menu again";
  EXPECT_EQ(pk::openPanels(), 0);

  // A question box over an open panel goes first, then the panel.
  press(eng::Key::M);
  ASSERT_TRUE(mapOpen());
  ASSERT_NE(PopupManager::inst, nullptr);
  PopupManager::inst->showConfirmGotoHall();
  frames(2);
  eng::Node* box = PopupManager::inst->canvasRoot()->findDeep("confirmBox");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->activeInHierarchy());
  press(eng::Key::Escape);
  EXPECT_FALSE(box->activeInHierarchy()) << "Escape answers the question box with no";
  EXPECT_TRUE(mapOpen()) << "the panel under the box stays";
  press(eng::Key::Escape);
  EXPECT_FALSE(mapOpen());
  EXPECT_FALSE(menuOpen()) << "one Escape, one step back";

  // A character's service panel, on its own canvas, closes the same way.
  ASSERT_NE(NpcDialogPanel::inst, nullptr);
  NpcDialogPanel::inst->show(NpcDialogPanel::NPC_GUARD);
  frames(2);
  ASSERT_TRUE(NpcDialogPanel::inst->shown);
  press(eng::Key::Escape);
  EXPECT_FALSE(NpcDialogPanel::inst->shown);
  EXPECT_FALSE(menuOpen()) << "the panel closes; the menu does not open under it";
}

TEST_F(ScreenKeys, MTogglesTheCityMapInTheHallOnly) {
  press(eng::Key::M);
  EXPECT_TRUE(mapOpen());
  press(eng::Key::M);
  EXPECT_FALSE(mapOpen());
  press(eng::Key::Tab);  // not a key of the game
  EXPECT_FALSE(mapOpen());
  EXPECT_FALSE(menuOpen());

  // In a city the map is not a door: M does nothing, Escape still opens the menu.
  ASSERT_NO_FATAL_FAILURE(enterFirstCity());
  press(eng::Key::M);
  EXPECT_FALSE(mapOpen());
  press(eng::Key::Escape);
  EXPECT_TRUE(menuOpen());
}

// 1, 2 and 3 cast the skill bar's first three skills, each only once the hero's
// stage has put its button on the bar, and only while it is lit (stamina for its cost).
TEST_F(ScreenKeys, SkillKeysCastOnlyTheSkillsWhoseButtonsAreThere) {
  ASSERT_NO_FATAL_FAILURE(enterFirstCity());
  SkillPanelView* bar = SkillPanelView::inst;
  ASSERT_NE(bar, nullptr);
  StoreManager::actorInfo.hero.id = 1;  // a hero before the first evolution
  bar->reset();
  StoreManager::addStrmina(100);
  frames(30);  // the HUD relights the buttons every 0.3 s
  ASSERT_TRUE(shown(bar->btnSkills[1]));
  ASSERT_FALSE(shown(bar->btnSkills[2]));
  ASSERT_FALSE(shown(bar->btnSkills[3]));
  auto castAt = [bar](int id) { return bar->skillList.at(id).st; };
  const double never = castAt(1);
  press(eng::Key::Num2);
  press(eng::Key::Num3);
  EXPECT_EQ(castAt(2), never) << "skill 2 has no button before hero stage 2";
  EXPECT_EQ(castAt(3), never) << "skill 3 has no button before hero stage 3";
  const int cost = bar->skillList.at(1).cost;
  ASSERT_GT(cost, 0);
  press(eng::Key::Num1);
  EXPECT_GT(castAt(1), never) << "skill 1 casts from the start";
  EXPECT_LE(StoreManager::actorInfo.m_str, 100.0 - cost + 1) << "the cast costs its stamina";

  // The next stage brings skill 2's button, and its key with it.
  StoreManager::actorInfo.hero.id = 2;
  bar->reset();
  StoreManager::addStrmina(100);
  frames(30);
  ASSERT_TRUE(shown(bar->btnSkills[2]));
  press(eng::Key::L);  // the other key of skill 2
  EXPECT_GT(castAt(2), never);
  EXPECT_EQ(castAt(3), never);
}

// Return talks to the character the hero stands beside, through the talk
// button that shows then (a service character opens its panel); away from
// every character it does nothing.
TEST_F(ScreenKeys, ReturnTalksToTheCharacterBesideTheHero) {
  UIManager* ui = UIManager::inst;
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(SceneMap::inst, nullptr);
  ASSERT_FALSE(SceneMap::inst->npcList.empty());
  ASSERT_FALSE(shown(ui->talkBtn));
  press(eng::Key::Return);
  EXPECT_EQ(pk::openPanels(), 0);
  EXPECT_FALSE(StoryUIManager::talkMode);

  eng::Node* npc = SceneMap::inst->npcList.front().get();
  ASSERT_NE(npc, nullptr);
  Root::actor.get()->node()->setPosition(npc->position() + eng::Vec3{1.5f, 0, 0});
  ASSERT_TRUE(runUntil([ui] { return shown(ui->talkBtn); }, 2)) << "no talk button beside " << npc->name;
  press(eng::Key::Return);
  EXPECT_TRUE(pk::openPanels() > 0 || NpcDialogPanel::inst->shown || StoryUIManager::talkMode)
      << "Return opened nothing beside " << npc->name;
}
