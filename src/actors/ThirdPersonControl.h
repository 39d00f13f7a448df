#pragma once
// Movement and camera of the hero. Sits beside GameActor on the hero object;
// the hero's frame calls tick(). Input (floating joystick, else the keyboard
// or gamepad axes) is read relative to the level's fixed camera heading; the
// hero moves through its character controller by hero state; the main camera
// eases to a fixed offset above and behind it (pitch 45 degrees, one of three
// heights). The hero clips' animation events arrive here and go to the hero.
#include <cstdint>
#include <string>

#include "actors/HeroMotion.h"
#include "platform/Math.h"
#include "platform/Node.h"

class GameActor;

class ThirdPersonControl : public HeroMotion {
 public:
  // --- tunables ---------------------------------------------------------------
  /// Input magnitude that starts joystick movement (either axis must exceed it).
  static constexpr float kStickStart = 0.02f;
  static constexpr float kTurnBlend = 0.25f;      ///< facing blend per frame, running
  static constexpr float kFireTurnBlend = 0.3f;   ///< facing blend per frame, firing
  static constexpr float kCameraFollow = 0.1f;    ///< camera position blend per frame
  static constexpr float kFadeSeconds = 0.2f;     ///< cross-fade of most clips [s]
  static constexpr float kRollFadeSeconds = 0.1f; ///< cross-fade of "roll" [s]
  static constexpr float kCameraPitch = 45;       ///< [deg]

  // runSpeed, rollSpeed, isMoving and onKeyMove are HeroMotion's (the hero's rules set them).
  float gravity = 20;                  ///< [wu/s^2]
  float inAirControlAcceleration = 3;  ///< steering while airborne [wu/s^2]
  eng::Vec3 moveDirection;             ///< unit direction of travel, kept when input stops
  float moveSpeed = 0;                 ///< runSpeed while moving, else 0 [wu/s]
  float verticalSpeed = 0;             ///< [wu/s]
  eng::Vec3 inAirVelocity;             ///< cleared on landing [wu/s]
  uint32_t collisionFlags = 0;         ///< result of the last move (4 = below: grounded)
  eng::Vec3 forward;                   ///< camera heading on the ground (stick "up")
  eng::Quat look;                      ///< last wanted facing
  float lastGroundedTime = 0;          ///< [s]
  bool jumping = false;                ///< never set: no jump exists
  eng::Ref<eng::Node> rotObj;          ///< birth point the camera was reset from
  eng::Vec3 oriCameraOff{0, 12, -12};
  eng::Vec3 oriCameraOff1{0, 13.25f, -13.25f};
  eng::Vec3 oriCameraOff2{0, 14.5f, -14.5f};

  // --- class-wide -------------------------------------------------------------
  static inline eng::Vec3 cameraOff;                  ///< current hero-to-camera offset [wu]
  static inline eng::Vec3 cameraRot{45, 90, 0};       ///< camera Euler angles [deg]
  static inline const std::string idle = "idle", runFire = "runFire", backFire = "backFire",
                                  standFire = "standFire", grenade = "grenade", run = "run", dead = "dead",
                                  roll = "roll";
  static inline std::string lastAction;               ///< name last played
  static void resetStatics() {
    cameraOff = eng::Vec3::zero();
    cameraRot = {45, 90, 0};
    lastAction.clear();
  }

  void onEnable() override;
  bool onAnimationEvent(std::string_view name) override;

  /// The frame step: input, movement, facing, camera (called by GameActor::update).
  void tick() override;
  /// Loads the animation set "Prefabs/Hero/hero_" + type and clears lastAction.
  void changeGun(int type) override;
  /// Heading and camera offset from `obj` (a birth point); at once or easing.
  void resetCamera(eng::Node* obj, bool atonce) override;

  void changeStateIdle() override { fade(idle, kFadeSeconds, false); }
  void changeStateRun() override { fade(run, kFadeSeconds, false); }
  void changeStateRunFire() override { fade(runFire, kFadeSeconds, false); }
  void changeStateRunBackFire() override { fade(backFire, kFadeSeconds, false); }
  void changeStateStandFire() override { fade(standFire, kFadeSeconds, false); }
  void changeStateGranade() override { fade(grenade, kFadeSeconds, true); }
  void changeStateDead() override { fade(dead, kFadeSeconds, true); }
  void changeStateRoll() override { fade(roll, kRollFadeSeconds, true); }

  // Animation event handlers (the contract with the hero's clips).
  void throwGrenade();
  void throwGrenadeEnd();
  void RollEnd();
  void footBob1();
  void footBob2();

  /// Wanted ground direction for inputs (h, v) under camera heading `fwd`:
  /// h x right + v x fwd with right = (fwd.z, 0, -fwd.x).
  static eng::Vec3 wantedDirection(float h, float v, eng::Vec3 fwd);
  /// Number of clip starts requested so far (restarts included).
  int playCount = 0;

 private:
  GameActor* hero() const;
  void fade(const std::string& name, float seconds, bool always);
  /// Moves the node by `delta` through the character controller when there is
  /// one; without one the node is moved directly and counts as grounded.
  uint32_t moveBy(eng::Vec3 delta);
  void turnTowards(eng::Vec3 dir, float blend);
  eng::Vec3 cameraOffsetFor(int height) const;
};
