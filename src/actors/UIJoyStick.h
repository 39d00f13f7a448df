#pragma once
// The floating movement joystick of the fight HUD. A press on its area shows
// the ring under the finger; dragging moves the knob (clamped to the rim) and
// gives moveDis, the knob offset over the radius, which ThirdPersonControl
// reads each frame. Positions are screen pixels (of the UI elements' pivots,
// or the plain node positions outside a canvas); the radius is the knob's rest distance to the
// element named "border" and must be above 0 (else the stick stays inert and
// the fault is logged).
#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {
struct PointerEvent;
}

class UIJoyStick : public eng::Behaviour {
 public:
  static inline UIJoyStick* inst = nullptr;
  /// A finger is on the joystick.
  static inline bool onMove = false;
  static void resetStatics() {
    inst = nullptr;
    onMove = false;
  }

  eng::Vec3 moveDis;                        ///< x right, y up, each -1..1, z 0
  float r = 0;                              ///< radius [screen units, > 0]
  eng::Vec3 initPosition{150, 180, 0};      ///< rest position (replaced at start)
  eng::Vec3 centerPos;                      ///< where the current touch began
  eng::Ref<eng::Node> aim;                  ///< the knob
  eng::Ref<eng::Node> bg;                   ///< the ring, shown only while touched
  eng::Ref<eng::Node> border;               ///< found by name at start

  // --- layout of build() [canvas units] ----------------------------------------
  static constexpr float kRestX = 150, kRestY = 180;  ///< knob at rest, from the area's bottom-left
  static constexpr float kKnobSize = 110, kRingSize = 230;
  static constexpr float kRadius = 90;                ///< knob rest to "border"

  /// Builds the stick into `area` (a HUD element that takes the touches): the
  /// ring, the knob under its rest element, the "border" marker and the
  /// pointer handlers (press, drag, release).
  static UIJoyStick* build(eng::Node* area);

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  /// Pointer entry points [p: screen px]; the PointerEvent forms are the HUD's event handlers.
  void OnPointDown(eng::Vec2 p);
  void OnDragIng(eng::Vec2 p);
  void OnDragEnd();
  void OnPointDown(const eng::PointerEvent& e);
  void OnDragIng(const eng::PointerEvent& e);
  void OnDragEnd(const eng::PointerEvent& e);
  /// The radius is usable (positive).
  bool ready() const { return r > 0; }
};
