/*
 * Turns presses, drags and releases into a knob offset measured in radii. build() creates the
 * elements and wires the pointer events, while a stick placed in a scene gets its references from
 * the component fields. start() publishes the instance and measures the rest position and radius
 * from where the elements lie, so the knob must still be at rest then. After that a press fixes
 * the centre, drags are measured from it, and a release hides the ring and returns the knob.
 */
#include "actors/UIJoyStick.h"

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UISystem.h"
#include "platform/UIWidgets.h"
#include "platform/World.h"

namespace {
eng::Vec3 flat(eng::Vec3 v) { return {v.x, v.y, 0}; }
/// Screen position of a UI element's pivot, or a plain node's position.
eng::Vec3 screenPos(const eng::Node* n) {
  if (auto* rt = n->getComponent<eng::RectTransform>()) {
    eng::Vec2 p = rt->screenPosition();
    return {p.x, p.y, 0};
  }
  return flat(n->position());
}
// An unresolved reference is skipped, so callers need not check the optional elements.
void place(eng::Ref<eng::Node>& n, eng::Vec3 p) {
  eng::Node* x = n.get();
  if (!x) return;
  if (auto* rt = x->getComponent<eng::RectTransform>())
    rt->setScreenPosition({p.x, p.y});
  else
    x->setPosition(p);
}
}  // namespace

FC_UI_HANDLER_EVENT(UIJoyStick, OnPointDown);
FC_UI_HANDLER_EVENT(UIJoyStick, OnDragIng);
FC_UI_HANDLER_EVENT(UIJoyStick, OnDragEnd);

UIJoyStick* UIJoyStick::build(eng::Node* area) {
  if (!area) return nullptr;
  // A second call returns the existing stick instead of adding another set of elements and
  // listeners.
  if (auto* j = area->getComponent<UIJoyStick>()) return j;
  auto rect = [](eng::Node* parent, const char* name, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos) {
    eng::Node* n = parent->createChild(name);
    auto* rt = n->addComponent<eng::RectTransform>();
    // With both anchors on one point the element keeps its own size and is placed relative to that
    // point of its parent.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->size = size;
    rt->anchoredPosition = pos;
    return n;
  };
  auto image = [](eng::Node* n, const char* sprite) {
    auto* img = n->addComponent<eng::Image>();
    img->sprite = sprite;
    img->raycastTarget = false;  // the area takes the touches
    return img;
  };
  eng::Node* ring = rect(area, "bg", {0, 0}, {kRingSize, kRingSize}, {kRestX, kRestY});
  image(ring, "image/ui/joystick_base");
  ring->setActive(false);
  // Stays put while the knob moves; start() reads the rest position from this parent.
  eng::Node* rest = rect(area, "stick", {0, 0}, {0, 0}, {kRestX, kRestY});
  eng::Node* knob = rect(rest, "knob", {0.5f, 0.5f}, {kKnobSize, kKnobSize}, {0, 0});
  image(knob, "image/ui/joystick_knob");
  // A marker without size: only its distance from the knob counts, which start() takes as the
  // radius.
  eng::Node* rim = rect(rest, "border", {0.5f, 0.5f}, {0, 0}, {kRadius, 0});
  UIJoyStick* j = area->addComponent<UIJoyStick>();
  j->aim = knob;
  j->bg = ring;
  j->border = rim;
  auto* trig = area->getComponent<eng::EventTrigger>();
  if (!trig) trig = area->addComponent<eng::EventTrigger>();
  // The listeners hold a reference rather than a raw pointer, so an event that arrives after the
  // stick is gone does nothing.
  eng::Ref<UIJoyStick> self = j;
  trig->down.addListener([self](const eng::PointerEvent& e) {
    if (UIJoyStick* s = self.get()) s->OnPointDown(e);
  });
  trig->drag.addListener([self](const eng::PointerEvent& e) {
    if (UIJoyStick* s = self.get()) s->OnDragIng(e);
  });
  trig->up.addListener([self](const eng::PointerEvent& e) {
    if (UIJoyStick* s = self.get()) s->OnDragEnd(e);
  });
  return j;
}

void UIJoyStick::OnPointDown(const eng::PointerEvent& e) { OnPointDown(e.position); }
void UIJoyStick::OnDragIng(const eng::PointerEvent& e) { OnDragIng(e.position); }
void UIJoyStick::OnDragEnd(const eng::PointerEvent&) { OnDragEnd(); }

void UIJoyStick::start() {
  inst = this;
  // Fallback for a scene that names no border. The first match in root order wins, so the name
  // should be unique.
  if (!border.get())
    for (eng::Node* root : world()->roots())
      if (eng::Node* b = root->findDeep("border")) {
        border = b;
        break;
      }
  eng::Node* knob = aim.get();
  // Without a knob or its parent, the configured initPosition stays in force.
  if (knob && knob->parent()) initPosition = screenPos(knob->parent());
  // A missing element gives 0, which makes ready() false.
  r = (knob && border.get()) ? eng::distance(screenPos(knob), screenPos(border.get())) : 0;
  if (r <= 0)
    eng::logError("INPUT", "UIJoyStick '", node()->name,
                  "': the element 'border' must lie away from the knob (radius ", r,
                  "); the joystick stays inert until fixed in the HUD scene");
}

void UIJoyStick::onEnable() {
  // inst is unset until a start() has run, so the first enable does not move elements to a rest
  // position not yet measured.
  if (inst) OnDragEnd();
}
void UIJoyStick::onDisable() {
  // Ends a touch cut short by disabling; with onMove left set, the hero would keep running.
  if (inst) OnDragEnd();
}
void UIJoyStick::onDestroy() {
  // Another stick may have taken over inst, so only the own entry is cleared.
  if (inst == this) inst = nullptr;
}

void UIJoyStick::OnPointDown(eng::Vec2 p) {
  if (eng::Node* b = bg.get()) b->setActive(true);
  centerPos = {p.x, p.y, 0};
  moveDis = eng::Vec3::zero();
  place(bg, centerPos);
  place(aim, centerPos);
  onMove = true;
}

void UIJoyStick::OnDragIng(eng::Vec2 p) {
  // Keeps the division by r below away from zero.
  if (!ready()) {
    moveDis = eng::Vec3::zero();
    return;
  }
  const eng::Vec3 q{p.x, p.y, 0};
  const eng::Vec3 off = q - centerPos;
  // With r = 90 and the centre at (200, 200), a finger at (380, 200) puts the knob at (290, 200)
  // and moveDis.x at 1; a finger at (245, 200) gives 0.5.
  const eng::Vec3 knob = off.length() < r ? q : centerPos + off.normalized() * r;
  place(aim, knob);
  moveDis = (knob - centerPos) / r;
}

void UIJoyStick::OnDragEnd() {
  // moveDis keeps its last value, so readers must check onMove first.
  onMove = false;
  place(bg, initPosition);
  place(aim, initPosition);
  if (eng::Node* b = bg.get()) b->setActive(false);
}

FC_COMPONENT(UIJoyStick, [](UIJoyStick& j, const eng::Fields& f) {
  f.ref("aim", j.aim);
  f.ref("bg", j.bg);
  if (f.has("border")) f.ref("border", j.border);
  j.initPosition = f.getVec3("initPosition", j.initPosition);
});
