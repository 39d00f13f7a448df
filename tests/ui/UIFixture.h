#pragma once
// A headless world with a clean UI system and the approximate glyph metrics.
#include "EngineFixture.h"
#include "platform/UI.h"
#include "platform/UISystem.h"
#include "platform/UIText.h"
#include "platform/UIWidgets.h"

class UITest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::UISystem::reset();
    eng::UISystem::dragThreshold = 10;
    eng::setGlyphMetrics(nullptr);
  }
  void TearDown() override {
    eng::UISystem::reset();
    EngineTest::TearDown();
  }
  /// A canvas matched on height to 1280x720.
  eng::Node* canvas(const char* name = "Canvas", int sortOrder = 0) {
    eng::Node* n = world->createNode(name);
    n->addComponent<eng::Canvas>()->sortOrder = sortOrder;
    return n;
  }
  /// A child with a RectTransform of `size` centred at `pos` from the parent's centre.
  eng::Node* box(eng::Node* parent, const char* name, eng::Vec2 pos, eng::Vec2 size) {
    eng::Node* n = parent->createChild(name);
    auto* rt = n->addComponent<eng::RectTransform>();
    rt->anchoredPosition = pos;
    rt->size = size;
    return n;
  }
  eng::Image* image(eng::Node* parent, const char* name, eng::Vec2 pos, eng::Vec2 size) {
    return box(parent, name, pos, size)->addComponent<eng::Image>();
  }
  // Pointer input through the engine's input phase, one frame per event.
  void down(eng::Vec2 p, int id = eng::kMousePointer) { send(eng::PointerInput::Kind::Down, p, id); }
  void move(eng::Vec2 p, int id = eng::kMousePointer) { send(eng::PointerInput::Kind::Move, p, id); }
  void up(eng::Vec2 p, int id = eng::kMousePointer) { send(eng::PointerInput::Kind::Up, p, id); }
  void send(eng::PointerInput::Kind k, eng::Vec2 p, int id) {
    eng::UISystem::queue({k, id, p, {}});
    world->step(1.0f / 60);
  }
  static std::string hitName(eng::Vec2 p) {
    eng::UIHit h = eng::UISystem::raycast(p);
    return h.node ? h.node->name : "";
  }
};
