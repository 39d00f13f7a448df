// The desktop's keys for the screens, on the assembled game (headless boot of
// a returning player into the hall, then a city): Escape closes the topmost
// popup or panel or else opens the menu, M opens and closes the city map in
// the hall only. Keys go in through the engine's input queue, as the window
// puts them there.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "platform/Input.h"
#include "tables/DataTableManager.h"
#include "ui/CityPanelView.h"
#include "ui/MenuPanelView.h"
#include "ui/PanelKit.h"
#include "ui/PopupManager.h"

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
  static bool menuOpen() { return MenuPanelView::inst && shown(MenuPanelView::inst->panelRoot); }
  static bool mapOpen() { return CityPanelView::inst && shown(CityPanelView::inst->panelRoot); }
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
  const ModelCity& city = *DataTableManager::cityTable.begin();
  SceneManager::curCity = &city;
  Root::inst->nextScene = city.scene;
  Root::inst->showLoadingFinished();
  ASSERT_TRUE(runUntilScene(city.scene, 2));
  ASSERT_TRUE(runUntil([] { return Root::actor.get() != nullptr; }, 5));
  frames(30);
  press(eng::Key::M);
  EXPECT_FALSE(mapOpen());
  press(eng::Key::Escape);
  EXPECT_TRUE(menuOpen());
}
