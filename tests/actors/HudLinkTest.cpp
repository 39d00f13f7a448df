// The hero and the pet reach the shipped HUD: hit flash, death screens, the
// stick built into its joystick area.
#include "ActorFixture.h"
#include "core/Wiring.h"
#include "platform/UISystem.h"
#include "ui/GamePanels.h"
#include "ui/UIManager.h"

namespace {
class HudLink : public ActorTest {
 protected:
  UIManager* ui = nullptr;
  void SetUp() override {
    eng::UISystem::reset();
    ActorTest::SetUp();
    Wiring::install();  // the real HUD, popups and sound answer, as in the game
    ui = world->createNode("ui")->addComponent<UIManager>();
  }
  void TearDown() override {
    ActorTest::TearDown();
    GamePanels::resetStatics();  // the HUD's class-wide links (skill bar, panels)
    eng::UISystem::reset();
  }
};
}  // namespace

TEST_F(HudLink, HitsAndDeathsShowOnTheHud) {
  GameActor* a = makeHero();
  GamePet* p = makePet({1, 0, 1});
  frames(1);
  a->underAttack(nullptr, 1, false);
  EXPECT_TRUE(ui->flashUp) << "hit flash";
  a->underAttack(nullptr, 1e6f, false);
  EXPECT_TRUE(ui->deadShown) << "death screen";
  EXPECT_EQ(a->state, GameActor::STATE_DEAD);
  p->underAttack(nullptr, 1e6f, false);
  EXPECT_TRUE(ui->petDead);
  EXPECT_EQ(p->tstate, GamePet::STATE_ON_DIE);
  EXPECT_NE(UIJoyStick::inst, nullptr) << "the stick sits in the HUD's joystick area";
}
