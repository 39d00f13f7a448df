#pragma once
// The three projectiles of a level: the hero's pooled tracer (ActorBullet),
// the single thrown-skill grenade (ActorGrenade) and the creature projectile
// of ranged enemies and pets (Bullet). Each moves in its own frame update and
// hands its hit to the level manager.
#include <cstdint>
#include <vector>

#include "combat/SceneManager.h"
#include "platform/Math.h"
#include "platform/Node.h"

class Enemy;
class GameObj;

class ActorBullet : public eng::Behaviour {
 public:
  static constexpr float kAtOnce = 1.0f;       ///< closer than this horizontally: hit without flying [wu]
  static constexpr float kArrive = 0.3f;       ///< arrival distance in flight [wu]
  static constexpr float kMinFlight = 1e-4f;   ///< shorter flight times arrive at once [s]
  static constexpr float kRicochetRange = 6;   ///< [wu]
  static constexpr float kRicochetSlow = 0.75f, kRicochetMinSpeed = 10;  ///< [wu/s]
  static constexpr float kRicochetShare = 0.7f;
  static constexpr float kSplashShare = 0.5f;

  int mode = -1;
  float spd = 0;
  eng::Vec3 voff;
  eng::Vec3 _newPos;
  eng::Ref<Enemy> enemy;
  eng::Vec3 endPos, end;
  float damPct = 1;
  std::vector<uint64_t> enemyIds;
  int refTime = 1;
  bool isFree = true;
  bool autoDes = false;
  /// The target's hit point while it was last alive: a tracer whose target
  /// died or went away flies on to it.
  eng::Vec3 lastHitPoint;
  bool arriveNow = false;
  bool chasing = false;  ///< the shot has (or had) an enemy target

  void setTarget(Enemy* e, eng::Vec3 start, eng::Vec3 pos);
  void release();
  void update() override;

 private:
  eng::Vec3 targetPoint();
  void aim(eng::Vec3 from);
  void arrive();
};

class ActorGrenade : public eng::Behaviour {
 public:
  static constexpr float kAtOnce = 1.0f;     ///< [wu]
  static constexpr float kMinFlight = 1e-4f; ///< [s]
  static constexpr float kFallLimit = 20;    ///< lands once this far below its aim [wu]
  static constexpr float kRayFactor = 1.5f;
  static constexpr float kSkillRadius = 6, kOtherRadius = 4;  ///< [wu]
  static constexpr float kDamagePct = 0.15f, kDamage = 100;
  static constexpr int MODE_POISON = 11, MODE_ICE = 12, MODE_BLAST = 13;

  float g = -9.8f;
  int mode = 99;
  float spd = 12;
  eng::Vec3 speed;
  eng::Vec3 Gravity;
  float dTime = 0;
  eng::Ref<Enemy> enemy;
  eng::Vec3 endPos, end;
  float damPct = 1;
  bool flying = false;

  void setTarget(Enemy* e, eng::Vec3 start, eng::Vec3 pos, int m);
  void release();
  void update() override;
  void land();
};

class Bullet : public eng::Behaviour {
 public:
  static constexpr float kHitDistance = 0.5f;  ///< [wu]
  static constexpr float kRangeFactor = 5;
  static constexpr int kHitEffect = 9;

  eng::Ref<GameObj> spender, receiver;
  float attack = 0;
  float spd = 6;
  eng::Vec3 _newPos;
  bool follow = false;
  float maxDis = 0;
  bool hadAttack = false;
  eng::Ref<Enemy> e;
  bool init = false;
  /// The spender was a pet: its figures at launch.
  bool fromPet = false;
  PetAttackStats petStats;
  float lifeLeft = SceneManager::kProjectileLife;  ///< [s]

  void setTarget(GameObj* s, float atk, GameObj* r, float speed, eng::Vec3 tagPos, float dist, bool fol);
  void update() override;

 private:
  void expire();
};
