// The visible UI tree (UISystem::captureTree): what is listed, what takes taps,
// which texts overflow, and its JSON form.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "platform/Json.h"
#include "platform/Render.h"

using namespace eng;

namespace {

Label* label(Node* parent, const char* name, Vec2 size, const std::string& text, bool wrap = true) {
  Node* n = parent->createChild(name);
  auto* rt = n->addComponent<RectTransform>();
  rt->size = size;
  auto* l = n->addComponent<Label>();
  l->text = text;
  l->fontSize = 20;
  l->wrap = wrap;
  return l;
}

}  // namespace

TEST_F(UITest, TreeListsWhatIsDrawnWithKindsPathsAndFills) {
  Node* c = canvas("HUD");
  Image* bar = image(c, "energy", {0, 200}, {400, 20});
  // Setting a fill method is what turns this image into a "bar" in the tree; an image without one
  // is listed as "image", as the JSON test shows.
  bar->fillMethod = FillMethod::Horizontal;
  bar->fillAmount = 0.25f;
  Image* btn = image(c, "btnCure", {-300, 0}, {80, 80});
  btn->node()->addComponent<Button>();
  label(btn->node(), "caption", {80, 30}, "<color=#ff0000>12</color>$");
  image(c, "hidden", {0, 0}, {50, 50})->node()->setActive(false);
  label(c, "empty", {50, 50}, "");
  Image* faded = image(c, "faded", {100, 0}, {50, 50});
  // The image itself stays active and opaque. Only the group's alpha of 0 makes it invisible, so
  // the capture has to take group alpha into account.
  faded->node()->addComponent<CanvasGroup>()->alpha = 0;
  image(c, "offscreen", {2000, 0}, {50, 50});
  // Outside its mask: not seen.
  Image* clip = image(c, "clip", {300, -200}, {100, 100});
  clip->node()->addComponent<RectMask>();
  Node* inner = box(clip->node(), "inner", {500, 0}, {50, 50});
  inner->addComponent<Image>();

  // No frame is stepped between building the nodes and this call, so the rects checked below must
  // not depend on one.
  const UITree t = UISystem::captureTree();
  EXPECT_EQ(t.screenWidth, Screen::width);
  // An element can be looked up by its full path or by the last names of that path, as the next
  // checks do.
  ASSERT_NE(t.find("HUD/energy"), nullptr);
  EXPECT_EQ(t.find("energy")->kind, "bar");
  EXPECT_FLOAT_EQ(t.find("energy")->fill, 0.25f);
  EXPECT_EQ(t.find("btnCure")->kind, "button");
  EXPECT_EQ(t.find("btnCure/caption")->text, "12$") << "the text as shown, tags removed";
  EXPECT_TRUE(t.showsText("12$"));
  EXPECT_EQ(t.under("btnCure").size(), 1u);
  for (const char* gone : {"hidden", "empty", "faded", "offscreen", "inner"})
    EXPECT_EQ(t.find(gone), nullptr) << gone << " is not seen";
  EXPECT_EQ(t.find("Cure"), nullptr) << "a suffix matches whole names only";
  // Screen rect in pixels (bottom-left origin in process).
  const UIRect r = t.find("btnCure")->rect;
  // The canvas is matched on height, so one unit is Screen::height / 720 pixels. On a 1280x720
  // screen the centre lies at 640 - 300 = 340.
  EXPECT_NEAR(r.center().x, Screen::width / 2.0f - 300 * Screen::height / 720.0f, 1);
  EXPECT_NEAR(r.width(), 80 * Screen::height / 720.0f, 1);
}

TEST_F(UITest, TreeTakesTapsOnlyWhereATapWouldReachAnInteractableWidget) {
  Node* c = canvas();
  struct Case {
    const char* name;
    // The flags are independent causes, and only the first row has all of them in favour of the
    // tap. Each other row changes just one, so a failure points to its cause.
    bool interactable, covered, handler, raycast;
    bool takes;
  };
  const Case cases[] = {
      {"button", true, false, true, true, true},
      {"disabled button", false, false, true, true, false},
      {"covered by a panel", true, true, true, true, false},
      {"plain image", true, false, false, true, false},
      {"not a raycast target", true, false, true, false, false},
  };
  // Centres are 220 apart, while a cover reaches 60 from its centre and a widget 50, so a cover
  // hides its own widget and leaves the neighbours free.
  float x = -500;
  for (const Case& k : cases) {
    Image* img = image(c, k.name, {x, 0}, {100, 100});
    img->raycastTarget = k.raycast;
    if (k.handler) img->node()->addComponent<Button>()->interactable = k.interactable;
    // The cover is added after the widget under the same parent, so it lies on top and receives
    // the tap instead.
    if (k.covered) image(c, "cover", {x, 0}, {120, 120});
    x += 220;
  }
  const UITree t = UISystem::captureTree();
  for (const Case& k : cases) {
    const UIElement* e = t.find(k.name);
    // Covered, disabled and non-target widgets must still be listed, because they are visible.
    // Only takesTaps tells them apart.
    ASSERT_NE(e, nullptr) << k.name;
    EXPECT_EQ(e->takesTaps, k.takes) << k.name;
  }
}

TEST_F(UITest, TreeMarksTextsThatOverflowTheirBox) {
  Node* c = canvas();
  label(c, "fits", {300, 40}, "Hero");
  label(c, "tooTall", {120, 30}, "A sentence that wraps onto several lines here");
  // With wrapping off the word stays on one line. Counting each letter as wide as "a", 0.55 em or
  // 11 units, its 11 letters need about 121 units in a box of 60.
  label(c, "tooWide", {60, 200}, "Unbreakable", false);
  // By the same count five letters fit on a line, so the 20 letters make four lines, 96 units
  // high: within 200 here, but far over the 30 of the next box.
  label(c, "longWordTall", {60, 200}, "Supercalifragilistic");
  label(c, "longWordShort", {60, 30}, "Supercalifragilistic");
  const UITree t = UISystem::captureTree();
  EXPECT_FALSE(t.find("fits")->overflows);
  EXPECT_TRUE(t.find("tooTall")->overflows);
  EXPECT_TRUE(t.find("tooWide")->overflows);
  EXPECT_FALSE(t.find("longWordTall")->overflows) << "a long word breaks into lines that fit";
  EXPECT_TRUE(t.find("longWordShort")->overflows) << "and those lines are too tall for a one-line box";
}

TEST_F(UITest, TreeJsonCountsPixelsFromTheTopLeft) {
  Node* c = canvas("HUD");
  // Top-left corner, 100 x 50 canvas units.
  auto* rt = c->createChild("corner")->addComponent<RectTransform>();
  // Anchors and pivot all at the top-left corner pin the image there with no offset, so its JSON
  // position must be 0, 0 at any screen size.
  rt->anchorMin = rt->anchorMax = {0, 1};
  rt->pivot = {0, 1};
  rt->size = {100, 50};
  rt->node()->addComponent<Image>()->sprite = "image/ui/white";
  label(c, "title", {300, 40}, "Menu");
  Json j;
  ASSERT_TRUE(Json::parse(UISystem::captureTree().toJson(), j).ok);
  // The canvas node draws nothing and has no entry, so the image created first is element 0 and
  // the label is element 1.
  const Json first = *j.get("elements")->at(0);
  std::string path, kind, sprite;
  first.read("path", path);
  first.read("kind", kind);
  first.read("sprite", sprite);
  EXPECT_EQ(path, "HUD/corner");
  EXPECT_EQ(kind, "image");
  EXPECT_EQ(sprite, "image/ui/white");
  const Json rect = *first.get("rect");
  // Starting at -1 keeps a value that was never filled in from passing as the expected 0.
  int x = -1, y = -1, w = -1, h = -1;
  rect.read("x", x);
  rect.read("y", y);
  rect.read("w", w);
  rect.read("h", h);
  const float scale = Screen::height / 720.0f;
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0) << "y from the top edge";
  // The JSON holds whole pixels, so the expected size is rounded too: at a height of 1080 it would
  // be 150 x 75.
  EXPECT_EQ(w, int(std::lround(100 * scale)));
  EXPECT_EQ(h, int(std::lround(50 * scale)));
  const Json second = *j.get("elements")->at(1);
  std::string text;
  // Starts as true so that the expected false has to come from the JSON.
  bool overflows = true;
  second.read("text", text);
  second.read("overflows", overflows);
  EXPECT_EQ(text, "Menu");
  EXPECT_FALSE(overflows);
  EXPECT_FALSE(second.has("fill"));
}
