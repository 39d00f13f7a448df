// Scroll views: drag, inertia, elastic and clamped edges, snapping, clipping and buttons inside lists.
#include <gtest/gtest.h>

#include "UIFixture.h"

using namespace eng;

namespace {
// A 300x400 viewport at the canvas centre (screen 490..790 x 160..560) holding
// ten 100-high buttons in a vertical list 1000 high.
struct List {
  ScrollRect* scroll;
  RectTransform* content;
  std::vector<Button*> items;
  int clicks = 0;
};
}  // namespace

class ScrollTest : public UITest {
 protected:
  List makeList(bool horizontal = false) {
    List l;
    Node* c = canvas();
    Image* view = image(c, "View", {}, {300, 400});
    view->node()->addComponent<RectMask>();
    l.scroll = view->node()->addComponent<ScrollRect>();
    Node* content = box(view->node(), "Content", {}, {0, 1000});
    l.content = content->getComponent<RectTransform>();
    auto* lg = content->addComponent<LayoutGroup>();
    if (horizontal) {
      l.content->setAnchors({0, 0}, {0, 1});
      l.content->pivot = {0, 0.5f};
      l.content->size = {1000, 0};
      lg->kind = LayoutKind::Horizontal;
      lg->controlChildHeight = true;
      l.scroll->horizontal = true;
      l.scroll->vertical = false;
    } else {
      l.content->setAnchors({0, 1}, {1, 1});
      l.content->pivot = {0.5f, 1};
      lg->kind = LayoutKind::Vertical;
      lg->controlChildWidth = true;
    }
    for (int i = 0; i < 10; ++i) {
      Image* img = image(content, ("Item" + std::to_string(i)).c_str(), {}, {100, 100});
      auto* b = img->node()->addComponent<Button>();
      b->onClick.addListener([&l] { ++l.clicks; });
      l.items.push_back(b);
    }
    l.scroll->content = l.content;
    return l;
  }
  /// Drags from `from` by `by` in `steps` frames (one move a frame).
  void drag(Vec2 from, Vec2 by, int steps) {
    down(from);
    for (int i = 1; i <= steps; ++i) move(from + by * (float(i) / float(steps)));
  }
};

TEST_F(ScrollTest, AFlingKeepsMovingThenStopsInsideTheBounds) {
  List l = makeList();
  drag({640, 300}, {0, 150}, 5);
  EXPECT_TRUE(l.scroll->dragging());
  EXPECT_NEAR(l.content->anchoredPosition.y, 150, 0.01f);  // content stays under the finger
  up({640, 450});
  EXPECT_EQ(l.clicks, 0);  // the drag took the press from the button
  EXPECT_GT(l.scroll->velocity.y, 500);
  run(0.3);
  float coasted = l.content->anchoredPosition.y;
  EXPECT_GT(coasted, 200);
  run(5);
  float rest = l.content->anchoredPosition.y;
  frames(10);
  EXPECT_EQ(l.content->anchoredPosition.y, rest);
  EXPECT_GE(rest, coasted);
  EXPECT_LE(rest, 600.01f);  // 1000 of content in a 400 view
  EXPECT_EQ(l.scroll->velocity.y, 0);
  EXPECT_EQ(l.scroll->boundsOffset().y, 0);
  EXPECT_FLOAT_EQ(l.content->anchoredPosition.x, 0);  // horizontal is off
}

TEST_F(ScrollTest, EdgesResistOrClampAndSpringBack) {
  List l = makeList();
  drag({640, 300}, {0, -100}, 4);  // pulling the top edge down
  float pulled = l.content->anchoredPosition.y;
  EXPECT_LT(pulled, -10);
  EXPECT_GT(pulled, -100);  // less than the finger moved
  up({640, 200});
  run(1);
  EXPECT_NEAR(l.content->anchoredPosition.y, 0, 0.5f);

  l.scroll->movementType = MovementType::Clamped;
  drag({640, 300}, {0, -100}, 4);
  EXPECT_NEAR(l.content->anchoredPosition.y, 0, 1e-3f);
  up({640, 200});
  drag({640, 200}, {0, 900}, 6);  // past the far end
  EXPECT_NEAR(l.content->anchoredPosition.y, 600, 0.01f);
  up({640, 1100});
  run(1);
  EXPECT_NEAR(l.content->anchoredPosition.y, 600, 0.01f);
  EXPECT_NEAR(l.scroll->normalizedPosition().y, 0, 1e-4f);  // 0 = bottom
  l.scroll->setNormalizedPosition({0, 1});
  EXPECT_NEAR(l.content->anchoredPosition.y, 0, 0.01f);
}

TEST_F(ScrollTest, SlowReleaseAndFlingBothSettleOnTheSnapGrid) {
  List l = makeList();
  l.scroll->snap = {0, 100};
  drag({640, 300}, {0, 130}, 3);
  frames(40);  // hold still: the tracked velocity dies down
  up({640, 430});
  run(1);
  EXPECT_FLOAT_EQ(l.content->anchoredPosition.y, 100);

  drag({640, 300}, {0, 120}, 2);
  up({640, 420});
  run(4);
  float y = l.content->anchoredPosition.y;
  EXPECT_FLOAT_EQ(std::fmod(y, 100.0f), 0) << y;
  EXPECT_GT(y, 220);
  EXPECT_LE(y, 600);
}

TEST_F(ScrollTest, ItemsAreClippedToTheViewportForDrawingAndTouches) {
  List l = makeList();
  drag({640, 300}, {0, 150}, 3);
  up({640, 450});
  l.scroll->stopMovement();
  l.content->anchoredPosition = {0, 150};
  // Item0 now spans 610..710 (above the view), Item1 510..610 (half inside).
  EXPECT_EQ(hitName({640, 660}), "");
  EXPECT_EQ(hitName({640, 590}), "");
  EXPECT_EQ(hitName({640, 530}), "Item1");
  UIDrawList dl;
  UISystem::buildDrawList(dl);
  int clippedItems = 0;
  for (auto& it : dl.items) {
    if (it.nodeId == l.scroll->node()->id()) {
      EXPECT_FALSE(it.clipped);  // the viewport's own image is not clipped by its mask
      continue;
    }
    ASSERT_TRUE(it.clipped);
    EXPECT_EQ(it.clip, (UIRect{490, 160, 790, 560}));
    ++clippedItems;
  }
  EXPECT_EQ(clippedItems, 10);
  // A tap (no drag) still clicks the button under it.
  down({640, 530});
  up({640, 530});
  EXPECT_EQ(l.clicks, 1);
}

TEST_F(ScrollTest, HorizontalListsMoveSidewaysAndTakeTheWheel) {
  List l = makeList(true);
  drag({700, 360}, {-200, 40}, 4);
  EXPECT_NEAR(l.content->anchoredPosition.x, -200, 0.01f);
  EXPECT_FLOAT_EQ(l.content->anchoredPosition.y, 0);
  up({500, 400});
  l.scroll->stopMovement();
  l.content->anchoredPosition = {-200, 0};
  UISystem::queue({PointerInput::Kind::Scroll, kMousePointer, {640, 360}, {0, -2}});
  frames(1);
  EXPECT_NEAR(l.content->anchoredPosition.x, -160, 0.01f);  // one axis: the wheel moves along it
}
