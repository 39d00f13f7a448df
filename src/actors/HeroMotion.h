#pragma once
// The hero's body as the hero's and the pet's rules steer it: the speeds, whether it is
// moving, the frame step, the gun's animation set, the camera reset and the animation
// states. ThirdPersonControl (the controls) is the implementation that sits beside the
// hero; GameActor and GamePet reach it only through this, so the combat world never
// includes the controls.
#include "platform/Node.h"

class HeroMotion : public eng::Behaviour {
 public:
  float runSpeed = 6;      ///< ground speed while moving [wu/s]
  float rollSpeed = 6;     ///< speed during a roll [wu/s]
  bool isMoving = false;   ///< the joystick is steering the hero
  bool onKeyMove = false;  ///< a keyboard/gamepad axis is non-zero

  /// The frame step: input, movement, facing, camera (called by GameActor::update).
  virtual void tick() = 0;
  /// Loads the animation set of gun type `type`.
  virtual void changeGun(int type) = 0;
  /// Heading and camera offset from `obj` (a birth point); at once or easing.
  virtual void resetCamera(eng::Node* obj, bool atonce) = 0;

  virtual void changeStateIdle() = 0;
  virtual void changeStateRun() = 0;
  virtual void changeStateRunFire() = 0;
  virtual void changeStateRunBackFire() = 0;
  virtual void changeStateStandFire() = 0;
  virtual void changeStateGranade() = 0;
  virtual void changeStateDead() = 0;
  virtual void changeStateRoll() = 0;
};
