/*
 * Turns raw touches into taps and orbits the main camera. update() copies the engine's touches
 * into track(), which follows one finger from press to release and calls onTap() for a short
 * press. RotatieViewerPC() is separate from this path and shares no tracking state with it.
 */
#include "actors/MouseControl.h"

#include "combat/CombatEvents.h"
#include "combat/GameSession.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Time.h"

void MouseControl::update() {
  if (combat::storyMode()) return;
  std::vector<TouchPoint> pts;
  // The phase is converted by number, so Phase must keep the order of the engine's enum.
  for (const eng::Touch& t : eng::Input::touches())
    pts.push_back({t.fingerId, Phase(int(t.phase)), t.position});
  track(pts);
}

void MouseControl::track(const std::vector<TouchPoint>& touches) {
  const double now = eng::Time::time;
  for (const TouchPoint& t : touches) {
    if (!drag) {
      if (t.phase == Phase::Began && !combat::overUI(t.position)) {
        drag = true;
        fingerId = t.fingerId;
        startPosition = oldPosition = endPosition = t.position;
        startTime = now;
        return;  // no further touches this frame
      }
      continue;
    }
    // Other fingers are ignored until the tracked one is released.
    if (t.fingerId != fingerId) continue;
    if (t.phase == Phase::Moved) {
      oldPosition = endPosition = t.position;
    } else if (t.phase == Phase::Ended || t.phase == Phase::Canceled) {
      endPosition = t.position;
      // Clears only the drag flag and finger id; onTap() still needs both positions.
      Reset();
      if (t.phase == Phase::Ended && now - startTime < kTapSeconds) onTap();
      return;
    }
  }
  // Covers a finger that vanished without an end phase; otherwise drag would stay set and block
  // the next press.
  if (drag && touches.empty()) Reset();
}

eng::Node* MouseControl::pick(eng::Vec2 p) {
  eng::Camera* cam = GameSession::mainCamera.get();
  if (!cam) return nullptr;
  eng::Vec3 o, d;
  cam->screenPointToRay(p, o, d);
  eng::RaycastHit hit;
  if (!eng::Physics::raycast(o, d, hit, kTapRayLength)) return nullptr;
  return hit.node();
}

void MouseControl::onTap() {
  ++tapCount;
  // Both rays are cast at release, so camera movement during the press affects them alike.
  eng::Node* a = pick(startPosition);
  if (!a) return;
  eng::Node* b = pick(endPosition);
  if (a != b) return;  // started on one object, ended on another
  combat::npcClick(a);
}

void MouseControl::RotatieViewerPC(float dragDeltaX) {
  eng::Camera* cam = GameSession::mainCamera.get();
  if (!cam) return;
  // The call that finds the pivot does not turn the camera; until one is found, each call searches
  // again.
  if (!hasLockObj) {
    eng::Vec3 o, d;
    cam->screenPointToRay({float(eng::Screen::width) / 2, float(eng::Screen::height) / 2}, o, d);
    for (const eng::RaycastHit& h : eng::Physics::raycastAll(o, d))
      if (h.node() && h.node()->name == kOrbitPivotName) {
        lockObj = h.point;
        hasLockObj = true;
        break;
      }
    return;
  }
  if (!hasLockObj) return;
  // Only the direction of the drag counts: 1 px and 50 px both turn by ySpeed.
  const float step = dragDeltaX < 0 ? -ySpeed : ySpeed;
  eng::Node* cn = cam->node();
  const eng::Quat turn = eng::Quat::angleAxis(step, eng::Vec3::up());
  // Turning position and rotation alike about the vertical keeps the camera's distance, height and
  // view of the pivot.
  cn->setPosition(lockObj + turn * (cn->position() - lockObj));
  cn->setRotation(turn * cn->rotation());
}

FC_COMPONENT(MouseControl, [](MouseControl& m, const eng::Fields& f) { m.ySpeed = f.getFloat("ySpeed", m.ySpeed); });
