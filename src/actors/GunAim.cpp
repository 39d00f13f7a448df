/*
 * Animates two HUD markers by fixed steps rather than elapsed time. GunAim is switched by
 * scaleOn() and scaleOff(), which only set mode and colour; fixedUpdate() then does the moving.
 * ZoomAim needs no trigger and loops by itself.
 */
#include "actors/GunAim.h"

#include <cmath>

#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/UI.h"

namespace {
void setColor(eng::Node* n, eng::Color c) {
  if (n)
    if (auto* g = n->getComponent<eng::Graphic>()) g->color = c;
}

/// Moves one tick along its axis (sign -1 for left/bottom) by `step`, outward
/// while below `limit` (step > 0) or inward while above it (step < 0).
void moveTick(eng::Node* n, bool vertical, float sign, float step, float limit) {
  if (!n) return;
  float& c = vertical ? n->localPosition.y : n->localPosition.x;
  const float d = std::fabs(c);
  // The limit is tested before the step, so a tick can pass it by less than one step: closing from
  // 60 by 2 stops at 14, not 15.
  if (step > 0 && d < limit) c += sign * step;
  if (step < 0 && d > limit) c += sign * step;
}
}  // namespace

void GunAim::fixedUpdate() {
  if (son) {
    ang += kSpinStep;
    if (eng::Node* h = heart.get()) h->localRotation = eng::Quat::euler(0, 0, ang);
    moveTick(l.get(), false, -1, uppeed, maxRange);
    moveTick(r.get(), false, 1, uppeed, maxRange);
    moveTick(t.get(), true, 1, uppeed, maxRange);
    moveTick(b.get(), true, -1, uppeed, maxRange);
    // Renewed on every spreading tick, so the closing delay runs from the last one.
    sonoffTime = eng::Time::time;
    return;
  }
  // The centre turns back at once, while the ticks wait for kCloseAfter.
  if (eng::Node* h = heart.get())
    h->localRotation = eng::slerp(h->localRotation, eng::Quat::identity(), kSpinBack);
  if (eng::Time::time - sonoffTime <= kCloseAfter) return;
  moveTick(l.get(), false, -1, -dnpeed, minRange);
  moveTick(r.get(), false, 1, -dnpeed, minRange);
  moveTick(t.get(), true, 1, -dnpeed, minRange);
  moveTick(b.get(), true, -1, -dnpeed, minRange);
}

void GunAim::scaleOn() {
  son = true;
  tint = {1, 0, 0, 1};
  applyTint();
}

void GunAim::scaleOff() {
  son = false;
  tint = eng::Color::white();
  // Resets only the stored angle; the node itself eases back in fixedUpdate().
  ang = 0;
  applyTint();
}

void GunAim::applyTint() {
  for (eng::Node* n : {heart.get(), l.get(), r.get(), t.get(), b.get()}) setColor(n, tint);
}

// A pulse lasts about 40 frames (1 to 1.8 by 0.02), but alpha reaches 0 after about 25, so the
// marker is unseen for the rest.
void ZoomAim::update() {
  scale += kGrow;
  if (scale >= kRestartAt) {
    scale = 1;
    color = {1, 0, 0, 1};
  }
  color.a -= kFade;
  if (eng::Node* n = img.get()) {
    n->localScale = {scale, scale, scale};
    setColor(n, color);
  }
}

FC_COMPONENT(GunAim, [](GunAim& g, const eng::Fields& f) {
  f.ref("heart", g.heart);
  f.ref("l", g.l);
  f.ref("r", g.r);
  f.ref("t", g.t);
  f.ref("b", g.b);
  g.minRange = f.getFloat("minRange", g.minRange);
  g.maxRange = f.getFloat("maxRange", g.maxRange);
  g.uppeed = f.getFloat("uppeed", g.uppeed);
  g.dnpeed = f.getFloat("dnpeed", g.dnpeed);
});
FC_COMPONENT(ZoomAim, [](ZoomAim& z, const eng::Fields& f) { f.ref("img", z.img); });
