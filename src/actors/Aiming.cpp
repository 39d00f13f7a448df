/*
 * Works out where one shot ends: shotLine picks a direction, asks the ray function what lies in
 * between and returns start, end and target.
 */
#include "actors/Aiming.h"

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "platform/Node.h"

#if __has_include("platform/Physics.h")
#include "platform/Physics.h"
#define FC_HAVE_PHYSICS 1
#endif

namespace aim {

bool physicsRay(eng::Vec3 origin, eng::Vec3 dir, float maxDistance, eng::Vec3& point, eng::Node*& hitNode) {
#ifdef FC_HAVE_PHYSICS
  // The shooter's own capsule and the pet never stop a shot.
  for (const eng::RaycastHit& hit : eng::Physics::raycastAll(origin, dir, maxDistance)) {
    eng::Node* n = hit.node();
    if (!n) continue;
    eng::Node* root = n->root();
    // The test is made on the root, so a hit on a child part of the hero or pet is skipped too.
    if (root->getComponent<GameActor>() || root->getComponent<GamePet>()) continue;
    point = hit.point;
    hitNode = n;
    return true;
  }
  return false;
#else
  (void)origin, (void)dir, (void)maxDistance, (void)point, (void)hitNode;
  return false;
#endif
}

ShotLine shotLine(GameObj* e, eng::Vec3 m, eng::Vec3 heroForward, float range, const RayFn& ray) {
  ShotLine s;
  s.start = m;
  eng::Vec3 point;
  eng::Node* hitNode = nullptr;
  if (e && !e->isDead) {
    const eng::Vec3 p = e->getLoseBloodPos();
    const eng::Vec3 to = p - m;
    const float len = to.length();
    // A muzzle on the hit point gives no direction to normalise; the hero's forward avoids the
    // division by zero.
    const eng::Vec3 dir = len > 1e-6f ? to / len : heroForward;
    const bool hit = ray(m, dir, len + kRayOvershoot, point, hitNode);
    // Another enemy in the way still lets the shot reach the locked one.
    if (!hit || (hitNode && hitNode->root()->tag == kEnemyTag)) {
      s.end = p;
      s.target = e;
    } else {
      s.end = point;  // the wall takes the shot
    }
    return s;
  }
  // A zero forward falls back to the world's forward, since it cannot be normalised.
  eng::Vec3 f = heroForward.sqrLength() > 1e-12f ? heroForward.normalized() : eng::Vec3::forward();
  // With a range of 10, a free shot that meets nothing ends 30 units away.
  const float far = kFreeShotRanges * range;
  s.end = ray(m, f, far, point, hitNode) ? point : m + f * far;
  return s;
}

}  // namespace aim
