#pragma once
// Ground movement of a creature towards a destination, with the verbs of a
// navigation agent (destination, speed, turning speed, acceleration, stopping
// distance, next position, enabled).
//
// When the creature's node carries an eng::NavAgent and the level has a
// navigation mesh, the agent walks the mesh (settings are handed to it every
// frame, the crowd moves it in the navigation phase). Otherwise - scenes
// without walkable geometry, creatures without an agent - it steers in a
// straight line over the ground plane at its own height, stepped by the
// owner's frame update, so a seeded fight still repeats exactly.
#include "platform/Math.h"
#include "platform/Object.h"

namespace eng {
class Node;
class NavAgent;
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
  /// Crowd avoidance of the mesh agent (eng::NavAgent::avoidanceQuality, 0..3).
  int avoidanceQuality = 3;
  /// Crowd separation of the mesh agent (eng::NavAgent::separationWeight, >= 0;
  /// 0 closes in on the destination, shoulder to shoulder with others).
  float separation = kSeparation;
  static constexpr float kSeparation = 2;  ///< the agent's default
  /// Paused, the mesh agent is not pushed aside by others (eng::NavAgent::holdsGround).
  bool holdGround = false;
  eng::Ref<eng::NavAgent> nav;  ///< the mesh agent, when the creature has one

  /// Takes the NavAgent of `n` (if any) and gives it this mover's settings.
  void bind(eng::Node* n);
  void setDestination(eng::Vec3 d);
  /// True while the mesh agent does the walking.
  bool onMesh() const;
  /// False when the mesh agent found no way to the destination.
  bool pathValid() const;
  /// Advances `n` by one frame of `dt` seconds towards the destination.
  void step(eng::Node* n, float dt);
  /// Where the creature stands after the last step (its node's position).
  eng::Vec3 nextPosition(const eng::Node* n) const;
  /// Horizontal distance left to the destination [wu] (0 without a path).
  float remainingDistance(const eng::Node* n) const;
};
