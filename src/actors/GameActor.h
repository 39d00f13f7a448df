#pragma once
// The hero. Derives its stats from the gun, hero and talent rows; fires at the
// gun's cadence while energy lasts; casts skills; regenerates once a second
// outside fights; takes hits through armour; can be poisoned; dies. Its hit
// points, energy and stamina live in the profile and change only through the
// save store. Root drives update(); Root's 0.1 s routine calls testTarget()
// and recHp(). Movement, facing, animation and camera are its body's (HeroMotion,
// implemented by ThirdPersonControl).
#include "combat/GameObj.h"
#include "platform/Math.h"
#include "platform/Node.h"

class Enemy;
class ShotPoint;  // combat/LevelProps.h: the gun model's muzzle marker
class HeroMotion;
class ModelGun;
class ModelHero;

/// The muzzle flash: `bindPos` is the flash object, `lastTime` when it was last shown [s].
class GunFire : public eng::Component {
 public:
  eng::Ref<eng::Node> bindPos;
  double lastTime = 0;
};

class GameActor : public GameObj {
 public:
  // --- states -----------------------------------------------------------------
  static constexpr int STATE_IDLE = 0;
  static constexpr int STATE_RUN = 1;
  static constexpr int STATE_FIRE_RUN = 2;
  static constexpr int STATE_DEAD = 3;
  static constexpr int STATE_FIRE_STAND = 4;
  static constexpr int STATE_GRENADE = 5;  ///< every thrown skill
  static constexpr int STATE_ROLL = 6;

  // --- tunables ---------------------------------------------------------------
  static constexpr int TIP_NO_ENERGY = 16;            ///< text id of the "no energy" tip
  static constexpr double kRaiseDelay = 0.2;          ///< first shot after raising the gun [s]
  static constexpr double kFlashSeconds = 0.04;       ///< muzzle flash shown [s]
  static constexpr double kRecPeriod = 1;             ///< regeneration tick [s]
  static constexpr double kSaveAfter = 5;             ///< request a write after this long [s]
  static constexpr double kRapidFireSeconds = 6;      ///< skill 1
  static constexpr float kRapidFireCadence = 1.6f;    ///< skill 1 multiplies shots per second
  static constexpr float kRapidFireAtkPct = 0.75f;
  static constexpr float kRapidFireBulletBonus = 4;   ///< added tracer speed [wu/s]
  static constexpr double kShieldSeconds = 5;         ///< skill 4
  static constexpr int kRollDodgeBelow = 50;          ///< draw of 0..100 below this dodges
  static constexpr float kRollHateFactor = 0.3f;      ///< hate lowered by gm.dmg x this
  static constexpr double kCryGap = 1;                ///< pain sound at most this often [s]
  static constexpr float kMaxStamina = 100;
  static constexpr eng::Vec3 kBloodOffset{0, 1.5f, 0};

  // --- template references ------------------------------------------------------
  eng::Ref<eng::Node> flasLight;    ///< light shown at night
  eng::Ref<eng::Node> gunRoot;      ///< mount of the gun model
  eng::Ref<eng::Node> body, head;   ///< tinted while poisoned
  eng::Ref<eng::Node> grenadeRoot;  ///< where thrown skills start
  eng::Ref<eng::Node> blood;        ///< optional overhead bar (destroyed by loadProperty)
  eng::Ref<GunFire> gunFire;
  eng::Ref<eng::Node> gunFireNode;  ///< as set on the template (gunFire is found or made on it)

  // --- runtime ----------------------------------------------------------------------
  HeroMotion* fs = nullptr;
  eng::Ref<Enemy> myEnemy;          ///< locked target (set by the lock pass)
  const ModelGun* gm = nullptr;
  const ModelHero* mh = nullptr;
  eng::Ref<eng::Node> gunObj;
  eng::Ref<ShotPoint> bulletRoot;
  int state = STATE_IDLE;
  bool shotStat = false;
  bool fireKeyDown = false;
  int shotNum = 0;
  double shotTime = 0;
  int skillBullet = -1;
  double buff1Time = -1, buff4Time = -1;
  eng::Ref<eng::Node> Skill1Eft, Skill4Eft;
  float idleTime = 0;
  int idledeay = 30;
  double lastRecTime = 0;
  double lastCryTime = -1e9;
  int posion = 0;                   ///< 0 none, 1 slowing, 2 damaging
  int curPoisonRank = 0;
  double startPosionTime = 0;
  float posionDealy = 0;
  double lastPosionHurtTime = 0;
  float posionAttack = 0;
  float speedReduce = 1;
  bool isNight = false;

  // --- derived stats (loadProperty) ---------------------------------------------------
  float m_atk = 1;
  float m_atk_pct = 1;
  float m_hit_rate = -1;
  float m_crit_rate = 0;
  float m_shot_delay = 1;
  float m_shotRange = 10;
  float m_bulletSpeed = 1;
  int m_max_engry = 200;
  float m_engry_rec = 1;
  float m_rec = 0;
  float m_armor = 0;
  float m_walk_speed = 0;
  float m_str = 0;
  float m_str_rec = 0;

  void awake() override;
  void onDestroy() override;

  void initGun();
  void loadProperty();
  /// Frame step (called by Root).
  void update();
  /// The lock pass (0.1 s routine).
  void testTarget();
  /// Skill expiry and the once-a-second regeneration (0.1 s routine).
  void recHp();
  void shotBtnDown();
  void shotBtnUp();
  void addBuff(int id);
  void throwGrenade();
  void ChangeStateEndGrenade();
  void underAttack(GameObj* e, float atk, bool isPosion) override;
  eng::Vec3 getLoseBloodPos() override;
  void ChangeStateDead();
  void ChangeStateIdle();
  void ChangeStateRun();
  void ChangeStateStandFire();
  void ChangeStateRunFire();
  void ChangeStateGrenade();
  void ChangeStateRoll();
  void addEngry(int num);
  void endPoison();
  void openFlash(bool b);
  void setBlackWhite(bool show);
  void updateHp();
  void updatePetHp();
  /// Muzzle position [wu, world] (the hero's position raised 1.2 without a gun model).
  virtual eng::Vec3 getBulletRoot();
  /// Start of thrown skills [wu, world].
  virtual eng::Vec3 getGrenadeRoot();

  /// Poisons the hero from poison kind `type` of rank `rank` (see setPosion).
  void setPosion(int type, int rank);
  bool isFiring() const { return state == STATE_FIRE_RUN || state == STATE_FIRE_STAND; }
  bool moving() const;

 private:
  void shot();
  void checkPosion();
  void undePosion(float amount);
  void deathSequence();
  void onPoison(int kind);
  void tint(eng::Color c);
};
