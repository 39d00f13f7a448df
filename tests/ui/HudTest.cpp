// The fight HUD in a headless world: quick-heal buttons and prices, the
// potion, the hit flash, the stage-clear reward, camera height steps and the
// pet revive, driven through the HUD's own operations as its buttons do.
#include "support/EngineFixture.h"

#include "actors/GameActor.h"
#include "combat/SceneManager.h"
#include "core/DEF.h"
#include "core/Root.h"
#include "platform/UI.h"
#include "profile/StoreHooks.h"
#include "profile/StoreManager.h"
#include "tables/ModelCity.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

class HudTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    StoreManager::reset();
    DEF::ON_FIGHT = false;
    auto* managers = world->createNode("managers");
    popups = managers->addComponent<PopupManager>();
    hud = managers->addComponent<UIManager>();
    hero = world->createNode("hero")->addComponent<GameActor>();
    hero->maxHp = 400;
    hero->m_max_engry = 200;
    Root::actor = hero;
    StoreHooks::heroMaxHp = [this]() -> std::optional<double> { return hero->maxHp; };
    city.coin = 30;
    frames(1);
  }
  void TearDown() override {
    Root::actor = nullptr;
    StoreHooks::reset();
    SceneManager::curCity = nullptr;
    DEF::ON_FIGHT = false;
    StoreManager::reset();
    EngineTest::TearDown();
  }
  bool visible(const eng::Ref<eng::Node>& n) { return n.get() && n.get()->activeSelf(); }
  UIManager* hud = nullptr;
  PopupManager* popups = nullptr;
  GameActor* hero = nullptr;
  ModelCity city;
};

TEST_F(HudTest, HeroHealButtonShowsBelowNinetyPercentOutsideFights) {
  auto& a = StoreManager::actorInfo;
  a.m_hp = 0.89 * 400;
  hud->chckCureBtn(false);
  ASSERT_TRUE(visible(hud->btnCure));
  // ceil(0.2 x int(400 x 0.25)) = 20
  EXPECT_EQ(hud->btnCureCost.get()->text, "20$");
  a.m_hp = 0.9 * 400;
  hud->chckCureBtn(false);
  EXPECT_FALSE(visible(hud->btnCure));
  a.m_hp = 100;
  hud->chckCureBtn(false);
  EXPECT_TRUE(visible(hud->btnCure));
  DEF::ON_FIGHT = true;
  hud->chckCureBtn(false);
  EXPECT_FALSE(visible(hud->btnCure)) << "hidden while enemies are engaged";
}

TEST_F(HudTest, QuickHealTakesItsPriceAndHeals) {
  auto& a = StoreManager::actorInfo;
  a.m_hp = 100;
  a.coin = 50;
  hud->clickBtnCure();
  EXPECT_EQ(a.coin, 30);
  EXPECT_DOUBLE_EQ(a.m_hp, 200);
  EXPECT_TRUE(StoreManager::saveFlag);

  a.coin = 5;  // refused: nothing changes
  hud->clickBtnCure();
  EXPECT_EQ(a.coin, 5);
  EXPECT_DOUBLE_EQ(a.m_hp, 200);
}

TEST_F(HudTest, PotionIsRefusedAtFullStamina) {
  auto& a = StoreManager::actorInfo;
  a.stn = 3;
  a.m_str = 100;
  hud->costStrimina();
  EXPECT_EQ(a.stn, 3);
  a.m_str = 20;
  hud->costStrimina();
  EXPECT_EQ(a.stn, 2);
  EXPECT_DOUBLE_EQ(a.m_str, 70);
}

TEST_F(HudTest, HitFlashRisesFallsAndIgnoresASecondHit) {
  hud->onHit();
  EXPECT_TRUE(hud->showMask);
  EXPECT_FLOAT_EQ(hud->alpha, 0.05f);
  for (int i = 0; i < 3; ++i) hud->fixedUpdate();
  const float mid = hud->alpha;
  hud->onHit();
  EXPECT_FLOAT_EQ(hud->alpha, mid) << "a running flash is not restarted";
  int steps = 0;
  while (hud->showMask && steps < 100) {
    hud->fixedUpdate();
    ++steps;
  }
  EXPECT_FALSE(hud->showMask);
  EXPECT_LT(steps, 20);
  EXPECT_FALSE(hud->aidaMask.get()->node()->activeSelf());
}

TEST_F(HudTest, StageClearPaysItsRewardExactlyOnce) {
  SceneManager::curCity = &city;
  struct Case {
    int mode;
    const char* label;
    int gain;
  } cases[] = {{0, "600$", 600}, {1, "300$", 300}};
  for (const auto& c : cases) {
    StoreManager::reset();
    const int coin0 = StoreManager::actorInfo.coin;
    hud->showStageClearPanel(c.mode);
    EXPECT_EQ(hud->stageClearMoney.get()->text, c.label);
    EXPECT_TRUE(visible(hud->stageClearPanel));
    hud->clickBtnStageClearRearwd();
    hud->clickBtnStageClearRearwd();  // a second tap on the closing panel
    EXPECT_EQ(StoreManager::actorInfo.coin - coin0, c.gain) << "mode " << c.mode;
    EXPECT_FALSE(visible(hud->stageClearPanel));
  }
}

TEST_F(HudTest, CameraHeightStaysWithinItsSteps) {
  auto& a = StoreManager::actorInfo;
  a.mapH = 2;
  hud->incMapH();
  EXPECT_EQ(a.mapH, 2);
  EXPECT_FALSE(StoreManager::saveFlag) << "no change, no save";
  a.mapH = 0;
  hud->decMapH();
  EXPECT_EQ(a.mapH, 0);
  EXPECT_FALSE(StoreManager::saveFlag);
  hud->incMapH();
  EXPECT_EQ(a.mapH, 1);
  EXPECT_TRUE(StoreManager::saveFlag);
}

TEST_F(HudTest, ADeadPetIsRevivedForAPotionWithoutItsObject) {
  auto& a = StoreManager::actorInfo;
  hud->maxPetHp = 200;
  hud->petDead = true;
  a.stn = 1;
  a.m_pet_hp = 0;
  hud->chckCurePetBtn(false);
  EXPECT_TRUE(visible(hud->btnRevivePet));
  EXPECT_FALSE(visible(hud->btnCurePet));
  hud->clickBtnCurePet();
  EXPECT_FALSE(hud->petDead);
  EXPECT_EQ(a.stn, 0);
  EXPECT_NEAR(a.m_pet_hp, 60, 1e-4);
}

TEST_F(HudTest, RefreshingThePetButtonsLeavesTheFightMarkAlone) {
  StoreManager::actorInfo.p = false;
  hud->clickPetFightBtn();  // p becomes true: mark hidden
  EXPECT_FALSE(visible(hud->petFightFlag));
  hud->clickPetFightBtn();  // back to false: mark shown
  EXPECT_TRUE(visible(hud->petFightFlag));
  hud->chckCurePetBtn(false);
  hud->minorUpdate();
  EXPECT_TRUE(visible(hud->petFightFlag)) << "only the toggle changes the mark";
}

TEST_F(HudTest, MoneyLogKeepsSixLinesNewestFirst) {
  for (int i = 1; i <= 8; ++i) hud->showMoneyChange(i % 2 == 0, i);
  EXPECT_NE(hud->tempTextGot[0].find("+8$"), std::string::npos);
  EXPECT_NE(hud->tempTextGot[1].find("-7$"), std::string::npos);
  EXPECT_NE(hud->tempTextGot[5].find("-3$"), std::string::npos);
}
