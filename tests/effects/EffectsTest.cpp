// See-through walls, the grey death screen, the guide spotlight and the
// rotary barrels, on small code-built scenes.
#include "support/EngineFixture.h"

#include "actors/ScreenEffects.h"
#include "core/DEF.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "ui/MaskManager.h"

class EffectsTest : public EngineTest {};

// Follows one wall through fading, holding at the lowest alpha and coming back once the view is
// clear.
TEST_F(EffectsTest, AWallBetweenCameraAndTargetFadesAndReturns) {
  auto* cam = world->createNode("camera");
  cam->localPosition = {0, 3, -10};
  auto* xray = cam->addComponent<XrayEffect>();
  auto* target = world->createNode("hero");
  xray->targetObject = target;
  // A see-through wall halfway, and an ordinary wall beside the line of sight.
  auto* wall = world->createNode("wall");
  wall->localPosition = {0, 3, -5};
  wall->setLayer(DEF::LAYER_SEE_THROUGH);
  // Centred at y 3 and 6 high, the box spans y 0 to 6 and x -2 to 2. The line from the camera to a
  // hero at the origin crosses z -5 at y 1.5, inside it.
  wall->addComponent<eng::BoxCollider>()->size = {4, 6, 0.5f};
  auto* look = wall->addComponent<eng::MeshRenderer>();
  look->material.color = {0.8f, 0.2f, 0.2f, 1};
  // A copy taken before any frame runs, to compare with the restored material.
  const eng::Material before = look->material;

  // Short enough to catch the fade on its way, between opaque and its final alpha.
  run(0.5);
  EXPECT_LT(look->material.color.a, 1);
  EXPECT_GT(look->material.color.a, 0.2f);
  run(3);
  EXPECT_NEAR(look->material.color.a, 0.2f, 1e-4) << "the fade stops at its see-through alpha";
  EXPECT_FLOAT_EQ(look->material.color.r, 0.8f) << "only alpha changes";

  // The line now crosses the wall's depth at x 15, well past its edge at x 2.
  target->localPosition = {30, 0, 0};  // the wall is out of the way
  eng::Physics::syncTransforms();
  // Two frames suffice because the old material returns at once, without a fade back.
  frames(2);
  EXPECT_EQ(look->material.color.a, before.color.a);
  EXPECT_EQ(look->material.transparent, before.transparent);
  EXPECT_TRUE(xray->transparentDic.empty());
}

TEST_F(EffectsTest, DeathScreenIsGreyOnlyWhileEnabled) {
  auto* cam = world->createNode("camera");
  auto* bw = cam->addComponent<Black_white>();
  frames(1);
  EXPECT_FLOAT_EQ(eng::RenderSettings::current.greyScale, 1);
  // No frame runs between this and the check, so disabling itself must clear the global setting.
  bw->setEnabled(false);
  EXPECT_FLOAT_EQ(eng::RenderSettings::current.greyScale, 0);
}

// Sets up a two-element guide whose targets sit in opposite corners of the HUD, so each calls for
// a different hand.
class GuideTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The manager's statics outlive a test's world, so they are cleared both before and after each
    // test.
    MaskManager::resetStatics();
    auto* hud = world->createNode("hud");
    hud->addComponent<eng::Canvas>();
    hud->addComponent<eng::RectTransform>()->stretch();
    auto element = [&](const char* name, eng::Vec2 anchor) {
      auto* n = hud->createChild(name);
      auto* r = n->addComponent<eng::RectTransform>();
      // With both anchors at one point the element does not stretch with its parent, and size is
      // its full width and height.
      r->anchorMin = r->anchorMax = anchor;
      r->size = {100, 60};
      return n;
    };
    a = element("topRight", {0.9f, 0.9f});
    b = element("bottomLeft", {0.1f, 0.1f});
    mm = world->createNode("guide")->addComponent<MaskManager>();
    mm->guide0 = {a, b};
    frames(1);
  }
  void TearDown() override {
    MaskManager::resetStatics();
    EngineTest::TearDown();
  }
  eng::Node *a = nullptr, *b = nullptr;
  MaskManager* mm = nullptr;
};

TEST_F(GuideTest, TheSpotlightWalksTheListAndPointsFromTheCentre) {
  mm->startGuide();
  frames(2);
  EXPECT_EQ(mm->item.get(), a);
  EXPECT_EQ(mm->shownHand(), mm->handRT.get()) << "an element up and right gets the upper-right hand";
  // The panels frame the element: the top panel ends where the element starts.
  auto* top = mm->top->getComponent<eng::RectTransform>();
  auto* frame = mm->imgFrame->getComponent<eng::RectTransform>();
  // Positions are centres here, so half the height gives an edge: a frame 60 high centred at y 200
  // needs the top panel's lower edge at 230.
  EXPECT_NEAR(top->anchoredPosition.y - top->size.y / 2, frame->anchoredPosition.y + frame->size.y / 2, 0.01f);
  EXPECT_FLOAT_EQ(frame->size.x, 100);

  mm->nextGuide();
  frames(2);
  EXPECT_EQ(mm->item.get(), b);
  EXPECT_EQ(mm->shownHand(), mm->handLB.get());
  // The list holds two elements, so this second step runs off its end and closes the guide.
  mm->nextGuide();
  EXPECT_FALSE(MaskManager::onHint) << "past the last element the guide ends";
  EXPECT_FALSE(mm->mask->activeSelf());
  mm->nextGuide();  // ignored once ended
  EXPECT_FALSE(MaskManager::onHint);
}
