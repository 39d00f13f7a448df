#pragma once
// A hostile creature of a level (zombie, animal, elite or boss): wanders near
// home, sees the hero or the pet, rallies its neighbours, chases, strikes in
// melee or with projectiles, splits its attention by a hate balance, suffers
// poison and cold, goes home healed when the hero dies, and when killed lies,
// blinks out and pays its reward. The level map creates it, calls init and
// then update every frame; the engine does not update it by itself.
//
// Counters named in frames (idleTime, restTime, findPathDealy,
// scopeCheckTime) count calls of update; the others are seconds of game time.
#include <string>

#include "combat/CreatureNav.h"
#include "combat/GameObj.h"
#include "platform/Math.h"

class ModelEnemy;
class MyAnimator;

class Enemy : public GameObj {
 public:
  // --- states (tstate) ------------------------------------------------------
  static constexpr int STATE_IDLE = 0;
  static constexpr int STATE_WALK_RANDOM = 1;
  static constexpr int STATE_CATCH_ENEMY = 2;
  static constexpr int STATE_ON_DIE = 3;
  static constexpr int STATE_ATTACK = 4;
  static constexpr int STATE_GO_BACK = 6;
  static constexpr int STATE_WATCH = 7;
  static constexpr int STATE_EATING = 8;   ///< never entered
  static constexpr int STATE_STUN = 9;     ///< never entered
  static constexpr int STATE_RUNAWAY = 10; ///< never entered
  static constexpr int STATE_GO_TOWER = 11;///< never entered
  static constexpr int STATE_FLASH = 12;

  // --- tunables -------------------------------------------------------------
  static constexpr float kArriveWalk = 0.5f;      ///< wander target reached [wu]
  static constexpr float kArriveWatch = 0.6f;     ///< patrol target reached [wu]
  static constexpr float kArriveHome = 0.6f;      ///< home reached [wu]
  static constexpr float kArriveHeight = 1.0f;    ///< height tolerance of arrival [wu]
  static constexpr int kPathEvery = 10;           ///< chase frames between path requests
  static constexpr int kScopeEvery = 10;          ///< sight test runs on every 11th call
  static constexpr float kTurnBlend = 0.2f;       ///< share of the turn per attack frame
  static constexpr float kReachSlack = 0.1f;      ///< extra reach when a cycle ends [wu]
  static constexpr float kGoHomeSpeed = 1.5f;     ///< times run_speed on the way home
  /// Chasing or attacking enemies this close to the hero steer round one
  /// another with the crowd's full avoidance; others walk with the low one
  /// (the crowd's cost is mostly that sampling) [wu].
  static constexpr float kFullAvoidanceRange = 12.0f;
  /// A chasing or attacking enemy this much farther than its reach from its
  /// target, or nearer, keeps no distance from the others in the crowd: their
  /// push apart would hold it short of its reach, most of all beside a wall,
  /// where they share half the room round the target [wu].
  static constexpr float kCloseInRange = 3.0f;
  /// Within kCloseInRange of its reach the chase heads for the point this share
  /// of the reach from the target on the enemy's own side, not for the target's
  /// middle that the others crowd into.
  static constexpr float kApproachShare = 0.5f;
  /// Longest walk home before the enemy is put home at once [s]. Without it an
  /// enemy that cannot arrive would stay unhittable and the level never pass.
  static constexpr float kGoHomeTimeout = 12.0f;
  static constexpr float kHateRadius = 6.0f;      ///< hate spread radius [wu]
  static constexpr float kPetHateFactor = 1.3f;
  static constexpr float kPetHateSpread = 0.2f;
  static constexpr float kPetHateFallback = 1000;  ///< hate when a dead pet hands over to the hero
  static constexpr float kLieTime = 2.0f;         ///< body lies this long before blinking [s]
  static constexpr float kFlashFirst = 0.5f;      ///< first visible blink [s]
  static constexpr float kFlashHidden = 0.1f;     ///< hidden gap between blinks [s]
  static constexpr float kFlashShrink = 0.03f;    ///< each visible blink is this much shorter [s]
  static constexpr float kColdTime = 5.0f;        ///< chill or freeze [s]
  static constexpr float kChillFactor = 0.8f;
  static constexpr float kPoisonTime = 20.0f, kPoisonTimeStrong = 14.0f;  ///< ordinary / elite and boss [s]
  static constexpr float kPoisonTick = 1.0f;      ///< [s]
  static constexpr float kIdleCryHeroRange = 40;  ///< idle cries only this near the hero [wu]
  static inline const eng::Vec3 kHiddenPos{9999, -99999, 9999};

  // --- identity -------------------------------------------------------------
  int enemyId = 0;
  const ModelEnemy* me = nullptr;
  bool isElite = false, isBoss = false;
  int poisonType = 0;  ///< 0 plain, 1 ice, 2 poison
  int atkMode = 0;     ///< 0 melee, 1 ranged, 2 spread, 3 homing
  int tstate = STATE_IDLE;

  // --- stats ----------------------------------------------------------------
  float move_speed = 0.3f, run_speed = 1;
  float bakSpd = 0, bakAtk = 0;
  float m_atk = 0;
  float maxAtkDelay = 1;
  float bulletSpeed = 6;
  float scope = 5;
  eng::Vec3 highvec;

  // --- home -----------------------------------------------------------------
  eng::Vec3 born, atkPoint, tgtPos, watchPoint;
  float xx = 0, zz = 0;

  // --- fight ----------------------------------------------------------------
  bool hadEnemy = false;
  eng::Ref<GameObj> myEnemy;
  float hate = 0;
  bool cryed = false;
  float atkRange = 0;
  float atk_delay = 0;
  bool hadAttack = false;
  int findPathDealy = 0;
  int restTime = 0, idleTime = 200;
  int scopeCheckTime = 0;
  float goBackTime = 0;  ///< seconds on the way home

  // --- lock pass ------------------------------------------------------------
  eng::Ref<eng::Node> lockRing;
  bool inShotRange = false, inPetRange = false;
  float dis = 0;
  eng::Ref<eng::Node> mapIcon;

  // --- poison and cold ------------------------------------------------------
  bool onPosion = false;
  float startPosionTime = 0, lastPosionHurtTime = 0, posionDealy = 0, posionDmg = 1;
  eng::Ref<GameObj> posionSpender;
  bool onCold = false, onFraze = false;
  float startColdTime = 0, coldDealy = 0;

  // --- death ----------------------------------------------------------------
  float deadTime = 0;
  eng::Vec3 deadPos;
  bool flashShow = true;
  float flashDealy = 1;
  bool hadeDrop = false;

  // --- parts ----------------------------------------------------------------
  CreatureNav agent;
  eng::Ref<MyAnimator> ani;

  // --- shared by all enemies ------------------------------------------------
  static inline float cryTime = -1000;
  static inline int lastNodrop = 0, lastNodrop1 = 0;
  static inline float dis_0 = 0;
  static void resetStatics() {
    cryTime = -1000;
    lastNodrop = 0;
    lastNodrop1 = 0;
    dis_0 = 0;
  }

  // --- operations -----------------------------------------------------------
  /// Set-up from enemy row `id` of the current city. False (logged) when the
  /// row does not exist; the enemy is then left dead so that nothing waits on it.
  bool init(int id, bool isElite, bool isBoss, int p, int a);
  void setBornPoint(eng::Vec3 b, float xx, float zz);
  eng::Vec3 getBornPoint() const { return born; }
  eng::Vec3 getLoseBloodPos() override;
  void update();
  void underAttack(GameObj* obj, float dmg, bool isPosion) override;
  void reduceHate(float h);
  void addHate(GameObj* obj, float d);
  void causeHate(GameObj* obj, float h);
  void onCry(GameObj* obj);
  void setCold();
  void setGreenPosion(GameObj* o);
  void resetColor();
  void changeStateIdle();
  void changeStateWalk();
  void changeStateWatch();
  void changeStateCatch();
  void changeStateAttack();
  void changeStateGoBack();
  void changeStateDie();
  void deadLogic();
  bool inScope();
  bool outScope();
  static bool onNavEnd(const CreatureNav& agent, const eng::Node* n, eng::Vec3 d, float dis);
  /// True while this enemy is frozen solid (its state machine stops).
  bool frozen() const { return onFraze && !isDead; }

 private:
  void updatePosion();
  void updateCold();
  /// Crowd avoidance for this frame (see kFullAvoidanceRange).
  int avoidanceQuality();
  /// Crowd separation for this frame (see kCloseInRange).
  float separation();
  /// Within `reach` of `t` across (a circle, as the attack's own check) and
  /// kArriveHeight up or down.
  bool inReach(eng::Vec3 t, float reach) const;
  /// Where the chase heads (see kApproachShare) [wu, world].
  eng::Vec3 approachPoint(GameObj* target);
  void stepIdle();
  void stepWalk();
  void stepWatch();
  void stepCatch();
  void stepAttack();
  void stepGoBack();
  void stepDie();
  void stepFlash();
  float meleeReach(GameObj* target) const;
  void engageHero();
  void idleCry();
  void attackCry();
  void catchCry();
  bool cryReady(float gap);
  void playCry(int id);
};
