// Popups in a headless world: tip timing, flying rewards and their credit,
// the yes/no box and the pause it holds, the slide-in queue, the progress bar,
// the rank-up banner and quitting with a pending save.
#include "support/EngineFixture.h"
#include "support/ShippedTexts.h"
#include "support/TempDir.h"

#include "platform/App.h"
#include "platform/Prefs.h"
#include "platform/UI.h"
#include "profile/StoreManager.h"
#include "ui/PopupManager.h"

class PopupTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    StoreManager::reset();
    loadShippedTexts();
    eng::clearQuitRequest();
    pm = world->createNode("popups")->addComponent<PopupManager>();
    frames(1);
  }
  void TearDown() override {
    eng::clearQuitRequest();
    StoreManager::reset();
    DataTableManager::reset();
    EngineTest::TearDown();
  }
  /// Frames as Root runs them: the world, then the popup update.
  void play(double seconds) {
    const double end = eng::Time::time + seconds;
    while (eng::Time::time + 1e-9 < end) {
      world->step(1.0f / 55);
      pm->update();
    }
  }
  PopupManager* pm = nullptr;
};

TEST_F(PopupTest, ASecondTipReplacesTheFirstAndGetsFullFourSeconds) {
  pm->showTips("first");
  play(3);
  pm->showTips("second");
  play(3.5);
  EXPECT_TRUE(pm->tips.shown);
  EXPECT_EQ(pm->tips.msgTxt, "second");
  EXPECT_TRUE(pm->tips.widget.get()->activeSelf());
  play(0.6);
  EXPECT_FALSE(pm->tips.shown);
  EXPECT_FALSE(pm->tips.widget.get()->activeSelf()) << "the widget hides with the tip";
  EXPECT_FALSE(pm->tipsTop.shown) << "the upper tip is a separate line";
}

TEST_F(PopupTest, AddMoneyCreditsByModeAndLabelsTheReward) {
  struct Case {
    int count, mode, addition;
    int coin, diamond, stn;  // expected gains
    const char* label;       // text of the flying label (tags removed)
  } cases[] = {
      {100, 0, 30, 130, 0, 0, "100+30"}, {100, 0, 0, 100, 0, 0, "+100"}, {5, 1, 0, 0, 5, 0, "+5"},
      {2, 3, 0, 0, 0, 2, "+2"},          {9, 4, 0, 0, 0, 0, "+9"},
  };
  for (const auto& c : cases) {
    StoreManager::reset();
    const ActorInfo before = StoreManager::actorInfo;
    pm->addMoney({}, c.count, c.mode, c.addition, 0);
    EXPECT_EQ(StoreManager::actorInfo.coin - before.coin, c.coin) << "mode " << c.mode;
    EXPECT_EQ(StoreManager::actorInfo.diamond - before.diamond, c.diamond) << "mode " << c.mode;
    EXPECT_EQ(StoreManager::actorInfo.stn - before.stn, c.stn) << "mode " << c.mode;
    const auto& busy = *std::find_if(pm->goldFlyList.begin(), pm->goldFlyList.end(), [](auto& g) { return !g.enabled; });
    EXPECT_NE(busy.text.find(c.label), std::string::npos) << busy.text;
    play(PopupManager::kGoldFlySeconds + 0.1);
    EXPECT_TRUE(std::all_of(pm->goldFlyList.begin(), pm->goldFlyList.end(), [](auto& g) { return g.enabled; }))
        << "labels free themselves after two seconds";
  }
}

TEST_F(PopupTest, AFullLabelPoolStillCredits) {
  for (int i = 0; i < PopupManager::kGoldPool + 5; ++i) pm->addMoney({}, 10, 0, 0, 0);
  EXPECT_EQ(StoreManager::actorInfo.coin, ActorInfo{}.coin + 10 * (PopupManager::kGoldPool + 5));
}

TEST_F(PopupTest, QuestionsRestoreTheTimeScaleOnAnyDismissal) {
  // Replaced by another question.
  pm->showConfirmGotoHall();
  pm->pauseForQuestion();
  EXPECT_EQ(eng::Time::timeScale, 0);
  pm->showConfirmSell(10);
  EXPECT_EQ(eng::Time::timeScale, 1) << "a replaced question lets time run";
  EXPECT_EQ(pm->confirmMode, PopupManager::CONFIRM_MODE_SELL_GUN);

  // Answered no.
  pm->showConfirmGotoHall();
  pm->pauseForQuestion();
  pm->clickCancel();
  EXPECT_EQ(eng::Time::timeScale, 1);
  EXPECT_FALSE(pm->confirmShown);
}

TEST_F(PopupTest, TheDiamondQuestionNeverRunsAnEarlierAction) {
  pm->showConfirmQuitGame();
  pm->showCostDimond(30, 0, 0);
  EXPECT_EQ(pm->confirmMode, PopupManager::CONFIRM_MODE_COST_DIAMOND);
  EXPECT_EQ(pm->confirmText, "Do you really want to spend 30  diamonds?");
  pm->confirmBuy();
  EXPECT_FALSE(eng::quitRequested()) << "yes to the diamond question must not quit";
}

TEST_F(PopupTest, QuittingWithAPendingSaveWritesTheProfileFirst) {
  TempDir dir;
  eng::Prefs store;
  ASSERT_EQ(store.open(dir.file("prefs.db")), eng::PrefsStatus::Ok);
  StoreManager::useStore(&store);
  StoreManager::load();
  StoreManager::actorInfo.coin = 4321;
  StoreManager::save();
  pm->showConfirmQuitGame();
  pm->confirmBuy();
  EXPECT_TRUE(eng::quitRequested());
  EXPECT_FALSE(StoreManager::saveFlag);
  StoreManager::reset();
  StoreManager::useStore(&store);
  StoreManager::load();
  EXPECT_EQ(StoreManager::actorInfo.coin, 4321);
  StoreManager::reset();
}

TEST_F(PopupTest, SlideInsShowOneAtATimeInArrivalOrder) {
  pm->addPopCoin(50);
  pm->addPopDiamond(3);
  std::vector<int> shownModes;
  for (int frame = 0; frame < 600 && (pm->hasCurPopItem || !pm->popItemList.empty() || shownModes.empty()); ++frame) {
    const bool had = pm->hasCurPopItem;
    world->step(1.0f / 55);
    pm->update();
    if (!had && pm->hasCurPopItem) shownModes.push_back(pm->curPopItem.mode);
  }
  EXPECT_EQ(shownModes, (std::vector<int>{PopItem::MODE_COIN, PopItem::MODE_DIAMOND}));
  EXPECT_FALSE(pm->hasCurPopItem);
}

TEST_F(PopupTest, ProgressBarRunsItsLengthAndTellsItsOwnerOnce) {
  struct Owner : PrograssItem {
    int over = 0;
    void OnGrassOver() override { ++over; }
  } owner;
  pm->showPrograss(&owner, 2);
  play(1);
  EXPECT_NEAR(pm->prograssValue, 0.5f, 0.03f);
  EXPECT_EQ(owner.over, 0);
  play(1.2);
  EXPECT_EQ(owner.over, 1);
  play(1);
  EXPECT_EQ(owner.over, 1);
}

TEST_F(PopupTest, RankUpBannerHidesAfterThreeSeconds) {
  pm->showRankUp(1);
  play(2.9);
  EXPECT_EQ(pm->rankUpMode, 1);
  play(0.2);
  EXPECT_EQ(pm->rankUpMode, -1);
  pm->showRankUp(7);
  EXPECT_EQ(pm->rankUpMode, -1) << "an unknown banner is ignored";
}
