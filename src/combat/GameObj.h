#pragma once
// The hittable base of hero, pet and enemies. Every hit in a level is handed
// to a target's underAttack; every point where something is hit (projectile
// aim, damage numbers, aim lines) comes from getLoseBloodPos.
//
// Attackers keep targets as eng::Ref<GameObj> (the target may be destroyed at
// any frame end) and tell the kinds apart by the flags below.
#include "platform/Math.h"
#include "platform/Node.h"

class GameObj : public eng::Component {
 public:
  bool isPet = false;    ///< the pet (set by the pet's set-up)
  bool isActor = false;  ///< the hero (set when the hero starts)
  bool isDead = false;   ///< attackers and queries skip dead objects
  bool isEnemy = false;  ///< an enemy (set by Enemy::init)
  bool isTower = false;  ///< kind flag kept for data; nothing sets it
  float hp = 0;          ///< current hit points (enemies; hero and pet keep theirs in the profile)
  float maxHp = 0;       ///< maximum hit points
  float atk_radio = 0;   ///< attack reach [wu]
  float radio = 0;       ///< body radius: attackers stop this far from the position [wu]

  /// A hit from `e` (may be null) of raw damage `atk` before the target's own
  /// armour rules; `isPosion` marks a poison tick. The base ignores hits.
  virtual void underAttack(GameObj* /*e*/, float /*atk*/, bool /*isPosion*/) {}
  /// World point where this object is hit [wu]. The base answers the origin.
  virtual eng::Vec3 getLoseBloodPos() { return eng::Vec3::zero(); }
  /// World position of the object's node (origin without a node).
  eng::Vec3 position() const { return node() ? node()->position() : eng::Vec3::zero(); }
};
