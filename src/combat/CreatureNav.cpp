/*
 * Moves a creature's node towards a destination, either through a mesh agent or by straight
 * steering. step picks the way anew each frame: with an agent on the mesh it passes on the
 * settings and leaves the walking to it, otherwise it moves and turns the node itself. bind has to
 * run first for an agent to be used.
 */
#include "combat/CreatureNav.h"

#include <algorithm>
#include <cmath>

#include "platform/Navigation.h"
#include "platform/Node.h"

void CreatureNav::bind(eng::Node* n) {
  nav = n ? n->getComponent<eng::NavAgent>() : nullptr;
  if (eng::NavAgent* a = nav.get()) a->stoppingDistance = stoppingDistance;
}

bool CreatureNav::onMesh() const {
  eng::NavAgent* a = nav.get();
  return a && a->isOnNavMesh();
}

void CreatureNav::setDestination(eng::Vec3 d) {
  destination = d;
  hasPath = true;
  if (onMesh()) nav->setDestination(d);
}

bool CreatureNav::pathValid() const {
  if (!hasPath) return false;
  if (!onMesh()) return true;
  // A path still being worked out counts as valid, so a caller does not give up too early.
  return nav->pathPending() || nav->pathStatus() != eng::NavPathStatus::Invalid;
}

void CreatureNav::step(eng::Node* n, float dt) {
  if (eng::NavAgent* a = nav.get(); a && a->isOnNavMesh()) {
    a->speed = speed;
    a->angularSpeed = angularSpeed;
    a->acceleration = acceleration;
    a->stoppingDistance = stoppingDistance;
    a->isStopped = !enabled || isStopped || !hasPath;
    a->avoidanceQuality = avoidanceQuality;
    a->separationWeight = separation;
    a->holdsGround = holdGround;
    return;
  }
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
  // Cuts the last step at the stopping ring: 0.35 away with a stopping distance of 0.3 moves at
  // most 0.05. The early return above also keeps dist above zero for the division.
  float stepLen = std::min(curSpeed * dt, dist - stoppingDistance);
  eng::Vec3 dir = to / dist;
  n->setPosition(p + dir * stepLen);
  eng::Quat want = eng::Quat::lookRotation(dir);
  n->setRotation(eng::rotateTowards(n->rotation(), want, angularSpeed * dt));
}

eng::Vec3 CreatureNav::nextPosition(const eng::Node* n) const {
  if (onMesh()) return nav->nextPosition();
  return n ? n->position() : eng::Vec3{};
}

float CreatureNav::remainingDistance(const eng::Node* n) const {
  if (!n || !hasPath) return 0;
  eng::Vec3 p = n->position();
  return eng::pmath::hypot(destination.x - p.x, destination.z - p.z);
}
