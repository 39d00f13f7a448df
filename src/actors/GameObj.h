#pragma once
// The base of everything in a level that can be hit: hero, pet and enemies.
// Every hit goes through underAttack; every hit point (damage numbers, aim
// lines, projectiles) through getLoseBloodPos.
#include "platform/Math.h"
#include "platform/Node.h"

// A plain component: its owners call its frame steps (Root the hero's and
// the pet's, the level map the enemies'), so the World never updates it twice.
class GameObj : public eng::Component {
 public:
  bool isPet = false;    ///< the pet (set by GamePet::init)
  bool isActor = false;  ///< the hero (set by GameActor::start)
  bool isDead = false;   ///< attackers and queries skip dead objects
  bool isEnemy = false;  ///< an enemy (set by the enemy's set-up)
  bool isTower = false;  ///< declared kind flag; nothing sets it
  float hp = 0;          ///< current hit points (enemies; hero and pet keep theirs in the profile)
  float maxHp = 0;       ///< maximum hit points
  float atk_radio = 0;   ///< attack reach [wu]
  float radio = 0;       ///< body radius: attackers stop this far from the position [wu]

  /// Takes a hit from `e` (the attacker, may be null) of raw damage `atk`
  /// before the target's own armour rules; `isPosion` marks a poison tick.
  virtual void underAttack(GameObj* /*e*/, float /*atk*/, bool /*isPosion*/) {}
  /// World point where this object is hit [wu].
  virtual eng::Vec3 getLoseBloodPos() { return eng::Vec3::zero(); }
};
