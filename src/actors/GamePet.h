#pragma once
// The pet companion. Root drives its frame update.
#include "combat/GameObj.h"
#include "platform/Node.h"

class Enemy;

class GamePet : public GameObj {
 public:
  static constexpr int STATE_IDLE = 0;
  static constexpr int STATE_ON_DIE = 3;
  /// The pet's icon on the mini map, if any.
  eng::Ref<eng::Node> minimapIcon;
  eng::Ref<Enemy> enemy;  ///< current target
  int tstate = STATE_IDLE;
  float m_atk = 0;
  float m_hit = 1;   ///< [%]
  float m_crit = 0;  ///< [%]
  void init() { isPet = true; }
  void loadProperty() {}
  bool commandAttack() { return false; }
  void changeStateDead() {}
  void endPoison() {}
  /// Frame update (called by Root).
  void update() {}
  virtual void changeStateIdle() { tstate = STATE_IDLE; }
  eng::Vec3 getLoseBloodPos() override { return position() + eng::Vec3(0, 0.3f, 0); }
};
