#pragma once
// Presentation scripts other parts switch on: the grey death screen, colour
// grading, walls that fade while they stand between the camera and its
// target, the guided tour's spotlight over UI elements, the spinning barrels
// of a rotary gun and a few one-line animations. The renderer draws what they
// set (RenderSettings, material alpha); headless runs keep the same state.
#include <map>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/Render.h"

/// Grey-scale of the whole frame while enabled (the hero's death).
class Black_white : public eng::Behaviour {
 public:
  float grayScaleAmount = 1;  ///< 0 colour .. 1 grey
  void onEnable() override;
  void onDisable() override;
  void lateUpdate() override;
};

/// Brightness, saturation and contrast of the main camera while enabled.
class ScreencolorsAdjuster : public eng::Behaviour {
 public:
  float m_brightness = 1, m_saturation = 1, m_contrast = 1;
  void onEnable() override { lateUpdate(); }
  void onDisable() override;
  void lateUpdate() override;
};

/// Fades "seeThrough" walls between this camera and `targetObject`.
class XrayEffect : public eng::Behaviour {
 public:
  struct TransparentParam {
    bool isTransparent = true;
    float currentFadeTime = 0;
    eng::Material shared;  ///< the renderer's own material, restored afterwards
  };
  eng::Ref<eng::Node> targetObject;
  float height = 3;
  float destTransparent = 0.2f;
  float fadeInTime = 1;  ///< [s, > 0]
  uint32_t transparentLayer = 0;
  std::map<uint64_t, TransparentParam> transparentDic;  ///< renderer node id -> state
  std::map<uint64_t, eng::Ref<eng::MeshRenderer>> renderers;

  void awake() override;
  void lateUpdate() override;
  /// Alpha the renderer of node `id` has now (1 when not tracked).
  float alphaOf(uint64_t id) const;

 private:
  void track(eng::MeshRenderer* r);
};

/// The rotary gun's barrels spin up while the hero fires.
class Gatling : public eng::Behaviour {
 public:
  eng::Ref<eng::Node> Barrels;
  float SpinUpTime = 1;      ///< [s, > 0]
  float MaxSpinRate = 1500;  ///< [deg/s]
  float SpinUpTimer = 0;
  float theta = 0;
  void update() override;
};

class RotImage : public eng::Behaviour {
 public:
  void onEnable() override;
  void update() override;
};
class RotImage1 : public eng::Behaviour {
 public:
  void onEnable() override;
  void update() override;
};
class RandomSize : public eng::Behaviour {
 public:
  float tx = 1;
  void start() override;
};
class FaceCamera : public eng::Behaviour {
 public:
  void fixedUpdate() override;
};
class Close : public eng::Component {
 public:
  void close();
};
class Open : public eng::Component {
 public:
  eng::Ref<eng::Node> obj;
  void open();
};
