#pragma once
// The hall's own scene scripts: a registry of its NPCs and doors for the
// story scripts, and the ambient life (wandering zombies, a roaming
// tyrannosaur, a standing pet, ravens, floating boats) plus the title screen's
// breathing logo. None of them change the game's state.
#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {
class AnimationPlayer;
}

class HallManager : public eng::Behaviour {
 public:
  static inline HallManager* inst = nullptr;
  eng::Ref<eng::Node> npcThief, npcDr, npcGuide, npcTrder, npcDeathGuide;
  eng::Ref<eng::Node> doorOfDeathCave, doorOfArena, doorOfMaze, guideRoad, guideRoad1, drEventFlag, trderEventFlag,
      tombCover;
  eng::Vec3 oldDrPos, oldTraderPos;
  eng::Quat oldDrRot, oldTraderRot;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  /// Called when a dialog closes; the hall has nothing to refresh.
  void refNpcStatus() {}
};

/// Shared walking of the ambient creatures: a random point near home, walked
/// straight at a fixed speed while turning towards it.
struct HallWalk {
  eng::Vec3 born, tgtPos, forward;
  float moveSpeed = 1.2f;
  float moveTime = 0;  ///< seconds of walking left
  /// Picks a target within `range` of `born` on x and z.
  void pick(eng::Vec3 from, float range);
  /// One frame of walking; true while the walk lasts.
  bool step(eng::Node* n, float dt);
};

class HallZombie : public eng::Behaviour {
 public:
  static constexpr int STATE_IDLE = 0, STATE_WALK = 4;
  static constexpr float kRange = 4;
  int tstate = STATE_IDLE;
  int restTime = 0;  ///< frames idle
  int idleTime = 0;  ///< frames to stay idle
  int cryTime = 0;   ///< frames until the next groan
  HallWalk walk;
  int groans = 0;    ///< groans played (tests)

  void onEnable() override;
  void start() override;
  void update() override;

 private:
  eng::AnimationPlayer* anim() const;
};

class HallDragon : public eng::Behaviour {
 public:
  static constexpr int STATE_IDLE = 0, STATE_ROAR = 1, STATE_WALK = 4;
  static constexpr float kRange = 6;
  static constexpr int kRoarBelow = 30;
  int tstate = STATE_IDLE;
  float restTime = 0;  ///< [s]
  float idleTime = 3;  ///< [s]
  int cryTime = 0;
  HallWalk walk;

  void start() override;
  void update() override;

 private:
  void startWalk();
  eng::AnimationPlayer* anim() const;
};

class HallPet : public eng::Behaviour {
 public:
  eng::Vec3 born;
  void start() override;
};

class Raven : public eng::Behaviour {
 public:
  float delay = 0;
  float flyTime = 0;   ///< seconds before take-off; 0 never
  float flySpd = 0.1f; ///< forward step per frame [wu]
  float flyacc = 0.002f;
  float time = 0;
  bool notFly = true;
  float ospeed = 0;

  void start() override;
  void update() override;

 private:
  eng::AnimationPlayer* anim() const;
};

class FloatShip : public eng::Behaviour {
 public:
  float starty = 0;
  float radian = 0;
  float perRadian = 0.015f;
  float radius = 0.03f;
  void start() override;
  void fixedUpdate() override;
};

class MenuCamera : public eng::Behaviour {
 public:
  eng::Ref<eng::Node> logo, mainMenuObj, levelMenuObj;
  float zoom = 1;
  bool up = true;
  void update() override;
  void clickPlayBtn();
  void clickEntryBackBtn();
};
