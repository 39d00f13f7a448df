#include "combat/CreatureNav.h"

#include <algorithm>
#include <cmath>

#include "platform/Node.h"

void CreatureNav::step(eng::Node* n, float dt) {
  if (!n || !enabled || isStopped || !hasPath || dt <= 0) {
    curSpeed = 0;
    return;
  }
  eng::Vec3 p = n->position();
  eng::Vec3 to{destination.x - p.x, 0, destination.z - p.z};
  float dist = to.length();
  if (dist <= stoppingDistance) {
    curSpeed = 0;
    return;
  }
  curSpeed = std::min(speed, curSpeed + acceleration * dt);
  float stepLen = std::min(curSpeed * dt, dist - stoppingDistance);
  eng::Vec3 dir = to / dist;
  n->setPosition(p + dir * stepLen);
  eng::Quat want = eng::Quat::lookRotation(dir);
  n->setRotation(eng::rotateTowards(n->rotation(), want, angularSpeed * dt));
}

eng::Vec3 CreatureNav::nextPosition(const eng::Node* n) const { return n ? n->position() : eng::Vec3{}; }

float CreatureNav::remainingDistance(const eng::Node* n) const {
  if (!n || !hasPath) return 0;
  eng::Vec3 p = n->position();
  return std::hypot(destination.x - p.x, destination.z - p.z);
}
