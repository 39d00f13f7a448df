#pragma once
// The loading screen's script: a short camera move over a tinted backdrop,
// then a fade to dark, after which Root loads the next scene.
#include "platform/Node.h"

class LoadingCamera : public eng::Behaviour {
 public:
  static constexpr double kHoldSeconds = 2.5;   ///< before the darkening starts [s]
  static constexpr float kDarkenPerFrame = 0.015f;
  static constexpr float kDarkLimit = 0.9f;
  static constexpr int kFirstHint = 1314, kLastHint = 1319;

  eng::Ref<eng::Node> bgimg;     ///< full-screen backdrop image
  eng::Ref<eng::Node> camera;    ///< the loading scene's camera
  eng::Ref<eng::Node> txtHint;
  eng::Ref<eng::Node> paidHint;
  float speed = 0.1f;
  float div = -1;
  bool onload = true;
  eng::Vec3 axis{0, 1, 0};
  double loadingStartTime = 0;
  /// Black alpha of the backdrop (0..1), applied to its image when there is one.
  float bgAlpha = 0;
  eng::Color fogColor;
  int hintId = 0;

  void start() override;
  void update() override;
};
