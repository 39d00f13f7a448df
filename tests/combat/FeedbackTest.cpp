// Damage numbers and the animation driver's tints.
#include "CombatFixture.h"
#include "core/DEF.h"
#include "platform/Render.h"
#include "support/ShippedTexts.h"

namespace {

// Tests of the pooled number labels. The fixture adds a main camera at z -10, because labels are
// placed relative to it, and loads the shipped texts, because the wording is compared letter by
// letter.
class DamageNumber : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    loadShippedTexts();  // the wording of each kind
    eng::Node* c = world->createNode("Camera");
    c->tag = "MainCamera";
    c->setPosition({0, 5, -10});
    Root::mainCamera = c->addComponent<eng::Camera>();
  }
  // Asks the pool for a label and returns the showing one of that kind, or null. A label of the
  // same kind left showing could be returned instead of the new one, so tests hide theirs before
  // asking again.
  LoseBlood* number(int kind, int value, bool gray = false) {
    pm->setLoseBlootEft(kind, value, {0, 1, 0}, gray);
    for (auto& r : pm->loseBloodEfts)
      if (r && r->onShow && r->eft == kind) return r.get();
    return nullptr;
  }
};

// Value 42 appears in each wording except the fixed ones of kinds 2 and 6. The degree sign is
// written as two joined literals because C is a hex digit: in one literal the escape would run on
// and take the C with it.
TEST_F(DamageNumber, KindsSetWordingColourSizeAndTiming) {
  struct Case {
    int kind;
    const char* text;
    eng::Color color;
    int size;
    int sizeSpd, hold;
    float rise;
  } cases[] = {
      {0, "42", {1, 0, 0, 1}, 20, 1, 20, 1.5f},
      {1, "Crit 42", {1, 0, 0, 1}, 25, 2, 25, 0.5f},
      {2, "Miss", {1, 0, 0, 1}, 20, 1, 20, 1.5f},
      {4, "Head Crit 42", {1, 0, 0, 1}, 30, 2, 25, 0.5f},
      {6, "Speed Rdeuced", {1, 0.92f, 0.016f, 1}, 30, 2, 25, 0.5f},
      {97, "TEMP-42\xC2\xB0" "C", DEF::COLOR_ORANGE, 20, 1, 20, 1.5f},
      {98, "42", DEF::COLOR_PURPLE, 20, 1, 20, 1.5f},
      {99, "42", {0, 1, 0, 1}, 20, 1, 20, 1.5f},
  };
  for (const Case& c : cases) {
    LoseBlood* lb = number(c.kind, 42);
    ASSERT_NE(lb, nullptr) << c.kind;
    EXPECT_EQ(lb->text, c.text) << c.kind;
    EXPECT_EQ(lb->color, c.color) << c.kind;
    EXPECT_EQ(lb->fontSize, c.size) << c.kind;
    EXPECT_EQ(lb->sizeSpd, c.sizeSpd) << c.kind;
    EXPECT_EQ(lb->ll, c.hold) << c.kind;
    EXPECT_FLOAT_EQ(lb->upSpd, c.rise) << c.kind;
    lb->hide();
  }
}

// A hidden label goes back to the pool and the next request reuses it, so lb still points at the
// label that kind 55 gets. No kind matches, so nothing rewrites the text and it stays "Crit 7"
// although the value is now 9. Gray replaces the colour alone; wording and size 25 remain those of
// a critical.
TEST_F(DamageNumber, AnUnknownKindKeepsThePreviousLookAndGrayKeepsTheWording) {
  LoseBlood* lb = number(1, 7);
  lb->hide();
  pm->setLoseBlootEft(55, 9, {0, 1, 0});
  EXPECT_EQ(lb->text, "Crit 7");
  lb->hide();
  LoseBlood* gray = number(1, 7, true);
  EXPECT_EQ(gray->text, "Crit 7");
  EXPECT_EQ(gray->fontSize, 25);
  EXPECT_EQ(gray->color, eng::Color(0.5f, 0.5f, 0.5f, 1));
}

// Kind 0 lasts 13 + 10 + 20 + 1 = 44 frames and kind 1 lasts 49, as its hold is 25. The font grows
// by sizeSpd in each of the 13 growing frames, so the peaks are 20 + 13 = 33 and 25 + 26 = 51.
TEST_F(DamageNumber, GrowsShrinksHoldsAndFreesItsSlot) {
  struct Case {
    int kind;
    int frames;  // 13 growing + 10 shrinking + hold + 1
  } cases[] = {{0, 13 + 10 + 21}, {1, 13 + 10 + 26}};
  for (const Case& c : cases) {
    LoseBlood* lb = number(c.kind, 5);
    int shown = 0;
    int peak = lb->fontSize;
    while (lb->onShow && shown < 200) {
      frames(1);
      ++shown;
      peak = std::max(peak, lb->fontSize);
    }
    EXPECT_EQ(shown, c.frames) << c.kind;
    EXPECT_EQ(peak, (c.kind == 1 ? 25 : 20) + 13 * lb->sizeSpd) << c.kind;
    // The node is switched off as well as the flag, which leaves the slot ready for another
    // number.
    EXPECT_FALSE(lb->node()->activeSelf());
  }
}

// The point at z -20 lies behind the camera at z -10. The label is taken from the pool directly
// and has to be gone after one frame, long before its normal 44.
TEST_F(DamageNumber, BehindTheCameraItVanishesAtOnce) {
  pm->setLoseBlootEft(0, 3, {0, 1, -20});
  LoseBlood* lb = pm->loseBloodEfts[0].get();
  frames(1);
  EXPECT_FALSE(lb->onShow);
}

// With two slots taken, the third request is dropped: the pool does not grow past its size, nor
// does it take over a label that is still showing.
TEST_F(DamageNumber, AFullPoolShowsNoMoreNumbers) {
  pm->loseBloodPoolSize = 2;
  for (int i = 0; i < 3; ++i) pm->setLoseBlootEft(0, i, {0, 1, 0});
  int showing = 0;
  for (auto& r : pm->loseBloodEfts) showing += r->onShow ? 1 : 0;
  EXPECT_EQ(showing, 2);
  EXPECT_EQ(pm->loseBloodEfts.size(), 2u);
}

// The text is checked against the health actually lost, cut to a whole number, so a label showing
// the damage before armour or other changes would fail.
TEST_F(DamageNumber, EveryHitShowsItsNumber) {
  driver->lockPass = false;
  hero->node()->setPosition({0, 0, -30});
  Enemy* e = addEnemy(5, {0, 0, 0});
  sm->shotTarget(e, 1);
  ASSERT_FALSE(pm->loseBloodEfts.empty());
  EXPECT_EQ(pm->loseBloodEfts[0]->eft, 0);
  EXPECT_EQ(pm->loseBloodEfts[0]->text, std::to_string(int(e->maxHp - e->hp)));
}

// --- tints ------------------------------------------------------------------------------------

class EnemyTint : public CombatTest {};

// A status colour is blended with the part's own colour (MyAnimator::kStatusBlend),
// never painted over it: a frozen boss keeps its look under a blue cast.
eng::Color tinted(eng::Color own, eng::Color status) {
  // Moves each channel from the part's own value towards the status value by the share k: 0 would
  // keep the part's colour and 1 would paint it over. Alpha is not blended but comes from the
  // status.
  const float k = MyAnimator::kStatusBlend;
  return {own.r + (status.r - own.r) * k, own.g + (status.g - own.g) * k, own.b + (status.b - own.b) * k, status.a};
}

// Cold outranks poison when both are active, and a boss shows no colour for its poison type. The
// material starts with alpha 0.5 while each expected colour has 1, so the opaque alpha must come
// from the driver, even for the plain enemy.
TEST_F(EnemyTint, StatusAndKindColours) {
  const eng::Color own{0.2f, 0.3f, 0.4f, 1};
  struct Case {
    const char* what;
    bool elite, boss;
    int poison;
    bool poisoned, cold;
    eng::Color expect;
  } cases[] = {
      {"plain", false, false, 0, false, false, own},
      {"ordinary ice", false, false, 1, false, false, tinted(own, DEF::COLOR_ELITE_BLUE)},
      {"ordinary poison", false, false, 2, false, false, tinted(own, DEF::COLOR_ELITE_GREEN)},
      {"elite ice", true, false, 1, false, false, tinted(own, {0, 0, 1, 1})},
      {"boss poison type", false, true, 2, false, false, own},
      {"poisoned", false, false, 0, true, false, tinted(own, {0, 1, 0, 1})},
      {"frozen and poisoned", false, false, 0, true, true, tinted(own, {0, 0, 1, 1})},
  };
  for (const Case& c : cases) {
    eng::Node* n = world->createNode("Tinted");
    eng::Node* body = n->createChild("Body");
    body->addComponent<eng::MeshRenderer>()->material.color = {0.2f, 0.3f, 0.4f, 0.5f};
    // The parts have to be set before init(), because the colour of the enemy's kind is already
    // expected on them when it returns.
    n->addComponent<MyAnimator>()->render = body;
    auto* e = n->addComponent<Enemy>();
    e->init(5, c.elite, c.boss, c.poison, 0);
    map->enemyMap[n->id()] = e;
    if (c.poisoned) e->setGreenPosion(hero);
    if (c.cold) e->setCold();
    const eng::Color got = body->getComponent<eng::MeshRenderer>()->material.color;
    EXPECT_NEAR(got.r, c.expect.r, 1e-5f) << c.what;
    EXPECT_NEAR(got.g, c.expect.g, 1e-5f) << c.what;
    EXPECT_NEAR(got.b, c.expect.b, 1e-5f) << c.what;
    EXPECT_EQ(got.a, c.expect.a) << c.what;
  }
}

TEST_F(EnemyTint, EachPartKeepsItsOwnColourAndGetsItBack) {
  eng::Node* n = world->createNode("TwoTone");
  eng::Node* body = n->createChild("Body");
  eng::Node* legs = n->createChild("Legs");
  body->addComponent<eng::MeshRenderer>()->material.color = {0.8f, 0.1f, 0.1f, 1};
  legs->addComponent<eng::MeshRenderer>()->material.color = {0.1f, 0.1f, 0.1f, 1};
  auto* an = n->addComponent<MyAnimator>();
  an->render = body;
  an->render1 = legs;
  auto* e = n->addComponent<Enemy>();
  e->init(5, false, false, 0, 0);
  map->enemyMap[n->id()] = e;
  e->setCold();
  const eng::Color b = body->getComponent<eng::MeshRenderer>()->material.color;
  const eng::Color l = legs->getComponent<eng::MeshRenderer>()->material.color;
  EXPECT_GT(b.b, 0.5f) << "frozen reads blue";
  EXPECT_GT(b.r, l.r + 0.2f) << "the red body stays apart from the dark legs";
  EXPECT_LT(l.b, b.b + 1e-5f);
  // Both parts were tinted from different colours, so one remembered colour for the whole enemy
  // would not be enough to restore them.
  an->resetColor();
  EXPECT_EQ(body->getComponent<eng::MeshRenderer>()->material.color, eng::Color(0.8f, 0.1f, 0.1f, 1));
  EXPECT_EQ(legs->getComponent<eng::MeshRenderer>()->material.color, eng::Color(0.1f, 0.1f, 0.1f, 1))
      << "each part gets its own colour back, not the first part's";
}

// The hero is 1 unit away for 2 s, which would normally be noticed. Without the driver component
// the enemy must stay idle and take no target, and its updates must get by without one.
TEST_F(EnemyTint, AnEnemyWithoutAnimationDriverDoesNothing) {
  eng::Node* n = world->createNode("Bare");
  auto* e = n->addComponent<Enemy>();
  e->init(5, false, false, 0, 0);
  map->enemyMap[n->id()] = e;
  hero->node()->setPosition({1, 0, 0});
  run(2);
  EXPECT_EQ(e->tstate, Enemy::STATE_IDLE);
  EXPECT_FALSE(e->hadEnemy);
}

}  // namespace
