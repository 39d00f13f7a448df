#pragma once
// The crosshair widgets of the HUD. GunAim spreads its four ticks while
// firing (spinning the centre) and closes them again 3 s after; ZoomAim
// pulses a marker. Both run on the HUD's own clock.
#include "platform/Math.h"
#include "platform/Node.h"

class GunAim : public eng::Behaviour {
 public:
  static constexpr float kSpinStep = 21;     ///< centre rotation per physics tick while spreading [deg]
  static constexpr float kSpinBack = 0.1f;   ///< blend back to 0 per tick
  static constexpr double kCloseAfter = 3;   ///< ticks close this long after spreading stopped [s]

  eng::Ref<eng::Node> heart, l, r, t, b;
  float minRange = 15;   ///< tick distance from the centre when closed [UI units]
  float maxRange = 60;   ///< when spread [UI units]
  float uppeed = 3;      ///< outward step per physics tick
  float dnpeed = 2;      ///< inward step per physics tick
  bool son = false;      ///< spread mode
  float ang = 0;         ///< centre rotation [deg]
  double sonoffTime = 0; ///< last time spread mode was active [s]
  eng::Color tint = eng::Color::white();

  void onEnable() override { scaleOff(); }
  void fixedUpdate() override;
  void scaleOn();
  void scaleOff();

 private:
  void applyTint();
};

class ZoomAim : public eng::Behaviour {
 public:
  static constexpr float kGrow = 0.02f;     ///< scale step per frame
  static constexpr float kRestartAt = 1.8f; ///< scale that restarts the pulse
  static constexpr float kFade = 0.04f;     ///< alpha drop per frame

  eng::Ref<eng::Node> img;
  float scale = 1;
  eng::Color color{1, 0, 0, 1};

  void update() override;
};
