/*
 * Turns input into the hero's displacement, facing and clip once per tick(). The collision flags
 * returned by one frame's move decide whether the next frame counts as grounded, and the state
 * held by GameActor selects how the velocity is made up. resetCamera() supplies the heading that
 * input is read against and the offset the camera eases to, so it belongs before normal play. Clip
 * requests go through fade(), which compares them with a last-played name shared by all instances.
 * Animation events travel the other way, from the clips back to GameActor.
 */
#include "actors/ThirdPersonControl.h"

#include <cmath>

#include "actors/GameActor.h"
#include "actors/UIJoyStick.h"
#include "combat/CombatEvents.h"
#include "combat/Enemy.h"
#include "combat/GameSession.h"
#include "core/DEF.h"
#include "platform/Animation.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "profile/StoreManager.h"

namespace {
constexpr uint32_t kBelow = 4;  // collision flag: standing on something

/// Keyboard (WASD, arrows) or gamepad stick.
float axisRaw(const char* name) {
  return eng::Input::getAxisRaw(name);
}
}  // namespace

GameActor* ThirdPersonControl::hero() const { return getComponent<GameActor>(); }

void ThirdPersonControl::onEnable() {
  // Gives moveDirection a value before any input, since a roll travels along it even with the
  // stick at rest.
  moveDirection = node()->forward();
  changeStateIdle();
}

// Heading (0, 0, 1) gives right = (1, 0, 0). The result is not unit length, as h = v = 1 yields
// about 1.41, so tick() normalises it.
eng::Vec3 ThirdPersonControl::wantedDirection(float h, float v, eng::Vec3 fwd) {
  const eng::Vec3 right{fwd.z, 0, -fwd.x};
  return right * h + fwd * v;
}

uint32_t ThirdPersonControl::moveBy(eng::Vec3 delta) {
  if (auto* cc = getComponent<eng::CharacterController>()) return cc->move(delta);
  // No controller: open flat ground.
  node()->translate({delta.x, 0, delta.z});
  // Reporting ground keeps the next tick() on its grounded branch, where verticalSpeed is held at
  // 0.
  return kBelow;
}

// Height is dropped so the hero stays upright, and a near-zero direction leaves the facing alone.
// The blend applies to the angle still left: at 0.25, 90 degrees off becomes 67.5 after one call
// and about 50.6 after two.
void ThirdPersonControl::turnTowards(eng::Vec3 dir, float blend) {
  dir.y = 0;
  if (dir.sqrLength() < 1e-8f) return;
  look = eng::Quat::lookRotation(dir.normalized());
  node()->setRotation(eng::slerp(node()->rotation(), look, blend));
}

void ThirdPersonControl::tick() {
  const float dt = eng::Time::deltaTime;
  // 1. Input: the joystick while held, else the keyboard/gamepad axes.
  float h = 0, v = 0;
  UIJoyStick* js = UIJoyStick::inst;
  // The flag and the instance are separate statics, so the pointer is checked as well before it is
  // read.
  const bool stickHeld = UIJoyStick::onMove && js;
  if (stickHeld) {
    h = js->moveDis.x;
    v = js->moveDis.y;
  } else {
    h = axisRaw("Horizontal");
    v = axisRaw("Vertical");
    onKeyMove = h != 0 || v != 0;
  }
  // 2. A held stick keeps the hero running in its last direction, even at the centre.
  if (!stickHeld)
    isMoving = false;
  else if (std::fabs(h) > kStickStart || std::fabs(v) > kStickStart)
    isMoving = true;
  // 3-4. Direction relative to the camera heading; turns are immediate on the ground.
  const eng::Vec3 wanted = wantedDirection(h, v, forward);
  // Still the result of the previous frame's move; this frame's move comes further down.
  const bool grounded = (collisionFlags & kBelow) != 0;
  if (grounded) {
    // Normalising makes speed independent of how far the stick is pushed. With no input the old
    // direction is kept for facing and rolling.
    if (wanted.sqrLength() > 1e-12f) moveDirection = wanted.normalized();
    moveSpeed = (isMoving || onKeyMove) ? runSpeed : 0;
  } else if (isMoving && wanted.sqrLength() > 1e-12f) {
    // In the air moveSpeed and moveDirection keep their last grounded values and steering only
    // adds to this velocity: at 3 wu/s^2, half a second in one direction adds 1.5 wu/s.
    inAirVelocity = inAirVelocity + wanted.normalized() * (dt * inAirControlAcceleration);
  }
  // 5. Gravity.
  verticalSpeed = grounded ? 0 : verticalSpeed - gravity * dt;

  // Move and face by hero state.
  GameActor* a = hero();
  const int st = a ? a->state : GameActor::STATE_IDLE;
  GameObj* target = a ? static_cast<GameObj*>(a->myEnemy.get()) : nullptr;
  // A dead enemy counts as no target, so facing falls back to the direction of travel where the
  // state has such a fallback.
  if (target && target->isDead) target = nullptr;
  const eng::Vec3 pos = node()->position();
  eng::Vec3 flatTarget;
  if (target) {
    flatTarget = target->node()->position();
    // Taken at the hero's own height, so that facing and the distance test below ignore a
    // difference in level.
    flatTarget.y = pos.y;
  }
  const eng::Vec3 fall = eng::Vec3{0, verticalSpeed, 0} + inAirVelocity;
  const eng::Vec3 run = moveDirection * moveSpeed + fall;
  // A velocity until it is multiplied by dt at the move. States that do not replace it, such as
  // idle and grenade, only fall.
  eng::Vec3 disp = fall;
  switch (st) {
    case GameActor::STATE_IDLE:
      break;
    case GameActor::STATE_RUN:
      disp = run;
      turnTowards(moveDirection, kTurnBlend);
      break;
    case GameActor::STATE_FIRE_RUN:
      disp = run;
      if (target) {
        turnTowards(flatTarget - pos, kFireTurnBlend);
        // Compares the distance after this step with the present one. With the enemy 5 units off,
        // backing away at 4 wu/s for 0.02 s gives 5.08 > 5, hence the backward clip; equal
        // distances choose the forward one.
        const bool away = eng::distance(pos + disp * dt, flatTarget) > eng::distance(pos, flatTarget);
        if (away)
          changeStateRunBackFire();
        else
          changeStateRunFire();
      } else {
        changeStateRunFire();
        turnTowards(moveDirection, kFireTurnBlend);
      }
      break;
    case GameActor::STATE_FIRE_STAND:
      disp = run;
      if (target) turnTowards(flatTarget - pos, kFireTurnBlend);
      break;
    case GameActor::STATE_DEAD:
      disp = eng::Vec3::zero();
      break;
    case GameActor::STATE_GRENADE:
      turnTowards(target ? flatTarget - pos : moveDirection, kTurnBlend);
      break;
    case GameActor::STATE_ROLL:
      // Uses rollSpeed whatever the input, but on the ground new input still changes moveDirection
      // and so bends the roll.
      disp = moveDirection * rollSpeed + fall;
      turnTowards(moveDirection, kTurnBlend);
      break;
    default:
      break;
  }
  // A dead hero is not moved, and collisionFlags keeps the value from its last move.
  if (st != GameActor::STATE_DEAD) collisionFlags = moveBy(disp * dt);

  // Camera follow, every state.
  if (eng::Camera* cam = GameSession::mainCamera.get()) {
    eng::Node* cn = cam->node();
    // Runs after the move, so it follows the new position. Each frame closes a tenth of the gap:
    // 10 units become 9, then 8.1.
    cn->setPosition(eng::lerp(cn->position(), node()->position() + cameraOff, kCameraFollow));
  }
  // These are the fresh flags, so air velocity is cleared in the frame of landing; verticalSpeed
  // follows at the next tick().
  if (collisionFlags & kBelow) {
    lastGroundedTime = float(eng::Time::time);
    inAirVelocity = eng::Vec3::zero();
    jumping = false;
  }
}

eng::Vec3 ThirdPersonControl::cameraOffsetFor(int height) const {
  switch (height) {
    case 0: return oriCameraOff;
    case 2: return oriCameraOff2;
    // Takes 1 and also any value outside 0 to 2.
    default: return oriCameraOff1;
  }
}

void ThirdPersonControl::resetCamera(eng::Node* obj, bool atonce) {
  if (!obj) return;
  rotObj = obj;
  cameraRot.y = obj->eulerAngles().y;
  eng::Vec3 f = obj->forward();
  f.y = 0;
  // An object facing straight up or down has no ground heading, so the world's forward stands in.
  forward = f.sqrLength() > 1e-12f ? f.normalized() : eng::Vec3::forward();
  cameraOff = obj->rotation() * cameraOffsetFor(StoreManager::actorInfo.mapH);
  if (eng::Camera* cam = GameSession::mainCamera.get()) {
    cam->node()->setRotation(eng::Quat::euler(kCameraPitch, cameraRot.y, 0));
    // The rotation above is set at once in either case; without atonce only the position is left
    // for tick() to ease.
    if (atonce) cam->node()->setPosition(obj->position() + cameraOff);
  }
}

void ThirdPersonControl::changeGun(int type) {
  if (auto* an = node()->getComponentInChildren<eng::Animator>(true))
    an->loadAnimationSet("Prefabs/Hero/hero_" + std::to_string(type));
  // Otherwise a request for the clip name already playing would be dropped by fade() and the new
  // set would not start it.
  lastAction.clear();
}

// Dropping repeats lets tick() ask for the same clip every frame without restarting it; `always`
// restarts it, as for two grenades in a row. The name and playCount advance even when no Animator
// is found.
void ThirdPersonControl::fade(const std::string& name, float seconds, bool always) {
  if (!always && name == lastAction) return;
  lastAction = name;
  ++playCount;
  if (auto* an = node()->getComponentInChildren<eng::Animator>(true)) an->CrossFadeInFixedTime(name, seconds);
}

bool ThirdPersonControl::onAnimationEvent(std::string_view name) {
  if (name == "throwGrenade") throwGrenade();
  else if (name == "throwGrenadeEnd") throwGrenadeEnd();
  else if (name == "RollEnd") RollEnd();
  else if (name == "footBob1") footBob1();
  else if (name == "footBob2") footBob2();
  else return false;
  return true;
}

void ThirdPersonControl::throwGrenade() {
  if (GameActor* a = hero()) a->throwGrenade();
}
void ThirdPersonControl::throwGrenadeEnd() {
  if (GameActor* a = hero()) a->ChangeStateEndGrenade();
}
void ThirdPersonControl::RollEnd() {
  // A roll ends through the same hero transition as a grenade throw.
  if (GameActor* a = hero()) a->ChangeStateEndGrenade();
}
void ThirdPersonControl::footBob1() {
  combat::playFoot(node());
}
void ThirdPersonControl::footBob2() { footBob1(); }

FC_COMPONENT(ThirdPersonControl, [](ThirdPersonControl& c, const eng::Fields& f) {
  // Each current value is passed as the default, so a field absent from the scene keeps the
  // header's value.
  c.runSpeed = f.getFloat("runSpeed", c.runSpeed);
  c.rollSpeed = f.getFloat("rollSpeed", c.rollSpeed);
  c.gravity = f.getFloat("gravity", c.gravity);
  c.inAirControlAcceleration = f.getFloat("inAirControlAcceleration", c.inAirControlAcceleration);
  c.oriCameraOff = f.getVec3("oriCameraOff", c.oriCameraOff);
  c.oriCameraOff1 = f.getVec3("oriCameraOff1", c.oriCameraOff1);
  c.oriCameraOff2 = f.getVec3("oriCameraOff2", c.oriCameraOff2);
});
