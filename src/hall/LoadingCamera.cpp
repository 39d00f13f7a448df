#include "hall/LoadingCamera.h"

#include "core/DEF.h"
#include "core/Root.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Time.h"

namespace {
eng::Color fogFor(int draw) {
  auto c = [](int r, int g, int b) { return eng::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1); };
  if (draw < 10) return c(0, 0, 0);
  if (draw < 20) return c(245, 245, 245);
  if (draw < 30) return c(170, 170, 170);
  if (draw < 40) return c(80, 80, 80);
  if (draw < 50) return c(191, 99, 0);
  if (draw < 60) return c(221, 180, 135);
  if (draw < 70) return c(157, 203, 143);
  if (draw < 80) return c(255, 239, 107);
  if (draw < 100) return c(152, 251, 255);
  return c(191, 0, 0);
}
}  // namespace

void LoadingCamera::start() {
  fogColor = fogFor(DEF::randomInt(0, 110));
  eng::RenderSettings::current.fogColor = fogColor;
  if (DEF::randomInt(0, 2) == 0) div = 1;
  loadingStartTime = eng::Time::time;
  if (Root::inst) Root::inst->hideFightItem();
  hintId = DEF::randomInt(float(kFirstHint), float(kLastHint + 1));
  if (Root::mainCamera) Root::mainCamera->setEnabled(false);
}

void LoadingCamera::update() {
  if (!onload) return;
  if (eng::Time::time - loadingStartTime > kHoldSeconds) {
    if (bgAlpha + kDarkenPerFrame >= kDarkLimit) {
      onload = false;
      if (Root::inst) Root::inst->showLoadingFinished();
      return;
    }
    bgAlpha += kDarkenPerFrame;
    return;
  }
  node()->localPosition.z += speed * eng::Time::deltaTime;
  if (eng::Node* cam = camera.get()) {
    eng::Vec3 pivot = node()->position();
    eng::Quat turn = eng::Quat::angleAxis(15 * div * eng::Time::deltaTime, axis);
    cam->setPosition(pivot + turn * (cam->position() - pivot));
    cam->setRotation(turn * cam->rotation());
  }
}

FC_COMPONENT(LoadingCamera, [](LoadingCamera& c, const eng::Fields& f) {
  f.ref("bgimg", c.bgimg);
  f.ref("camera", c.camera);
  f.ref("txtHint", c.txtHint);
  f.ref("paidHint", c.paidHint);
  c.speed = f.getFloat("speed", c.speed);
});
