// Filled images: horizontal, vertical and radial geometry for bars and cooldowns.
#include <gtest/gtest.h>

#include <cmath>

#include "UIFixture.h"

using namespace eng;

namespace {
UIDrawItem unitQuad(FillMethod m, float amount, int origin = 0, bool clockwise = true) {
  UIDrawItem it;
  it.corners[0] = {0, 0};
  it.corners[1] = {1, 0};
  it.corners[2] = {1, 1};
  it.corners[3] = {0, 1};
  it.fill = m;
  it.fillAmount = amount;
  it.fillOrigin = origin;
  it.fillClockwise = clockwise;
  return it;
}
float area(const std::vector<UIVertex>& v) {
  float a = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    Vec2 p = v[i].pos, q = v[i + 1].pos, r = v[i + 2].pos;
    a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
  }
  return a;
}
// Bounds of the filled part.
UIRect extent(const std::vector<UIVertex>& v) {
  UIRect r{1e9f, 1e9f, -1e9f, -1e9f};
  for (auto& x : v) r = {std::min(r.xMin, x.pos.x), std::min(r.yMin, x.pos.y), std::max(r.xMax, x.pos.x), std::max(r.yMax, x.pos.y)};
  return r;
}
// Area swept from the bottom by `deg` (< 45) degrees: one triangle on the bottom side.
float sweptArea(float deg) { return 0.125f * std::tan(deg * 3.14159265f / 180); }
}  // namespace

TEST(UIFill, RadialFillSweepsTheAngleFromItsOriginInItsDirection) {
  struct Case { float amount; int origin; bool cw; float area; UIRect ext; };
  const Case cases[] = {
      {0.125f, 0, true, 0.125f, {0, 0, 0.5f, 0.5f}},     // bottom, clockwise: towards the bottom-left corner
      {0.25f, 0, true, 0.25f, {0, 0, 0.5f, 0.5f}},       // the bottom-left quarter
      {0.25f, 0, false, 0.25f, {0.5f, 0, 1, 0.5f}},      // counter-clockwise: the bottom-right quarter
      {0.25f, 2, true, 0.25f, {0.5f, 0.5f, 1, 1}},       // from the top, clockwise: top-right
      {0.25f, 1, true, 0.25f, {0.5f, 0, 1, 0.5f}},       // from the right, clockwise: bottom-right
      {0.5f, 3, true, 0.5f, {0, 0.5f, 1, 1}},            // from the left, clockwise: the top half
      {0.75f, 0, true, 0.75f, {0, 0, 1, 1}},
      {0.1f, 0, true, sweptArea(36), {0.5f - 0.5f * std::tan(36 * 3.14159265f / 180), 0, 0.5f, 0.5f}},
  };
  for (const Case& k : cases) {
    std::vector<UIVertex> v;
    fillGeometry(unitQuad(FillMethod::Radial360, k.amount, k.origin, k.cw), v);
    std::string what = std::to_string(k.amount) + " origin " + std::to_string(k.origin) + (k.cw ? " cw" : " ccw");
    EXPECT_NEAR(area(v), k.area, 1e-4f) << what;
    UIRect e = extent(v);
    EXPECT_NEAR(e.xMin, k.ext.xMin, 1e-4f) << what;
    EXPECT_NEAR(e.yMin, k.ext.yMin, 1e-4f) << what;
    EXPECT_NEAR(e.xMax, k.ext.xMax, 1e-4f) << what;
    EXPECT_NEAR(e.yMax, k.ext.yMax, 1e-4f) << what;
    for (auto& x : v) {  // on a unit quad the position is the texture coordinate
      EXPECT_NEAR(x.uv.x, x.pos.x, 1e-5f);
      EXPECT_NEAR(x.uv.y, x.pos.y, 1e-5f);
    }
  }
  // Empty and full, and amounts outside 0..1.
  for (float a : {0.0f, -0.5f}) {
    std::vector<UIVertex> v;
    fillGeometry(unitQuad(FillMethod::Radial360, a), v);
    EXPECT_TRUE(v.empty()) << a;
  }
  for (float a : {1.0f, 3.0f}) {
    std::vector<UIVertex> v;
    fillGeometry(unitQuad(FillMethod::Radial360, a), v);
    EXPECT_NEAR(area(v), 1, 1e-5f) << a;
  }
  // The area grows with the amount all the way round.
  float prev = 0;
  for (int i = 1; i <= 40; ++i) {
    std::vector<UIVertex> v;
    fillGeometry(unitQuad(FillMethod::Radial360, float(i) / 40, i % 4, i % 2 == 0), v);
    float a = area(v);
    EXPECT_GT(a, prev - 1e-6f) << i;
    prev = a;
  }
}

TEST(UIFill, BarsFillFromTheirOriginEdge) {
  struct Case { FillMethod m; int origin; UIRect ext; };
  const Case cases[] = {
      {FillMethod::Horizontal, 0, {0, 0, 0.3f, 1}},
      {FillMethod::Horizontal, 1, {0.7f, 0, 1, 1}},
      {FillMethod::Vertical, 0, {0, 0, 1, 0.3f}},
      {FillMethod::Vertical, 1, {0, 0.7f, 1, 1}},
  };
  for (const Case& k : cases) {
    std::vector<UIVertex> v;
    fillGeometry(unitQuad(k.m, 0.3f, k.origin), v);
    UIRect e = extent(v);
    EXPECT_NEAR(area(v), 0.3f, 1e-5f);
    EXPECT_NEAR(e.xMin, k.ext.xMin, 1e-5f);
    EXPECT_NEAR(e.xMax, k.ext.xMax, 1e-5f);
    EXPECT_NEAR(e.yMin, k.ext.yMin, 1e-5f);
    EXPECT_NEAR(e.yMax, k.ext.yMax, 1e-5f);
  }
}

TEST_F(UITest, ImagesEmitTheirFillTintAndGroupAlpha) {
  Node* c = canvas();
  Node* group = box(c, "Group", {}, {});
  group->getComponent<RectTransform>()->stretch();
  group->addComponent<CanvasGroup>()->alpha = 0.5f;
  Image* bar = image(group, "Cooldown", {0, 0}, {200, 100});
  bar->sprite = "image/icon/skill";
  bar->color = {1, 0.5f, 0, 0.8f};
  bar->fillMethod = FillMethod::Radial360;
  bar->fillAmount = 0.25f;
  UIDrawList dl;
  UISystem::buildDrawList(dl);
  ASSERT_EQ(dl.items.size(), 1u);
  const UIDrawItem& it = dl.items[0];
  EXPECT_EQ(it.sprite, "image/icon/skill");
  EXPECT_NEAR(it.color.a, 0.4f, 1e-5f);
  EXPECT_EQ(it.corners[0], (Vec2{540, 310}));
  EXPECT_EQ(it.corners[2], (Vec2{740, 410}));
  std::vector<UIVertex> v;
  fillGeometry(it, v);
  EXPECT_NEAR(area(v), 200 * 100 * 0.25f, 0.05f);
  group->getComponent<CanvasGroup>()->alpha = 0;  // faded out: nothing drawn, still hit
  UISystem::buildDrawList(dl);
  EXPECT_TRUE(dl.items.empty());
  EXPECT_EQ(hitName({640, 360}), "Cooldown");
}
