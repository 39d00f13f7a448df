// Rect transforms on canvases at several screen sizes, and automatic layout groups.
#include <gtest/gtest.h>

#include "UIFixture.h"

#include <functional>

using namespace eng;

namespace {
void expectRect(const UIRect& r, float x0, float y0, float x1, float y1, const std::string& what) {
  EXPECT_NEAR(r.xMin, x0, 0.01f) << what;
  EXPECT_NEAR(r.yMin, y0, 0.01f) << what;
  EXPECT_NEAR(r.xMax, x1, 0.01f) << what;
  EXPECT_NEAR(r.yMax, y1, 0.01f) << what;
}
}  // namespace

TEST_F(UITest, AnchorsPivotsAndScaleFollowTheScreenSize) {
  struct Case { int w, h; };
  const Case cases[] = {{1280, 720}, {1920, 1080}, {2560, 1080}, {1024, 768}, {800, 480}, {2400, 1080}};
  Node* c = canvas();
  Node* corner = box(c, "TopRight", {-10, -10}, {100, 50});
  auto* crt = corner->getComponent<RectTransform>();
  crt->setAnchors({1, 1}, {1, 1});
  crt->pivot = {1, 1};
  Node* panel = box(c, "Panel", {}, {});
  panel->getComponent<RectTransform>()->stretch(20);
  Node* inner = box(panel, "Inner", {30, 0}, {200, 100});
  inner->localScale = {2, 2, 1};
  Node* bar = box(c, "Bar", {0, 40}, {0, 30});  // bottom strip across the full width
  auto* brt = bar->getComponent<RectTransform>();
  brt->setAnchors({0, 0}, {1, 0});
  brt->size = {-100, 30};
  brt->pivot = {0.5f, 0};

  for (const Case& k : cases) {
    Screen::width = k.w;
    Screen::height = k.h;
    UISystem::layout();
    float s = float(k.h) / 720, W = float(k.w), H = float(k.h);
    std::string what = std::to_string(k.w) + "x" + std::to_string(k.h);
    EXPECT_NEAR(c->getComponent<Canvas>()->scaleFactor(), s, 1e-4f) << what;
    EXPECT_NEAR(c->getComponent<Canvas>()->size().x, W / s, 0.01f) << what;
    expectRect(crt->lastFrame().screenBounds(), W - 110 * s, H - 60 * s, W - 10 * s, H - 10 * s, what + " corner");
    expectRect(panel->getComponent<RectTransform>()->lastFrame().screenBounds(), 20 * s, 20 * s, W - 20 * s, H - 20 * s,
               what + " stretch");
    float cx = W / 2 + 30 * s, cy = H / 2;
    expectRect(inner->getComponent<RectTransform>()->lastFrame().screenBounds(), cx - 200 * s, cy - 100 * s,
               cx + 200 * s, cy + 100 * s, what + " scaled child");
    expectRect(brt->lastFrame().screenBounds(), 50 * s, 40 * s, W - 50 * s, 70 * s, what + " strip");
    // The fresh frame agrees with the layout pass.
    expectRect(crt->screenRect(), W - 110 * s, H - 60 * s, W - 10 * s, H - 10 * s, what + " fresh");
  }
}

TEST_F(UITest, FramesBuiltWalkingDownAreExactlyTheFreshFrames) {
  // A scaled, rotated branch, a nested canvas restarting the frames, a node
  // without a RectTransform, and a tree outside every canvas.
  Screen::width = 1366;
  Screen::height = 768;
  Node* c = canvas();
  Node* panel = box(c, "Panel", {13.3f, -7.1f}, {300.7f, 120.2f});
  panel->localScale = {1.3f, 0.7f, 1};
  panel->localRotation = Quat::euler(0, 0, 17);
  Node* plain = panel->createChild("Plain");
  Node* leaf = box(plain, "Leaf", {5.5f, 9.25f}, {40.1f, 20.3f});
  leaf->getComponent<RectTransform>()->pivot = {0.2f, 0.9f};
  Node* nested = box(panel, "Nested", {-30, 4}, {100, 50});
  nested->addComponent<Canvas>()->sortOrder = 2;
  box(nested, "InNested", {7, 7}, {20, 20});
  Node* loose = world->createNode("Loose");
  box(loose, "LooseChild", {3, 3}, {10, 10});
  for (Node* root : {c, loose}) {
    std::function<void(const Node*, const UIFrame&, bool)> walk = [&](const Node* n, const UIFrame& f, bool under) {
      for (const auto& ch : n->children()) {
        bool chUnder = false;
        const UIFrame cf = frameBelow(ch.get(), f, under, chUnder);
        const UIFrame fresh = frameOfNode(ch.get());
        EXPECT_EQ(chUnder, underCanvas(ch.get())) << ch->name;
        const UIRect a = cf.screenBounds(), b = fresh.screenBounds();
        EXPECT_EQ(a.xMin, b.xMin) << ch->name;  // bit for bit, not near
        EXPECT_EQ(a.yMin, b.yMin) << ch->name;
        EXPECT_EQ(a.xMax, b.xMax) << ch->name;
        EXPECT_EQ(a.yMax, b.yMax) << ch->name;
        walk(ch.get(), cf, chUnder);
      }
    };
    walk(root, frameOfNode(root), underCanvas(root));
  }
  EXPECT_TRUE(underCanvas(leaf));
  EXPECT_FALSE(underCanvas(loose->children()[0].get()));
}

TEST_F(UITest, MatchingWidthScalesByTheWidthAndConstantPixelsDoNotScale) {
  Screen::width = 2560;
  Screen::height = 1080;
  Node* c = canvas();
  auto* cv = c->getComponent<Canvas>();
  cv->matchWidthOrHeight = 0;
  EXPECT_NEAR(cv->scaleFactor(), 2.0f, 1e-4f);
  cv->matchWidthOrHeight = 0.5f;  // geometric mean of the two ratios
  EXPECT_NEAR(cv->scaleFactor(), std::sqrt(2.0f * 1.5f), 1e-4f);
  cv->scaleMode = CanvasScaleMode::ConstantPixelSize;
  EXPECT_EQ(cv->scaleFactor(), 1.0f);
  EXPECT_EQ(cv->size(), (Vec2{2560, 1080}));
}

TEST_F(UITest, ScreenPositionRoundTripsThroughRotatedAndScaledParents) {
  Screen::width = 1920;
  Screen::height = 1080;
  Node* c = canvas();
  Node* parent = box(c, "Parent", {100, -50}, {300, 300});
  parent->setLocalEulerAngles({0, 0, 30});
  parent->localScale = {1.5f, 0.5f, 1};
  Node* child = box(parent, "Child", {40, 20}, {10, 10});
  auto* rt = child->getComponent<RectTransform>();
  rt->setScreenPosition({700, 300});
  Vec2 p = rt->screenPosition();
  EXPECT_NEAR(p.x, 700, 0.01f);
  EXPECT_NEAR(p.y, 300, 0.01f);
  Vec2 back = rt->screenToLocal(rt->localToScreen({3, -4}));
  EXPECT_NEAR(back.x, 3, 1e-3f);
  EXPECT_NEAR(back.y, -4, 1e-3f);
}

TEST_F(UITest, LayoutGroupsStackRowsAndGridsAndFitTheirContent) {
  Node* c = canvas();
  // A vertical list 400 wide at the top-left, fitting its height.
  Node* list = box(c, "List", {}, {400, 10});
  auto* lrt = list->getComponent<RectTransform>();
  lrt->setAnchors({0, 1}, {0, 1});
  lrt->pivot = {0, 1};
  auto* lg = list->addComponent<LayoutGroup>();
  lg->kind = LayoutKind::Vertical;
  lg->spacing = {0, 5};
  lg->padTop = 10, lg->padBottom = 20, lg->padLeft = 8, lg->padRight = 12;
  lg->controlChildWidth = true;
  lg->fitContent = true;
  for (int i = 0; i < 3; ++i) box(list, ("Row" + std::to_string(i)).c_str(), {}, {50, 40});
  Node* hidden = box(list, "Hidden", {}, {50, 999});
  hidden->setActive(false);
  UISystem::layout();
  EXPECT_FLOAT_EQ(lrt->size.y, 10 + 3 * 40 + 2 * 5 + 20);
  for (int i = 0; i < 3; ++i) {
    UIRect r = list->child(size_t(i))->getComponent<RectTransform>()->lastFrame().screenBounds();
    float top = 720 - 10 - float(i) * 45;
    expectRect(r, 8, top - 40, 400 - 12, top, "row " + std::to_string(i));
  }

  // A grid of 90x50 cells in a 300-wide panel: three columns fit.
  Node* grid = box(c, "Grid", {0, 0}, {300, 200});
  auto* gg = grid->addComponent<LayoutGroup>();
  gg->kind = LayoutKind::Grid;
  gg->cellSize = {90, 50};
  gg->spacing = {10, 10};
  for (int i = 0; i < 5; ++i) box(grid, "Cell", {}, {1, 1});
  UISystem::layout();
  UIRect g = grid->getComponent<RectTransform>()->lastFrame().screenBounds();
  // The block of 3 columns (290 wide) and 2 rows sits at the top-left corner.
  UIRect fifth = grid->child(4)->getComponent<RectTransform>()->lastFrame().screenBounds();
  expectRect(fifth, g.xMin + 100, g.yMax - 110, g.xMin + 190, g.yMax - 60, "cell 5");
  EXPECT_FLOAT_EQ(gg->contentExtent(300), 110);
}
