#pragma once
// Ground movement of a creature towards a destination, with the verbs of a
// navigation agent (destination, speed, turning speed, acceleration, stopping
// distance, next position, enabled). Until the navigation mesh service is
// wired in, it steers in a straight line over the ground plane and keeps the
// creature's height; it is stepped by its owner's frame update, so enemies
// move in the level map's order and a seeded fight repeats exactly.
#include "platform/Math.h"

namespace eng {
class Node;
}

struct CreatureNav {
  bool enabled = false;       ///< moving at all
  bool isStopped = false;     ///< halted but keeps its destination (frozen creatures)
  bool hasPath = false;       ///< a destination was set since the last stop
  eng::Vec3 destination;      ///< [wu, world]
  float speed = 1;            ///< top speed [wu/s, >= 0]
  float angularSpeed = 720;   ///< turning [deg/s, >= 0]
  float acceleration = 20;    ///< [wu/s^2, > 0]
  float stoppingDistance = 0.3f;  ///< stops this close to the destination [wu, >= 0]
  float curSpeed = 0;         ///< current speed [wu/s]

  void setDestination(eng::Vec3 d) {
    destination = d;
    hasPath = true;
  }
  /// Advances `n` by one frame of `dt` seconds towards the destination.
  void step(eng::Node* n, float dt);
  /// Where the creature stands after the last step (its node's position).
  eng::Vec3 nextPosition(const eng::Node* n) const;
  /// Horizontal distance left to the destination [wu] (0 without a path).
  float remainingDistance(const eng::Node* n) const;
};
