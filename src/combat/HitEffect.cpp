/*
 * Times an impact effect on the game clock; its node is hidden at the first fixed step after the
 * delay.
 */
#include "combat/HitEffect.h"

#include "platform/Registry.h"
#include "platform/Time.h"

void HitEffect::start(eng::Vec3 pos, float d) {
  alive = true;
  node()->setPosition(pos);
  startTime = float(eng::Time::time);
  delay = d;
  node()->setActive(true);
}

void HitEffect::fixedUpdate() {
  if (alive && eng::Time::time - startTime >= delay) alive = false;
  if (!alive) node()->setActive(false);
}

FC_COMPONENT(HitEffect);
