// Component types of the hero, the pet and the controls, by class name, with
// the fields their templates and the HUD scene set.
#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "actors/GunAim.h"
#include "actors/MouseControl.h"
#include "actors/ThirdPersonControl.h"
#include "actors/UIJoyStick.h"
#include "platform/Registry.h"

FC_COMPONENT(GameActor, [](GameActor& a, const eng::Fields& f) {
  f.ref("flasLight", a.flasLight);
  f.ref("gunRoot", a.gunRoot);
  f.ref("body", a.body);
  f.ref("head", a.head);
  f.ref("grenadeRoot", a.grenadeRoot);
  f.ref("blood", a.blood);
  // The muzzle flash: a GunFire component, or a plain node whose first child is the flash.
  f.ref("gunFire", a.gunFireNode);
});
FC_COMPONENT(GunFire, [](GunFire& g, const eng::Fields& f) { f.ref("bindPos", g.bindPos); });
FC_COMPONENT(GamePet);
FC_COMPONENT(ThirdPersonControl, [](ThirdPersonControl& c, const eng::Fields& f) {
  c.runSpeed = f.getFloat("runSpeed", c.runSpeed);
  c.rollSpeed = f.getFloat("rollSpeed", c.rollSpeed);
  c.gravity = f.getFloat("gravity", c.gravity);
  c.inAirControlAcceleration = f.getFloat("inAirControlAcceleration", c.inAirControlAcceleration);
  c.oriCameraOff = f.getVec3("oriCameraOff", c.oriCameraOff);
  c.oriCameraOff1 = f.getVec3("oriCameraOff1", c.oriCameraOff1);
  c.oriCameraOff2 = f.getVec3("oriCameraOff2", c.oriCameraOff2);
});
FC_COMPONENT(MouseControl, [](MouseControl& m, const eng::Fields& f) { m.ySpeed = f.getFloat("ySpeed", m.ySpeed); });
FC_COMPONENT(UIJoyStick, [](UIJoyStick& j, const eng::Fields& f) {
  f.ref("aim", j.aim);
  f.ref("bg", j.bg);
  if (f.has("border")) f.ref("border", j.border);
  j.initPosition = f.getVec3("initPosition", j.initPosition);
});
FC_COMPONENT(GunAim, [](GunAim& g, const eng::Fields& f) {
  f.ref("heart", g.heart);
  f.ref("l", g.l);
  f.ref("r", g.r);
  f.ref("t", g.t);
  f.ref("b", g.b);
  g.minRange = f.getFloat("minRange", g.minRange);
  g.maxRange = f.getFloat("maxRange", g.maxRange);
  g.uppeed = f.getFloat("uppeed", g.uppeed);
  g.dnpeed = f.getFloat("dnpeed", g.dnpeed);
});
FC_COMPONENT(ZoomAim, [](ZoomAim& z, const eng::Fields& f) { f.ref("img", z.img); });
