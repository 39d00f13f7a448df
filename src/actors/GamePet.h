#pragma once
// The pet companion: follows the hero, wanders near it, picks targets, fights
// in melee or at range, answers the pet command, takes hits, can be poisoned,
// and dies (a dead pet stays down until the HUD revives it by re-creating it).
// Its hit points live in the profile (m_pet_hp). Root drives update().
#include <string>

#include "combat/CreatureNav.h"
#include "combat/GameObj.h"
#include "platform/Math.h"
#include "platform/Node.h"

class Enemy;
class ModelPet;
class MyAnimator;

class GamePet : public GameObj {
 public:
  // --- states -----------------------------------------------------------------
  static constexpr int STATE_IDLE = 0;
  static constexpr int STATE_WALK_RANDOM = 1;
  static constexpr int STATE_CATCH_ENEMY = 2;
  static constexpr int STATE_ON_DIE = 3;
  static constexpr int STATE_ATTACK = 4;
  static constexpr int STATE_FOLLOWING = 7;

  // --- tunables ---------------------------------------------------------------
  static constexpr double kSearchPeriod = 0.1;   ///< target search at most this often [s]
  static constexpr float kFollowBeyond = 6;      ///< farther from the hero than this: follow [wu]
  static constexpr float kFollowArrive = 3;      ///< following ends within this of the hero [wu]
  static constexpr float kFollowMatchSpeed = 4;  ///< within this, never outrun the hero [wu]
  static constexpr float kFollowFullSpeed = 7;   ///< beyond this, own speed again [wu]
  static constexpr float kWanderRadius = 3;      ///< random walk around the hero [wu]
  static constexpr float kWanderArrive = 0.6f;   ///< [wu]
  static constexpr double kWanderMaxSeconds = 8;
  static constexpr float kTurnBlend = 0.2f;      ///< facing blend per frame while attacking
  static constexpr float kReachSlack = 0.1f;     ///< extra reach before chasing again [wu]
  static constexpr float kShotSpeed = 7;         ///< ranged pet projectile [wu/s]
  static constexpr eng::Vec3 kBloodOffset{0, 0.3f, 0};

  const ModelPet* mp = nullptr;
  eng::Ref<MyAnimator> _ani;     ///< animation driver (found at init; may be absent)
  CreatureNav aget;              ///< ground movement
  eng::Ref<eng::Node> mapIcon;   ///< mini-map icon, destroyed with the pet
  /// Old name of mapIcon kept for Root.
  eng::Ref<eng::Node>& minimapIcon = mapIcon;
  float move_speed = 0.3f;
  float run_speed = 1;
  float m_atk = 0, m_armor = 0, m_hit = 1, m_crit = 0, m_rec = 1;
  int tstate = STATE_IDLE;
  eng::Ref<Enemy> enemy;
  float atk_delay = 0;
  float atkRange = 0;
  bool hadAtk = false;
  int cryDelay = 0;
  bool catchCry = false;
  double restTime = 0;
  int idleTime = 200;
  eng::Vec3 tgtPos;
  eng::Vec3 forward;
  double ckhEnemyDelay = -1e9;
  int posion = 0;
  int curPoisonRank = 0;
  double startPosionTime = 0;
  float posionDealy = 0;
  double lastPosionHurtTime = 0;
  float posionAttack = 0;
  float speedReduce = 1;
  /// Run speed derived by loadProperty (row speed plus talent); poison restores it.
  float derivedRunSpeed = 1;
  /// Name of the animation last played and the tint last set.
  std::string anim;
  eng::Color tintColor = eng::Color::white();

  void init();
  void loadProperty();
  /// Frame step (called by Root).
  void update();
  void underAttack(GameObj* e, float atk, bool isPosion) override;
  eng::Vec3 getLoseBloodPos() override;
  bool commandAttack();
  void changeStateDead();
  virtual void changeStateIdle();
  void changeStateWalk();
  void changeStateRandomWalk();
  void changeStateFollowing();
  void changeStateCatchEnemy();
  void changeStateAttack();
  void endPoison();
  void setPosion(int type, int rank);
  void cry();
  /// Target search: true when a target was found (kept in `enemy`).
  bool inScope();
  /// Reach towards the current target (ranged: atk_radio; melee: also the target's radius).
  float reach() const;
  bool ranged() const;

 private:
  void play(const std::string& name);
  void checkPosion();
  void deathSequence();
  bool arrived(eng::Vec3 p, float d) const;
  void onPoison(int kind);
  void tint(eng::Color c);
};
