#pragma once
// Taps on characters. Watches the engine's touches outside the UI (the mouse's
// left button is touch 0 on desktop, so both behave alike); a press that is
// released within kTapSeconds and whose start and end rays hit the same
// object opens that object's NPC conversation. Drags that end elsewhere, long
// holds and touches that begin on a UI element are never taps.
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

class MouseControl : public eng::Behaviour {
 public:
  static inline MouseControl* inst = nullptr;
  static constexpr double kTapSeconds = 0.3;   ///< a tap is shorter than this [s]
  static constexpr float kTapRayLength = 25;   ///< [wu]
  static constexpr const char* kOrbitPivotName = "ConfLayer";

  bool drag = false;
  int fingerId = -1;
  eng::Vec2 startPosition, oldPosition, endPosition;  ///< [px]
  double startTime = 0;
  eng::Vec3 lockObj;           ///< camera orbit pivot (zero until found)
  bool hasLockObj = false;
  float ySpeed = 3;            ///< orbit step [deg]
  int tapCount = 0;            ///< taps detected so far (diagnostics)

  /// One touch as the tracker sees it.
  enum class Phase { Began, Moved, Stationary, Ended, Canceled };
  struct TouchPoint {
    int fingerId = 0;
    Phase phase = Phase::Began;
    eng::Vec2 position;
  };

  void awake() override { inst = this; }
  void onEnable() override { Reset(); }
  void onDestroy() override {
    if (inst == this) inst = nullptr;
  }
  void update() override;
  /// Stops tracking.
  void Reset() {
    drag = false;
    fingerId = -1;
  }
  /// The tracking step over this frame's touches, in order (called by update).
  void track(const std::vector<TouchPoint>& touches);
  /// A tap from startPosition to endPosition: the NPC under both points, if any, is clicked.
  void onTap();
  /// Camera orbit by a UI drag: +ySpeed for a drag to the right (or none), -ySpeed to the left.
  void RotatieViewerPC(float dragDeltaX);
  /// The object hit by a ray from the main camera through screen point p, within
  /// kTapRayLength; nullptr without camera, physics or hit.
  static eng::Node* pick(eng::Vec2 p);
};
