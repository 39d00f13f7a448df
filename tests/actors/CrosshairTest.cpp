// The crosshair spreads to 60 while firing and closes back to 15 three seconds after.
#include "ActorFixture.h"
#include "actors/GunAim.h"

namespace {
class Crosshair : public ActorTest {};
}  // namespace

TEST_F(Crosshair, SpreadsToTheMaximumAndClosesThreeSecondsAfter) {
  eng::Node* n = world->createNode("aim");
  GunAim* g = n->addComponent<GunAim>();
  eng::Node* ticks[4] = {n->createChild("l"), n->createChild("r"), n->createChild("t"), n->createChild("b")};
  g->heart = n->createChild("heart");
  g->l = ticks[0], g->r = ticks[1], g->t = ticks[2], g->b = ticks[3];
  ticks[0]->localPosition = {-15, ticks[0]->localPosition.y, ticks[0]->localPosition.z};
  ticks[1]->localPosition = {15, ticks[1]->localPosition.y, ticks[1]->localPosition.z};
  ticks[2]->localPosition = {ticks[2]->localPosition.x, 15, ticks[2]->localPosition.z};
  ticks[3]->localPosition = {ticks[3]->localPosition.x, -15, ticks[3]->localPosition.z};
  // Distances of the four ticks from the centre: left, right, top, bottom.
  auto spread = [&] {
    return eng::Vec3{-ticks[0]->localPosition.x, ticks[1]->localPosition.x, ticks[2]->localPosition.y};
  };
  g->scaleOn();
  run(2.0);  // 100 physics ticks of +3
  EXPECT_NEAR(spread().x, 60, 3);
  EXPECT_GE(spread().x, 60);
  EXPECT_FLOAT_EQ(spread().y, spread().x) << "all four ticks alike";
  EXPECT_FLOAT_EQ(spread().z, spread().x);
  EXPECT_FLOAT_EQ(-ticks[3]->localPosition.y, spread().x);
  g->scaleOff();
  EXPECT_FLOAT_EQ(g->ang, 0);
  run(2.9);
  EXPECT_GE(spread().x, 60) << "no closing within 3 s";
  run(2.0);
  EXPECT_LE(spread().x, 15);
  EXPECT_GT(spread().x, 15 - 2.01f);
}
