#pragma once
// Reusable behaviours of UI elements and preview stages: pulsing images and
// texts, the preview turntable, a drifting decoration and a press-and-hold
// item cell. Each acts on its own node, once per frame unless noted.
#include <string>

#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {
class Image;
class Label;
}  // namespace eng

/// Pulses the opacity of the image on its node between `min` and 1.
class FlashImage : public eng::Behaviour {
 public:
  static constexpr float kStep = 0.02f;  ///< alpha per frame
  float min = 0.2f;
  bool up = false;
  eng::Ref<eng::Image> img;  ///< taken at start when empty
  void start() override;
  void update() override;
  /// Alpha back to 1.
  void reset();
};

/// The same pulse on the colour of the label on its node.
class FlashText : public eng::Behaviour {
 public:
  static constexpr float kStep = 0.02f;
  float min = 0.2f;
  bool up = false;
  eng::Ref<eng::Label> img;  ///< taken at start when empty
  void start() override;
  void update() override;
};

/// One step of the shared pulse: alpha moves by `step` towards the bound of
/// its direction; the frame that reaches a bound turns the direction instead.
float flashStep(float alpha, bool& up, float min, float step);

/// Turntable of a 3D preview: a little under one degree of yaw per frame, pitch and roll levelled.
class TurnItem : public eng::Behaviour {
 public:
  static constexpr float kYawStep = 1;    ///< [deg per frame]
  static constexpr float kBlend = 0.8f;   ///< blend towards the turned rotation
  void update() override;
};

/// A drifting, breathing decoration.
class ZVious : public eng::Behaviour {
 public:
  static constexpr float kMinScale = 0.93f;
  static constexpr float kGrow = 0.0005f, kShrink = 0.005f;  ///< per frame
  static constexpr float kDrift = 0.08f;                      ///< x speed [units per frame]
  float xx = 1;
  bool up = true;
  float dx = 0, dy = 0;
  float speed = 1;
  void onEnable() override;
  void update() override;
};

/// A press-and-hold item cell: pressing shows the sale item box, releasing hides it.
class SaleItemView : public eng::Behaviour {
 public:
  std::string path, name, desc;
  eng::Ref<eng::Image> icon;
  eng::Ref<eng::Label> count;
  void setPet(int id, const std::string& d);
  void setGun(int id, const std::string& img, const std::string& d);
  void setItem() {}
  void onPress();
  void onRelease();
  void awake() override;
};
