#pragma once
// The level manager: one object for the whole run. It holds the current city
// and the level-mode flags, goes to a city and back to the hall, forwards the
// frame update and the dead-enemy pass to the registered level map, answers
// the enemy queries, runs the hero's shot pipeline after aiming (pooled
// tracers, hit roll, splash, ricochet, thrown skills), launches creature
// projectiles, resolves the pet's hits, spreads hate, sends enemies home when
// the hero changes floor, and shows the shared combat effects (pooled hit
// effects, lock rings, trails, skill auras, the NPC focus ring).
//
// Every enemy walk goes through the level map's enemyMap in its own order and
// does nothing (answers none or false) while no level map is registered.
#include <cstdint>
#include <string>
#include <vector>

#include "combat/CombatRules.h"
#include "platform/Math.h"
#include "platform/Node.h"

class ModelCity;
class SceneMap;
class Enemy;
class GameObj;
class GamePet;
class BornPoint;
class ActorBullet;
class ActorGrenade;
class HitEffect;

/// The pet's attack figures at the moment it attacked (a projectile carries
/// them so the hit does not depend on a pet re-created meanwhile).
struct PetAttackStats {
  float m_atk = 0;
  float m_hit = 0;   ///< [%]
  float m_crit = 0;  ///< [%]
};

class SceneManager : public eng::Component {
 public:
  // --- tunables -------------------------------------------------------------
  static constexpr float kMissDamage = combat::kMissDamage;  ///< a miss still engages the enemy
  static constexpr float kCritFactor = combat::kCritFactor;
  static constexpr float kSplashHeight = 4.0f;    ///< splash and area reach up and down [wu]
  static constexpr float kPetHeight = 1.5f;       ///< pet range = this × shot range
  static constexpr float kSpreadMinDistance = 5;  ///< spread fires three beyond this [wu]
  static constexpr int kSpreadCount = 3;
  static constexpr float kSpreadSpeed = 0.85f, kHomingSpeed = 0.7f;
  static constexpr float kSpreadOffset = 2;       ///< aim scatter of extra projectiles [wu]
  static constexpr float kProjectileLife = 6;     ///< creature projectiles live at most [s]
  static constexpr float kRingHeight = 0.05f, kNpcRingHeight = 0.1f;  ///< [wu]
  static constexpr float kRayExtra = 0.1f;        ///< shot ray reaches past the aim point [wu]
  static constexpr float kFreeShotReach = 3;      ///< shot without target: this × range
  static constexpr int SOUND_NONE = -1;

  // --- class-wide -----------------------------------------------------------
  static inline SceneManager* inst = nullptr;
  /// The city being played, or none in the hall.
  static inline const ModelCity* curCity = nullptr;
  static inline std::vector<eng::Ref<BornPoint>> caveBornPoint;
  static inline std::vector<Enemy*> renemyList;
  static inline std::vector<eng::Ref<HitEffect>> effectList;
  static inline int curLevel = 0, bossLevelId = 0, bossLevel = 0, nextStep = 0;
  static inline bool levelPass = false;
  static inline int isDeathCave = 0, isTower = 0, isForgetTemple = 0, isTreasureRoom = 0;
  static inline bool hadBoss = false;

  // --- templates (resource paths; empty = none) and scene objects -----------
  std::vector<std::string> bulletPref;     ///< tracer of bullet id n at n - 1
  std::vector<std::string> bulletHitPref;  ///< hit effect of bullet id n at n - 1
  std::vector<float> bulletHitDealy;       ///< display time of hit effect n - 1 [s]
  std::string bulletNormal, bulletIce, bulletPoison;
  std::string autoObjRingPref, autoObjRingElitePref, autoObjRingBossPref;
  std::string tailBluePref, tailGreenPref, tailYellowPref, tailRedPref;
  std::vector<std::string> skillEffectPref;
  eng::Ref<eng::Node> npcRing;
  eng::Ref<ActorGrenade> grenade;

  // --- runtime --------------------------------------------------------------
  /// The level map of the loaded scene (registered by the map itself).
  eng::Ref<SceneMap> sceneMap;
  std::vector<eng::Ref<ActorBullet>> actorBulletList;

  void awake() override { inst = this; }
  void onDestroy() override {
    if (inst == this) inst = nullptr;
  }
  /// Clears the class-wide state (tests).
  static void resetStatics();

  // --- frame ----------------------------------------------------------------
  /// Frame update (called by Root): runs the level map.
  void update();
  /// The 0.1 s dead-enemy pass.
  void updateDeadEnemy();
  /// True when a city is played, a map is registered and a living enemy is engaged.
  bool isFightState() const;

  // --- queries --------------------------------------------------------------
  Enemy* getNearEnemy();
  Enemy* getRandomFightingEnemy();
  Enemy* getActortEnemy();
  /// Nearest living enemy within r of pos (3D, inclusive) whose identity is not in `except`.
  Enemy* getOneNearTarget(eng::Vec3 pos, float r, const std::vector<uint64_t>& except);

  // --- lock pass and aim ----------------------------------------------------
  void testTarget();
  void lockEnemy(Enemy* e);
  void unlockEnemy();
  void shotEnemy(Enemy* e);

  // --- hero shots -----------------------------------------------------------
  void gunShotBullet(Enemy* e, eng::Vec3 start, eng::Vec3 end);
  void shotTarget(Enemy* e, float dmgPct);
  void attackRangeTarget(GameObj* obj, eng::Vec3 pos, float r, float dam, bool stun, Enemy* except);
  void throwGrenade(Enemy* e, int id);
  void attackRangeTargetByPct(GameObj* obj, eng::Vec3 pos, float r, float dampct, float dam, bool cold, bool poison,
                              bool attack);

  // --- creature projectiles and pet hits -------------------------------------
  void bulletShot(GameObj* spender, eng::Vec3 pos, float atk, GameObj* recevier, float speed, float dist);
  void enemyUnderPetAttack(Enemy* e, GamePet* p);
  /// The pet hit with figures taken when the attack started.
  void enemyUnderPetAttack(Enemy* e, GamePet* p, const PetAttackStats& s);

  // --- hate and floors ------------------------------------------------------
  void reduceHate(float h);
  void clearHightHate(int high);

  // --- transitions ----------------------------------------------------------
  void gotoCity(const ModelCity* mc);
  void gotoHall();

  // --- effects --------------------------------------------------------------
  void playHitEft(int bulletId, eng::Vec3 pos);
  eng::Node* playSkillEft(eng::Node* o, int skillId, float yoff);
  void addTailEffect(eng::Node* o, int type);
  void addEnemyRing(Enemy* e);
  void focusNPC(eng::Node* n);
  void unFocusNPC(eng::Node* n);
  void clearRings();
  void sceneChanged() { clearRings(); }
  /// The templates of the shared combat effects above (tracers, hits, rings,
  /// trails, skills), each once, for the loading screen to read ahead.
  std::vector<std::string> effectTemplates() const;
  /// The templates the next scene builds for the player: the profile's hero,
  /// pet and gun as they stand now (read ahead like the effects).
  static std::vector<std::string> actorTemplates();

 private:
  eng::Node* spawn(const std::string& path, eng::Vec3 pos, eng::Quat rot, eng::Node* parent);
};
