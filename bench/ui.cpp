// Cost of the UI toolkit on a HUD-sized tree (~150 widgets): the layout pass,
// a hit test at a point, and building the draw list.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "platform/UISystem.h"
#include "platform/UIWidgets.h"
#include "platform/World.h"

namespace {
using namespace eng;

Node* box(Node* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  Node* n = parent->createChild(name);
  auto* rt = n->addComponent<RectTransform>();
  // Equal anchors tie the rectangle to one point of the parent, so its size is fixed and doesn't
  // stretch. The node is returned so that calls can be nested.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = pos;
  rt->size = size;
  return n;
}

// Top bar of currencies, a skill bar, a mini map, a scroll list of 30 rows and a
// few panels: about 150 widgets (images and labels), some with buttons.
int buildHud(World& w) {
  Node* c = w.createNode("HUD");
  c->addComponent<Canvas>();
  // Counts from 1 and then adds each image and label; bare boxes such as "Skills" and "Content"
  // are left out. The total is 1 + 1 + 8 + 18 + 31 + 1 + 90 = 150.
  int widgets = 1;
  auto image = [&](Node* n) { n->addComponent<Image>()->sprite = "image/icon/x"; ++widgets; return n; };
  auto label = [&](Node* n, const std::string& t) {
    auto* l = n->addComponent<Label>();
    l->text = t;
    l->fontSize = 22;
    ++widgets;
    return n;
  };
  Node* top = image(box(c, "Top", {0.5f, 1}, {0, -40}, {1200, 80}));
  for (int i = 0; i < 4; ++i) {
    // Cells are 240 wide and 260 apart, which leaves gaps of 20.
    Node* cell = image(box(top, "Cur" + std::to_string(i), {0, 0.5f}, {150 + 260 * float(i), 0}, {240, 60}));
    label(box(cell, "Value", {0.5f, 0.5f}, {20, 0}, {160, 50}), "<color=#F2DCA4>12345</color>");
    cell->addComponent<Button>();
  }
  Node* skills = box(c, "Skills", {1, 0}, {-300, 150}, {560, 260});
  for (int i = 0; i < 6; ++i) {
    // The remainder picks one of three columns and the integer division one of two rows: skill 4
    // lands at (0, 65).
    Node* s = image(box(skills, "Skill" + std::to_string(i), {0.5f, 0.5f}, {float(i % 3) * 130 - 130, float(i / 3) * 130 - 65}, {110, 110}));
    s->addComponent<Button>();
    auto* cd = image(box(s, "Cooldown", {0.5f, 0.5f}, {}, {110, 110}))->getComponent<Image>();
    cd->fillMethod = FillMethod::Radial360;
    cd->fillAmount = 0.3f;
    label(box(s, "Count", {1, 0}, {-20, 20}, {40, 30}), "3");
  }
  Node* map = image(box(c, "MiniMap", {0, 1}, {130, -200}, {220, 220}));
  map->addComponent<RectMask>();
  // The remainders scatter the dots the same way in each run, with offsets from -100 to 99. Dot 29
  // gets 261 % 200 - 100 = -39 and 493 % 200 - 100 = -7.
  for (int i = 0; i < 30; ++i) image(box(map, "Dot", {0.5f, 0.5f}, {float(i * 9 % 200) - 100, float(i * 17 % 200) - 100}, {8, 8}));
  Node* view = image(box(c, "List", {0.5f, 0.5f}, {0, -40}, {500, 400}));
  view->addComponent<RectMask>();
  auto* sr = view->addComponent<ScrollRect>();
  Node* content = box(view, "Content", {0, 1}, {}, {0, 0});
  auto* crt = content->getComponent<RectTransform>();
  // Moving only the right anchor stretches the content across the view's width, which is why its
  // own width is 0. The pivot on the top edge makes it grow downwards as the layout group fits its
  // height to the rows.
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  auto* lg = content->addComponent<LayoutGroup>();
  lg->controlChildWidth = true;
  lg->fitContent = true;
  sr->content = crt;
  // 30 rows of 90 need at least 2700 in a view 400 high, so most of the list lies outside the
  // mask.
  for (int i = 0; i < 30; ++i) {
    Node* row = image(box(content, "Row", {0, 1}, {}, {0, 90}));
    label(box(row, "Name", {0, 0.5f}, {140, 0}, {260, 40}), "Mission " + std::to_string(i) + " <color=#49F456>done</color>");
    image(box(row, "Icon", {1, 0.5f}, {-50, 0}, {70, 70}))->addComponent<Button>();
  }
  return widgets;
}

void BM_LayoutHud(benchmark::State& state) {
  setLogToStderr(false);
  Screen::reset();
  World w;
  int widgets = buildHud(w);
  // Nothing changes the tree between iterations, so this times repeated passes over the same HUD.
  for (auto _ : state) UISystem::layout();
  state.counters["widgets"] = widgets;
}
BENCHMARK(BM_LayoutHud);

void BM_LayoutAndHitTestHud(benchmark::State& state) {
  setLogToStderr(false);
  Screen::reset();
  World w;
  buildHud(w);
  int hits = 0;
  for (auto _ : state) hits += UISystem::raycast({640, 300}).graphic != nullptr;  // raycast lays out first
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_LayoutAndHitTestHud);

void BM_DrawListHud(benchmark::State& state) {
  setLogToStderr(false);
  Screen::reset();
  World w;
  buildHud(w);
  // One list serves all iterations, so its construction is not part of the timing, and its size
  // can be read after the loop.
  UIDrawList dl;
  for (auto _ : state) {
    UISystem::buildDrawList(dl);
    benchmark::DoNotOptimize(dl.items.data());
  }
  state.counters["items"] = double(dl.items.size());
}
BENCHMARK(BM_DrawListHud);
}  // namespace

BENCHMARK_MAIN();
