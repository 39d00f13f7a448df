// Buttons, toggles, sliders and event triggers driven by pointer input through the world's input phase.
#include <gtest/gtest.h>

#include "UIFixture.h"

using namespace eng;

namespace {
// Receives the calls that the template's widgets make by method name. The -1 in last means choose
// has not run yet.
struct Clicker : Component {
  int clicks = 0;
  int last = -1;
  void hit() { ++clicks; }
  void choose(int i) { last = i; }
};
FC_COMPONENT(Clicker);
// Registers the method under its name, so that a widget read from data can call it. The INT form
// below does the same for a method that takes a number, which the data supplies.
FC_UI_HANDLER(Clicker, hit);
FC_UI_HANDLER_INT(Clicker, choose);

// Returns the colour of the node's first draw item, or null if the node is not drawn. The pointer
// refers into the list, so it must be read before that list is built again.
const Color* tintOf(const UIDrawList& dl, uint64_t nodeId) {
  for (auto& it : dl.items)
    if (it.nodeId == nodeId) return &it.color;
  return nullptr;
}
}  // namespace

TEST_F(UITest, ButtonClicksOnlyWhenReleasedOverItWithoutADrag) {
  Node* c = canvas();
  Image* img = image(c, "Fire", {0, 0}, {100, 100});
  auto* b = img->node()->addComponent<Button>();
  int clicks = 0;
  b->onClick.addListener([&] { ++clicks; });
  const Vec2 centre{640, 360};

  struct Step { PointerInput::Kind kind; Vec2 at; };
  using K = PointerInput::Kind;
  // The steps of a case run in order with one pointer, and clicks is the total expected once they
  // are done. The wobble moves about 8.5 pixels, below the drag threshold of 10. The drag moves 15
  // and loses its click even though it is released back at the centre.
  struct Case { const char* name; std::vector<Step> steps; int clicks; };
  const Case cases[] = {
      {"tap", {{K::Down, centre}, {K::Up, centre}}, 1},
      {"small wobble", {{K::Down, centre}, {K::Move, centre + Vec2{6, 6}}, {K::Up, centre + Vec2{6, 6}}}, 1},
      {"drag cancels", {{K::Down, centre}, {K::Move, centre + Vec2{15, 0}}, {K::Up, centre}}, 0},
      {"released outside", {{K::Down, centre}, {K::Up, {100, 100}}}, 0},
      {"pressed outside", {{K::Down, {100, 100}}, {K::Up, centre}}, 0},
      {"cancelled touch", {{K::Down, centre}, {K::Cancel, centre}, {K::Up, centre}}, 0},
  };
  for (const Case& k : cases) {
    clicks = 0;
    // Each send steps a frame, so one event is fully handled before the next is queued.
    for (const Step& s : k.steps) send(s.kind, s.at, 3);
    EXPECT_EQ(clicks, k.clicks) << k.name;
    // A pointer left pressed would carry over into the next case, which uses the same id.
    EXPECT_FALSE(UISystem::isPressed(3)) << k.name;
  }

  // Pressed look while held, normal after; disabled look and no clicks when not interactable.
  UIDrawList dl;
  down(centre);
  UISystem::buildDrawList(dl);
  EXPECT_TRUE(b->isPressed());
  EXPECT_EQ(*tintOf(dl, img->node()->id()), b->pressedColor);
  up(centre);
  // The list is reused and tintOf takes the first match, so this check needs buildDrawList to
  // replace the old items, not add to them.
  UISystem::buildDrawList(dl);
  EXPECT_EQ(*tintOf(dl, img->node()->id()), Color::white());
  clicks = 0;
  b->interactable = false;
  down(centre);
  up(centre);
  EXPECT_EQ(clicks, 0);
  UISystem::buildDrawList(dl);
  EXPECT_EQ(tintOf(dl, img->node()->id())->a, b->disabledColor.a);
  // Turned on again so that only the group can be what stops the next click.
  b->interactable = true;
  c->addComponent<CanvasGroup>()->interactable = false;  // a group turns every widget below off
  down(centre);
  up(centre);
  EXPECT_EQ(clicks, 0);
}

TEST_F(UITest, TwoFingersPressTwoButtonsIndependently) {
  Node* c = canvas();
  auto* fire = image(c, "Fire", {300, 0}, {100, 100})->node()->addComponent<Button>();
  auto* skill = image(c, "Skill", {-300, 0}, {100, 100})->node()->addComponent<Button>();
  int f = 0, s = 0;
  fire->onClick.addListener([&] { ++f; });
  skill->onClick.addListener([&] { ++s; });
  // The buttons sit 300 units either side of the centre at 640, so their screen centres are 940
  // and 340.
  down({940, 360}, 0);
  down({340, 360}, 1);
  EXPECT_TRUE(fire->isPressed());
  EXPECT_TRUE(skill->isPressed());
  // A move of 20 pixels is over the threshold of 10 but still inside the button, which spans 290
  // to 390. The click is therefore lost to the drag and not to leaving the button.
  move({360, 360}, 1);  // finger 1 drags off: no click for the skill
  up({940, 360}, 0);
  up({360, 360}, 1);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(s, 0);
}

TEST_F(UITest, TogglesInAGroupKeepOneOn) {
  Node* c = canvas();
  auto* groupNode = box(c, "Tabs", {}, {600, 100});
  auto* group = groupNode->addComponent<ToggleGroup>();
  std::vector<Toggle*> tabs;
  std::vector<Image*> marks;
  for (int i = 0; i < 3; ++i) {
    // The tabs are centred at 440, 640 and 840 on screen; the taps below go to the last one.
    Image* bg = image(groupNode, "Tab", {float(i - 1) * 200, 0}, {150, 80});
    auto* t = bg->node()->addComponent<Toggle>();
    Image* mark = image(bg->node(), "Mark", {}, {20, 20});
    // The mark lies over the middle of its tab, just where the test taps, so it must let the
    // pointer through to the tab's image.
    mark->raycastTarget = false;
    t->graphic = mark;
    t->group = group;
    t->isOn = i == 0;
    tabs.push_back(t);
    marks.push_back(mark);
  }
  std::vector<bool> changes;
  tabs[2]->onValueChanged.addListener([&](bool on) { changes.push_back(on); });
  // The isOn flags were set directly as fields, and a layout pass is what carries them over to the
  // marks' enabled state. It has to run before the marks are checked, here and after the tap.
  UISystem::layout();
  EXPECT_FALSE(marks[2]->enabled());
  down({840, 360});
  up({840, 360});
  EXPECT_FALSE(tabs[0]->isOn);
  EXPECT_TRUE(tabs[2]->isOn);
  UISystem::layout();
  EXPECT_TRUE(marks[2]->enabled());
  EXPECT_FALSE(marks[0]->enabled());
  down({840, 360});  // the one that is on stays on
  up({840, 360});
  EXPECT_TRUE(tabs[2]->isOn);
  // Tapping the tab that is already on must not notify again, so the two taps leave a single
  // entry.
  EXPECT_EQ(changes, (std::vector<bool>{true}));
  // With this set, the same tap that had no effect before may switch the last tab off and leave
  // the group with none on.
  group->allowSwitchOff = true;
  down({840, 360});
  up({840, 360});
  EXPECT_FALSE(group->anyOn());
}

TEST_F(UITest, SliderFollowsThePointerAndMovesItsFill) {
  Node* c = canvas();
  Node* track = image(c, "Track", {}, {400, 40})->node();
  auto* s = track->addComponent<Slider>();
  // The fill starts with no size; the slider gives it its extent through fillRect.
  Node* fill = box(track, "Fill", {}, {});
  s->fillRect = fill->getComponent<RectTransform>();
  s->minValue = 0;
  s->maxValue = 10;
  s->wholeNumbers = true;
  s->value = 0;
  std::vector<float> seen;
  s->onValueChanged.addListener([&](float v) { seen.push_back(v); });
  // The track spans 440 to 840, so 100 pixels along its 400 is a quarter of the range 0..10.
  down({440 + 100, 360});  // a quarter along
  EXPECT_FLOAT_EQ(s->value, 3);  // 2.5 rounds up
  move({440 + 300, 360});
  move({2000, 360});  // far past the end: clamped
  up({2000, 360});
  EXPECT_FLOAT_EQ(s->value, 10);
  // The second value is 300 / 400 * 10 = 7.5, rounded to 8. The release at the same place adds no
  // entry, since the value did not change.
  EXPECT_EQ(seen, (std::vector<float>{3, 8, 10}));
  s->setValue(5);
  // The fill's frame is computed during layout, so without this call lastFrame would not yet
  // reflect the new value. Half the range fills half the track, from 440 to 640.
  UISystem::layout();
  UIRect fr = fill->getComponent<RectTransform>()->lastFrame().screenBounds();
  EXPECT_NEAR(fr.xMin, 440, 0.01f);
  EXPECT_NEAR(fr.xMax, 640, 0.01f);
}

TEST_F(UITest, WidgetsReadFromATemplateCallMethodsByName) {
  Node* root = world->instantiate("Test/ui_panel");
  ASSERT_NE(root, nullptr);
  auto* target = root->find("Logic")->getComponent<Clicker>();
  ASSERT_NE(target, nullptr);
  auto* label = root->find("Panel/Title")->getComponent<Label>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(root->find("Panel/Ok")->getComponent<Image>()->sprite, "image/icon/ok");
  // Ok sits 100 below the centre of a 1280x720 canvas; Pick is to its right.
  down({640, 260});
  up({640, 260});
  EXPECT_EQ(target->clicks, 1);
  down({840, 260});
  up({840, 260});
  // The 7 is the argument stored with the button in the template; nothing in this test sets it.
  EXPECT_EQ(target->last, 7);
  // The panel's group blocks nothing once hidden.
  root->find("Panel")->setActive(false);
  // No frame runs after the panel is hidden, so the hit test has to respect the inactive state at
  // once.
  EXPECT_FALSE(UISystem::isPointerOverUI({640, 260}));
}

TEST_F(UITest, BadWidgetFieldsStopTheLoadWithTheirPlace) {
  try {
    world->instantiate("Test/ui_bad");
    // Reached only if the load did not throw. The handler then checks that the error names the
    // faulty field, which is what lets someone find it in the data.
    FAIL() << "expected a data error";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("fillMethod"), std::string::npos) << e.what();
  }
}

TEST_F(UITest, EventTriggersForwardPressDragAndReleaseAndSurviveAFailingHandler) {
  Node* c = canvas();
  Node* area = image(c, "JoyArea", {-400, -200}, {400, 300})->node();
  auto* t = area->addComponent<EventTrigger>();
  // All three listeners write to one list, so the final comparison checks the order of the events
  // as well as their positions.
  std::vector<std::string> seen;
  t->down.addListener([&](const PointerEvent& e) { seen.push_back("down " + std::to_string(int(e.position.x))); });
  t->drag.addListener([&](const PointerEvent& e) { seen.push_back("drag " + std::to_string(int(e.position.x))); });
  t->endDrag.addListener([&](const PointerEvent&) { seen.push_back("end"); });
  down({240, 160}, 1);
  move({245, 160}, 1);  // inside the threshold: no drag yet
  // This is 30 pixels from the press, past the threshold of 10, so it gives the first drag event.
  // The release at 280 reports only the end, with no further drag.
  move({270, 160}, 1);
  up({280, 160}, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"down 240", "drag 270", "end"}));

  // A throwing click handler is logged; the next press works.
  auto* b = image(c, "Faulty", {300, 0}, {100, 100})->node()->addComponent<Button>();
  int clicks = 0;
  b->onClick.addListener([&] {
    // The counter goes up before the throw, so the failing click counts as the first and a total
    // of 2 proves that the second press reached the handler.
    if (++clicks == 1) throw std::runtime_error("boom");
  });
  down({940, 360});
  up({940, 360});
  down({940, 360});
  up({940, 360});
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(UISystem::isPressed(kMousePointer));
}
