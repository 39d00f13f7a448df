#pragma once
// The hero. Root drives its frame update; the 0.1 s routine runs its lock
// pass and regeneration.
#include "combat/GameObj.h"
#include "platform/Node.h"

class Enemy;
class ModelGun;

class GameActor : public GameObj {
 public:
  // Read by the combat world (shot pipeline, thrown skills, hit formulas).
  eng::Ref<Enemy> myEnemy;          ///< locked target, set by the lock pass
  const ModelGun* gm = nullptr;     ///< row of the equipped gun
  float m_atk = 1;
  float m_atk_pct = 1;
  float m_hit_rate = -1;            ///< [%]
  float m_crit_rate = 0;            ///< [%]
  float m_shotRange = 10;           ///< [wu]
  float m_bulletSpeed = 1;          ///< tracer speed [wu/s]
  float m_str = 0;                  ///< stamina per full-damage hit

  int m_max_engry = 200;            ///< energy capacity
  void initGun() {}
  void shotBtnDown() {}
  void endPoison() {}
  void setBlackWhite(bool) {}
  void openFlash(bool) {}
  void loadProperty() {}
  void ChangeStateIdle() {}
  void ChangeStateDead() {}
  void updateHp() {}
  void updatePetHp() {}
  void shotBtnUp() {}
  /// Frame update (called by Root).
  void update() {}
  void testTarget() {}
  void recHp() {}
  /// Muzzle position [wu, world].
  virtual eng::Vec3 getBulletRoot() { return position() + eng::Vec3(0, 1.2f, 0); }
  /// Start of thrown skills [wu, world].
  virtual eng::Vec3 getGrenadeRoot() { return position() + eng::Vec3(0, 1.5f, 0); }
  eng::Vec3 getLoseBloodPos() override { return position() + eng::Vec3(0, 1.5f, 0); }
};
