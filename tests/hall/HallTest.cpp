// The hall's ambient scripts on small code-built scenes.
#include "support/EngineFixture.h"

#include <cmath>

#include "hall/HallScripts.h"

class HallTest : public EngineTest {};

TEST_F(HallTest, ARavenWithoutFlyTimeNeverTakesOff) {
  struct Case {
    float flyTime;
    bool flies;
  } cases[] = {{0, false}, {1.5f, true}};
  for (const auto& c : cases) {
    auto* n = world->createNode("raven");
    auto* r = n->addComponent<Raven>();
    r->flyTime = c.flyTime;
    run(3);
    EXPECT_EQ(!r->notFly, c.flies) << "flyTime " << c.flyTime;
  }
}

TEST_F(HallTest, AZombieWalksAtOnceAndGroansOnlyWhileWalking) {
  auto* n = world->createNode("zombie");
  n->setPosition({10, 0, 10});
  auto* z = n->addComponent<HallZombie>();
  frames(1);
  EXPECT_EQ(z->tstate, HallZombie::STATE_WALK) << "the first walk starts on the first frame";
  int idleFrames = 0, walkFrames = 0;
  int groansWhileIdle = 0;
  for (int i = 0; i < 55 * 120; ++i) {
    const int before = z->groans;
    const bool walking = z->tstate == HallZombie::STATE_WALK;
    frames(1);
    (walking ? walkFrames : idleFrames)++;
    if (!walking && z->groans != before) ++groansWhileIdle;
    const eng::Vec3 p = n->position();
    ASSERT_LE(std::fabs(p.x - 10), HallZombie::kRange + 0.5f);
    ASSERT_LE(std::fabs(p.z - 10), HallZombie::kRange + 0.5f);
  }
  EXPECT_GT(idleFrames, 0);
  EXPECT_GT(walkFrames, 0);
  EXPECT_EQ(groansWhileIdle, 0);
}

TEST_F(HallTest, BoatsBobWithinTheirRadius) {
  auto* n = world->createNode("boat");
  n->setPosition({0, 2, 0});
  auto* b = n->addComponent<FloatShip>();
  float lo = 10, hi = -10;
  for (int i = 0; i < 55 * 10; ++i) {
    frames(1);
    lo = std::min(lo, n->position().y);
    hi = std::max(hi, n->position().y);
  }
  EXPECT_NEAR(lo, 2 - b->radius, 0.005f);
  EXPECT_NEAR(hi, 2 + b->radius, 0.005f);
}

TEST_F(HallTest, TheTitleLogoBreathesBetweenOneAndOnePointZeroThree) {
  auto* cam = world->createNode("menu")->addComponent<MenuCamera>();
  auto* logo = world->createNode("logo");
  cam->logo = logo;
  float lo = 2, hi = 0;
  for (int i = 0; i < 1000; ++i) {
    frames(1);
    lo = std::min(lo, logo->localScale.x);
    hi = std::max(hi, logo->localScale.x);
  }
  EXPECT_GE(lo, 0.9999f);
  EXPECT_LE(hi, 1.0302f);
  EXPECT_GT(hi, 1.029f);
}
