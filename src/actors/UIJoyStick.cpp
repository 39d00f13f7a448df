#include "actors/UIJoyStick.h"

#include "platform/Log.h"
#include "platform/World.h"

namespace {
eng::Vec3 flat(eng::Vec3 v) { return {v.x, v.y, 0}; }
void place(eng::Ref<eng::Node>& n, eng::Vec3 p) {
  if (eng::Node* x = n.get()) x->setPosition(p);
}
}  // namespace

void UIJoyStick::start() {
  inst = this;
  if (!border.get())
    for (eng::Node* root : world()->roots())
      if (eng::Node* b = root->findDeep("border")) {
        border = b;
        break;
      }
  eng::Node* knob = aim.get();
  if (knob && knob->parent()) initPosition = flat(knob->parent()->position());
  r = (knob && border.get()) ? eng::distance(flat(knob->position()), flat(border->position())) : 0;
  if (r <= 0)
    eng::logError("INPUT", "UIJoyStick '", node()->name,
                  "': the element 'border' must lie away from the knob (radius ", r,
                  "); the joystick stays inert until fixed in the HUD scene");
}

void UIJoyStick::onEnable() {
  if (inst) OnDragEnd();
}
void UIJoyStick::onDisable() {
  if (inst) OnDragEnd();
}
void UIJoyStick::onDestroy() {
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
  if (!ready()) {
    moveDis = eng::Vec3::zero();
    return;
  }
  const eng::Vec3 q{p.x, p.y, 0};
  const eng::Vec3 off = q - centerPos;
  const eng::Vec3 knob = off.length() < r ? q : centerPos + off.normalized() * r;
  place(aim, knob);
  moveDis = (knob - centerPos) / r;
}

void UIJoyStick::OnDragEnd() {
  onMove = false;
  place(bg, initPosition);
  place(aim, initPosition);
  if (eng::Node* b = bg.get()) b->setActive(false);
}
