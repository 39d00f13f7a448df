/*
 * Registers a set of small presentation components with their scene fields and gives them their
 * behaviour. The two full-screen ones copy their values into the shared RenderSettings::current on
 * each late update and write fixed neutral values when disabled. The wall fader carries its state
 * from frame to frame in two maps that share the renderer's node id as key, and their entries are
 * added and erased in pairs. The others turn, scale or aim their node, or answer a call with a
 * sound and a change of a node's active state.
 */
#include "actors/ScreenEffects.h"

#include <algorithm>

#include "actors/GameActor.h"
#include "combat/CombatEvents.h"
#include "combat/GameSession.h"
#include "core/DEF.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "services/SoundIds.h"

FC_COMPONENT(Black_white, [](Black_white& c, const eng::Fields& f) { c.grayScaleAmount = f.getFloat("grayScaleAmount", 1); });
FC_COMPONENT(ScreencolorsAdjuster, [](ScreencolorsAdjuster& c, const eng::Fields& f) {
  c.m_brightness = f.getFloat("m_brightness", 1);
  c.m_saturation = f.getFloat("m_saturation", 1);
  c.m_contrast = f.getFloat("m_contrast", 1);
});
FC_COMPONENT(XrayEffect, [](XrayEffect& c, const eng::Fields& f) {
  f.ref("targetObject", c.targetObject);
  c.height = f.getFloat("height", 3);
  c.destTransparent = f.getFloat("destTransparent", 0.2f);
  c.fadeInTime = f.getFloat("fadeInTime", 1);
  // lateUpdate() divides by this time. The negated test refuses NaN as well as zero and negative
  // values.
  if (!(c.fadeInTime > 0)) f.fail("fadeInTime", "must be above 0 seconds");
});
FC_COMPONENT(Gatling, [](Gatling& c, const eng::Fields& f) {
  f.ref("Barrels", c.Barrels);
  c.SpinUpTime = f.getFloat("SpinUpTime", 1);
  c.MaxSpinRate = f.getFloat("MaxSpinRate", 1500);
  // Gatling::update() divides by this time, so zero must not get through.
  if (!(c.SpinUpTime > 0)) f.fail("SpinUpTime", "must be above 0 seconds");
});
FC_COMPONENT(RotImage);
FC_COMPONENT(RotImage1);
FC_COMPONENT(RandomSize, [](RandomSize& c, const eng::Fields& f) { c.tx = f.getFloat("tx", 1); });
FC_COMPONENT(FaceCamera);
FC_COMPONENT(Close);
FC_COMPONENT(Open, [](Open& c, const eng::Fields& f) { f.ref("obj", c.obj); });

// --- full-screen effects -----------------------------------------------------------------

void Black_white::onEnable() { lateUpdate(); }
void Black_white::onDisable() { eng::RenderSettings::current.greyScale = 0; }
// Written again on each late update, so a change of grayScaleAmount shows while the component
// stays enabled.
void Black_white::lateUpdate() { eng::RenderSettings::current.greyScale = std::clamp(grayScaleAmount, 0.0f, 1.0f); }

void ScreencolorsAdjuster::onDisable() {
  auto& rs = eng::RenderSettings::current;
  rs.brightness = rs.saturation = rs.contrast = 1;
}
void ScreencolorsAdjuster::lateUpdate() {
  auto& rs = eng::RenderSettings::current;
  // Only the lower end is limited: 1.5 passes unchanged, -0.2 becomes 0.
  rs.brightness = std::max(0.0f, m_brightness);
  rs.saturation = std::max(0.0f, m_saturation);
  rs.contrast = std::max(0.0f, m_contrast);
}

// --- see-through walls --------------------------------------------------------------------

void XrayEffect::awake() { transparentLayer = 1u << DEF::LAYER_SEE_THROUGH; }

// Also gives 1 when the entry exists but its renderer reference no longer resolves.
float XrayEffect::alphaOf(uint64_t id) const {
  auto it = renderers.find(id);
  if (it == renderers.end()) return 1;
  auto* r = it->second.get();
  return r ? r->material.color.a : 1;
}

void XrayEffect::track(eng::MeshRenderer* r) {
  const uint64_t id = r->node()->id();
  auto it = transparentDic.find(id);
  if (it != transparentDic.end()) {
    // Already fading: renew the mark only. Saving the material again here would store the faded
    // look as the one to restore.
    it->second.isTransparent = true;
    return;
  }
  TransparentParam p;
  // Saved before the transparent flag is set below, so the material put back later does not carry
  // that flag.
  p.shared = r->material;
  transparentDic[id] = p;
  renderers[id] = r;
  r->material.transparent = true;
}

// Works as mark and sweep: pass 1 clears the marks, pass 2 sets them for walls hit in this frame,
// pass 3 drops entries left unmarked. A newly hit wall enters with fade time 0 and its mark set,
// so it survives pass 3 and starts to fade on the next call.
void XrayEffect::lateUpdate() {
  eng::Node* target = targetObject.get();
  if (!target) return;
  const float dt = eng::Time::deltaTime;
  // 1. Fade every tracked wall towards its see-through alpha.
  for (auto& [id, p] : transparentDic) {
    p.isTransparent = false;
    p.currentFadeTime += dt;
    auto* r = renderers[id].get();
    if (!r) continue;
    // The fade time grows without bound while a wall stays in the way: clamp the blend.
    const float k = std::clamp(p.currentFadeTime / fadeInTime, 0.0f, 1.0f);
    eng::Color c = r->material.color;
    // Linear from 1 down to destTransparent: with 0.2 and k = 0.5 the alpha is 1 - 0.8 * 0.5 =
    // 0.6.
    c.a = 1 + (destTransparent - 1) * k;
    r->material.setColor("_Color", c);
  }
  // 2. Walls on the see-through layer between the camera and the target.
  const eng::Vec3 from = node()->position();
  const eng::Vec3 to = target->position() + eng::Vec3{0, height, 0};
  const eng::Vec3 d = to - from;
  const float dist = d.length();
  // Too short a line has no usable direction. No wall is marked then, and pass 3 restores the
  // tracked ones.
  if (dist > 1e-4f) {
    // The ray ends at the raised target point, so walls behind it are not hit.
    for (const auto& hit : eng::Physics::raycastAll(from, d * (1.0f / dist), dist, transparentLayer)) {
      eng::Node* n = hit.node();
      if (!n) continue;
      for (auto* r : n->getComponentsInChildren<eng::MeshRenderer>(false)) track(r);
    }
  }
  // 3. Walls no longer in the way get their own look back.
  for (auto it = transparentDic.begin(); it != transparentDic.end();) {
    if (it->second.isTransparent) {
      ++it;
      continue;
    }
    if (auto* r = renderers[it->first].get()) r->material = it->second.shared;
    // Must come before the next line, which moves `it` on to another key.
    renderers.erase(it->first);
    it = transparentDic.erase(it);
  }
}

// --- small scripts ---------------------------------------------------------------------------

void Gatling::update() {
  GameActor* h = GameSession::actor.get();
  const bool firing = h && h->isFiring();
  // The timer runs down as fast as it runs up, and a missing hero counts as not firing.
  SpinUpTimer = std::clamp(SpinUpTimer + (firing ? 1 : -1) * eng::Time::deltaTime, 0.0f, SpinUpTime);
  // With the default 1 s and 1500 deg/s, a timer at 0.5 s gives 750 deg/s, or 15 degrees in a 0.02
  // s frame.
  const float deg = SpinUpTimer / SpinUpTime * MaxSpinRate * eng::Time::deltaTime;
  theta += deg;
  if (auto* b = Barrels.get()) b->localRotation = b->localRotation * eng::Quat::angleAxis(deg, eng::Vec3::forward());
}

void RotImage::onEnable() { node()->localRotation = eng::Quat{}; }
// A fixed step per update, not scaled by deltaTime: 90 updates make a full turn.
void RotImage::update() { node()->localRotation = node()->localRotation * eng::Quat::angleAxis(4, eng::Vec3::up()); }
void RotImage1::onEnable() { node()->localRotation = eng::Quat{}; }
void RotImage1::update() { node()->localRotation = node()->localRotation * eng::Quat::angleAxis(-4, eng::Vec3::forward()); }

void RandomSize::start() {
  // One draw serves all three axes, so proportions are kept; tx = 1 gives about 0.9 to 1.1.
  const float s = DEF::random(tx - 0.1f, tx + 0.1f);
  node()->localScale = {s, s, s};
  node()->setLocalEulerAngles({0, float(DEF::randomInt(0, 360)), 0});
}

void FaceCamera::fixedUpdate() {
  eng::Camera* cam = GameSession::mainCamera.get();
  if (!cam) return;
  const eng::Vec3 p = node()->position(), c = cam->node()->position();
  const eng::Vec3 f{p.x - c.x, p.y, p.z - c.z};
  // A near-zero vector has no direction to look along, so the old rotation stays.
  if (f.length() > 1e-5f) node()->setRotation(eng::Quat::lookRotation(f));
}

void Close::close() {
  combat::playSound(SoundIds::SOUND_BUTTON, nullptr);
  node()->setActive(false);
  combat::nextGuide();
}

void Open::open() {
  combat::playSound(SoundIds::SOUND_BUTTON, nullptr);
  // Without a resolvable obj the call still plays the sound.
  if (auto* o = obj.get()) o->setActive(true);
}
