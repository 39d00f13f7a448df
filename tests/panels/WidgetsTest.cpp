// The small widgets: the pulse of flashing images, the preview turntable and
// the press-and-hold item cell.
#include "PanelFixture.h"

#include "ui/SmallWidgets.h"

// Checks the pulse twice, first as a bare step function and then as a component driven by frames.
// The turntable and the cell run in the fixture's world, where the cell is filled, pressed and
// released while the popup state is read after each step.
TEST(FlashPulse, TurnsAtItsBoundsWithoutMovingThatFrame) {
  struct Case {
    float alpha;
    bool up;
    float next;
    bool upAfter;
  } cases[] = {
      {0.5f, true, 0.52f, true},   // rising
      {1.0f, true, 1.0f, false},   // reached 1: turns, unchanged
      {0.5f, false, 0.48f, false}, // falling
      {0.19f, false, 0.19f, true}, // below min: turns, unchanged
      {0.2f, false, 0.18f, false}, // at min it still falls once
  };
  for (const auto& c : cases) {
    bool up = c.up;
    // The step flips `up` in place, hence the local copy.
    EXPECT_FLOAT_EQ(flashStep(c.alpha, up, 0.2f, FlashImage::kStep), c.next) << c.alpha << " " << c.up;
    EXPECT_EQ(up, c.upAfter) << c.alpha << " " << c.up;
  }
}

TEST_F(PanelTest, FlashImagePulsesBetweenItsMinimumAndOne) {
  eng::Node* n = world->createNode("flash");
  auto* img = n->addComponent<eng::Image>();
  n->addComponent<FlashImage>();
  float lo = 1, hi = 0;
  for (int i = 0; i < 200; ++i) {
    frames(1);
    lo = std::min(lo, img->color.a);
    hi = std::max(hi, img->color.a);
  }
  // Falling from 0.2 still takes one step, to 0.18, before the turn, so the lowest alpha lies just
  // under the minimum.
  EXPECT_LT(lo, 0.2f);
  EXPECT_GT(lo, 0.15f);
  EXPECT_GE(hi, 1.0f);
}

TEST_F(PanelTest, TurntableSpinsAboutTheVerticalAxisAndLevelsTheRest) {
  eng::Node* n = world->createNode("turn");
  n->setLocalEulerAngles({20, 0, 10});
  n->addComponent<TurnItem>();
  frames(60);
  const eng::Vec3 e = n->localEulerAngles();
  // Angles may wrap, so 359.995 counts as 0.005 away from level.
  auto near0 = [](float a) { return std::min(std::fabs(a), std::fabs(std::fabs(a) - 360)); };
  EXPECT_LT(near0(e.x), 0.01f);
  EXPECT_LT(near0(e.z), 0.01f);
  // A little under one degree a frame.
  EXPECT_GT(e.y, 40.0f);
  EXPECT_LT(e.y, 60.0f);
}

TEST_F(PanelTest, SaleItemCellShowsItsBoxWhileHeld) {
  eng::Node* n = world->createNode("cell");
  auto* cell = n->addComponent<SaleItemView>();
  cell->setPet(3, "a pet");
  EXPECT_EQ(cell->path, "image/icon/rewardIcon/p3");
  EXPECT_EQ(cell->name, DataTableManager::petTable.at(3).name);
  cell->onPress();
  EXPECT_TRUE(popups->saleShown);
  EXPECT_EQ(popups->saleName, cell->name);
  cell->onRelease();
  EXPECT_FALSE(popups->saleShown);
  // Refilling the same cell must replace the pet's path and description.
  cell->setGun(5, "", "");
  EXPECT_EQ(cell->path, "image/icon/gun/5");
  EXPECT_EQ(cell->desc, DataTableManager::gunTable.at(5).name);
}
