// The pointer hit test: draw order, raycast targets, groups, masks, canvases and DEF.IsPointerOverUI.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "core/DEF.h"

using namespace eng;

TEST_F(UITest, HitTestTakesTheTopmostTargetThroughOverlaps) {
  // Canvas centre is (640, 360). Back covers 400x400; Mid and Top overlap on its right.
  Node* c = canvas();
  image(c, "Back", {0, 0}, {400, 400});
  Image* mid = image(c, "Mid", {120, 0}, {200, 200});
  Image* top = image(mid->node(), "Top", {50, 0}, {50, 50});  // child of Mid: drawn after it
  Image* label = image(c, "Caption", {-150, 150}, {100, 100});
  label->raycastTarget = false;  // decoration: touches go through
  Node* faded = box(c, "FadedGroup", {-150, -150}, {100, 100});
  faded->addComponent<CanvasGroup>()->blocksRaycasts = false;
  image(faded, "InFaded", {0, 0}, {100, 100});
  Node* ghost = box(c, "Invisible", {150, -150}, {100, 100});
  ghost->addComponent<CanvasGroup>()->alpha = 0;  // transparent but still a touch area
  image(ghost, "GhostImage", {0, 0}, {100, 100});
  Image* off = image(c, "DisabledImage", {0, 150}, {60, 60});
  off->setEnabled(false);
  Node* hidden = image(c, "Hidden", {0, -100}, {60, 60})->node();
  hidden->setActive(false);

  struct Case { Vec2 p; const char* expect; };
  const Case cases[] = {
      {{640, 360}, "Back"},          // only Back there
      {{760, 360}, "Mid"},           // Mid over Back
      {{810, 360}, "Top"},           // Top over Mid over Back
      {{490, 510}, "Back"},          // Caption is not a target
      {{490, 210}, "Back"},          // group does not block rays
      {{790, 210}, "GhostImage"},    // alpha 0 still hits
      {{640, 510}, "Back"},          // disabled image
      {{640, 260}, "Back"},          // inactive node
      {{439, 360}, ""},              // just outside Back
      {{440, 360}, "Back"},          // edge counts as inside
      {{100, 100}, ""},
  };
  for (const Case& k : cases) EXPECT_EQ(hitName(k.p), k.expect) << k.p.x << "," << k.p.y;

  auto all = UISystem::raycastAll({810, 360});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].graphic, top);
  EXPECT_EQ(all[1].graphic, mid);
  EXPECT_EQ(all[2].node->name, "Back");

  EXPECT_TRUE(DEF::IsPointerOverUI(Vec2{640, 360}));
  EXPECT_TRUE(DEF::IsPointerOverUI(Vec3{810, 360, 5}));
  EXPECT_FALSE(DEF::IsPointerOverUI(Vec2{100, 100}));
}

TEST_F(UITest, CanvasesStackBySortOrderAndMasksClipHits) {
  Node* hud = canvas("Hud", 0);
  Node* popup = canvas("Popup", 5);
  Node* later = canvas("SameOrderLater", 0);
  image(hud, "HudButton", {0, 0}, {100, 100});
  image(later, "LaterButton", {0, 0}, {100, 100});
  image(popup, "PopupPanel", {0, 0}, {50, 50});
  EXPECT_EQ(hitName({640, 360}), "PopupPanel");
  EXPECT_EQ(hitName({680, 360}), "LaterButton");  // equal order: enabled later draws on top
  popup->setActive(false);
  EXPECT_EQ(hitName({640, 360}), "LaterButton");
  later->getComponent<Canvas>()->setEnabled(false);
  EXPECT_EQ(hitName({640, 360}), "HudButton");

  // A mask 100x100 at the centre; its child sticks out 100 to the right.
  Node* view = image(hud, "View", {0, 200}, {100, 100})->node();
  view->getComponent<Image>()->raycastTarget = false;
  view->addComponent<RectMask>();
  image(view, "Item", {50, 0}, {200, 100});
  EXPECT_EQ(hitName({640 + 40, 560}), "Item");
  EXPECT_EQ(hitName({640 + 90, 560}), "");  // outside the mask
}

TEST_F(UITest, RotatedElementsHitByTheirOwnShape) {
  Node* c = canvas();
  Node* n = image(c, "Diamond", {0, 0}, {100, 100})->node();
  n->setLocalEulerAngles({0, 0, 45});
  // Corner of the unrotated square is outside the diamond; its tip lies further out on the axis.
  EXPECT_EQ(hitName({640 + 48, 360 + 48}), "");
  EXPECT_EQ(hitName({640 + 69, 360}), "Diamond");
  EXPECT_EQ(hitName({640 + 72, 360}), "");
}
