/*
 * Runs the hall's ambient creatures, boats and title logo as small per-frame state machines, and
 * publishes the scene's NPC and door nodes through one static pointer. The registrations fill each
 * script's fields from scene data, start() records a home position or random phase, and the
 * updates advance from there. Zombie and dragon share HallWalk: born has to be set before pick(),
 * and pick() sets the heading and duration that step() then uses up. The zombie times its rests in
 * frames, the dragon in seconds.
 */
#include "hall/HallScripts.h"

#include <cmath>

#include "core/DEF.h"
#include "platform/Animation.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "services/SoundManager.h"

FC_COMPONENT(HallManager, [](HallManager& c, const eng::Fields& f) {
  f.ref("npcThief", c.npcThief);
  f.ref("npcDr", c.npcDr);
  f.ref("npcGuide", c.npcGuide);
  f.ref("npcTrder", c.npcTrder);
  f.ref("npcDeathGuide", c.npcDeathGuide);
  f.ref("doorOfDeathCave", c.doorOfDeathCave);
  f.ref("doorOfArena", c.doorOfArena);
  f.ref("doorOfMaze", c.doorOfMaze);
  f.ref("guideRoad", c.guideRoad);
  f.ref("guideRoad1", c.guideRoad1);
  f.ref("drEventFlag", c.drEventFlag);
  f.ref("trderEventFlag", c.trderEventFlag);
  f.ref("tombCover", c.tombCover);
});
FC_COMPONENT(HallZombie, [](HallZombie& c, const eng::Fields& f) { c.walk.moveSpeed = f.getFloat("moveSpeed", 1.2f); });
FC_COMPONENT(HallDragon, [](HallDragon& c, const eng::Fields& f) { c.walk.moveSpeed = f.getFloat("moveSpeed", 1.2f); });
FC_COMPONENT(HallPet);
FC_COMPONENT(Raven, [](Raven& c, const eng::Fields& f) {
  c.flyTime = f.getFloat("flyTime", 0);
  c.flySpd = f.getFloat("flySpd", 0.1f);
  c.flyacc = f.getFloat("flyacc", 0.002f);
});
FC_COMPONENT(FloatShip, [](FloatShip& c, const eng::Fields& f) {
  c.perRadian = f.getFloat("perRadian", 0.015f);
  c.radius = f.getFloat("radius", 0.03f);
});
FC_COMPONENT(MenuCamera, [](MenuCamera& c, const eng::Fields& f) {
  f.ref("logo", c.logo);
  f.ref("mainMenuObj", c.mainMenuObj);
  f.ref("levelMenuObj", c.levelMenuObj);
});

namespace {
// Share of the remaining turn made by each step() call, not scaled by time: after 10 calls about
// 0.9^10 = 35% of the turn is left.
constexpr float kTurnBlend = 0.1f;

eng::AnimationPlayer* playerOf(const eng::Component* c) {
  eng::Node* n = c->node();
  return n ? n->getComponentInChildren<eng::AnimationPlayer>(true) : nullptr;
}

void playSound(eng::Node* at, int id) {
  if (SoundManager::inst) SoundManager::inst->play(at, id);
}
}  // namespace

// --- registry ----------------------------------------------------------------------------

void HallManager::onEnable() { inst = this; }
// Clears the pointer only if it still names this manager, so one that was enabled before this one
// went away stays registered.
void HallManager::onDisable() {
  if (inst == this) inst = nullptr;
}
void HallManager::start() {
  // The comma puts both assignments under the if, so an unset ref leaves position and rotation
  // alike at their defaults.
  if (auto* d = npcDr.get()) oldDrPos = d->position(), oldDrRot = d->rotation();
  if (auto* t = npcTrder.get()) oldTraderPos = t->position(), oldTraderRot = t->rotation();
}

// --- walking ---------------------------------------------------------------------------------

void HallWalk::pick(eng::Vec3 from, float range) {
  // The target is drawn around born, not around the current position, so repeated walks cannot
  // drift away from home. x and z are drawn separately, which makes the area a square: with range
  // 4 a corner lies about 5.7 from born.
  tgtPos = {born.x + DEF::random(-range, range), born.y, born.z + DEF::random(-range, range)};
  eng::Vec3 d = tgtPos - from;
  d.y = 0;
  const float len = d.length();
  // The walk ends by time, not by checking the position: 3 units at speed 1.2 last 2.5 s. A speed
  // of 0 gives no time, which also avoids the division.
  moveTime = moveSpeed > 0 ? len / moveSpeed : 0;
  // A target on the spot has no direction to normalise, so +z stands in and lookRotation still
  // gets a unit vector.
  forward = len > 1e-5f ? d * (1.0f / len) : eng::Vec3{0, 0, 1};
}

// The last call still moves a whole step, so a walk can pass its target by up to one frame's
// distance. Height stays as it is because forward has no y.
bool HallWalk::step(eng::Node* n, float dt) {
  moveTime -= dt;
  n->setPosition(n->position() + forward * (moveSpeed * dt));
  n->setRotation(eng::slerp(n->rotation(), eng::Quat::lookRotation(forward), kTurnBlend));
  return moveTime >= 0;
}

// --- zombie ----------------------------------------------------------------------------------

eng::AnimationPlayer* HallZombie::anim() const { return playerOf(this); }

void HallZombie::onEnable() {
  // With idleTime at 0 the first update already exceeds it, so a zombie sets off at once whenever
  // it is enabled, dropping any walk it was on.
  idleTime = 0;
  tstate = STATE_IDLE;
  if (auto* a = anim()) a->crossFade("idle", 0.2f);
}

void HallZombie::start() {
  walk.born = node()->position();
  cryTime = DEF::randomInt(100, 4000);
}

void HallZombie::update() {
  if (tstate == STATE_IDLE) {
    ++restTime;
    // An idleTime of 200 rests for 200 updates and walks on the 201st.
    if (restTime <= idleTime) return;
    restTime = 0;
    tstate = STATE_WALK;
    walk.pick(node()->position(), kRange);
    if (auto* a = anim()) a->crossFade("walk", 0.2f);
    return;
  }
  if (!walk.step(node(), eng::Time::deltaTime)) {
    restTime = 0;
    tstate = STATE_IDLE;
    idleTime = DEF::randomInt(120, 350);
    if (auto* a = anim()) a->crossFade("idle", 0.2f);
    return;
  }
  // Reached only on frames where the walk goes on, so the groan countdown stands still while the
  // zombie rests.
  if (--cryTime > 0) return;
  cryTime = DEF::randomInt(200, 4000);
  ++groans;
  playSound(node(), SoundManager::SOUND_ZOMBIE_IDLE);
}

// --- tyrannosaur -------------------------------------------------------------------------------

eng::AnimationPlayer* HallDragon::anim() const { return playerOf(this); }

void HallDragon::start() {
  walk.born = node()->position();
  cryTime = DEF::randomInt(300, 4000);
  if (auto* a = anim()) a->crossFade("idle", 0.1f);
}

void HallDragon::startWalk() {
  tstate = STATE_WALK;
  walk.pick(node()->position(), kRange);
  if (auto* a = anim()) a->crossFade("walk", 0.1f);
}

void HallDragon::update() {
  // Rests and roars add one fixed step per update, while walking below uses the real frame time.
  const float tick = eng::Time::fixedDeltaTime;
  switch (tstate) {
    case STATE_IDLE:
      restTime += tick;
      if (restTime <= idleTime) return;
      restTime = 0;
      // Draws 0 to 29 of 0 to 99 roar, about 30% of the rests; the others go straight to a walk.
      if (DEF::randomInt(0, 100) < kRoarBelow) {
        tstate = STATE_ROAR;
        idleTime = DEF::random(4, 7);
        if (auto* a = anim()) a->crossFade("attack1", 0.1f);
      } else {
        startWalk();
      }
      return;
    case STATE_ROAR:
      // restTime is exactly 0 only on the first roar update, since the idle branch resets it and
      // the next line adds to it. The cry therefore plays once per roar.
      if (restTime == 0) playSound(node(), SoundManager::SOUND_TREX_CRY1);
      restTime += tick;
      if (restTime <= idleTime) return;
      restTime = 0;
      startWalk();
      return;
    default:
      if (walk.step(node(), eng::Time::deltaTime)) return;
      restTime = 0;
      tstate = STATE_IDLE;
      idleTime = DEF::random(4, 7);
      if (auto* a = anim()) a->crossFade("idle", 0.1f);
      return;
  }
}

// --- standing pet ------------------------------------------------------------------------------

void HallPet::start() {
  born = node()->position();
  if (auto* a = playerOf(this)) a->play("idle");
}

// --- raven -------------------------------------------------------------------------------------

eng::AnimationPlayer* Raven::anim() const { return playerOf(this); }

void Raven::start() {
  delay = DEF::random(0, 3);
  // The random wait keeps ravens of one scene from starting this clip in unison.
  after(delay, [this] {
    if (auto* a = anim()) a->crossFade("idle break", 0);
  });
}

void Raven::update() {
  time += eng::Time::deltaTime;
  if (notFly) {
    if (flyTime <= 0 || time < flyTime) return;
    notFly = false;
    if (auto* a = anim()) {
      a->play("take off");
      a->crossFadeQueued("fly", 0.15f);
    }
    playSound(node(), SoundManager::SOUND_RAVEN);
    return;
  }
  auto* a = anim();
  // The raven stays in place until the queued "fly" clip has taken over from "take off". Without
  // an animation player it moves at once.
  if (a && !a->isPlaying("fly")) return;
  // The climb per frame grows by flyacc: with the defaults it reaches 0.1 after 50 frames, equal
  // to the forward step. localRotation turns the step to the raven's own heading.
  ospeed += flyacc;
  node()->localPosition = node()->localPosition + node()->localRotation * eng::Vec3{0, ospeed, flySpd};
}

// --- boat ----------------------------------------------------------------------------------------

void FloatShip::start() {
  // A random starting phase keeps several boats from bobbing together.
  radian = DEF::random(0, float(M_PI));
  starty = node()->position().y;
}

void FloatShip::fixedUpdate() {
  // Wrapping at a full circle keeps the angle small, so float precision holds over a long stay. At
  // 0.015 per fixed step one bob takes about 419 steps.
  radian = std::fmod(radian + perRadian, float(2 * M_PI));
  eng::Vec3 p = node()->position();
  // Height is computed from starty rather than from the current y, so rounding cannot add up and
  // the boat stays within radius of its start.
  p.y = starty + eng::pmath::cos(radian) * radius;
  node()->setPosition(p);
}

// --- title screen ----------------------------------------------------------------------------

void MenuCamera::update() {
  // From 1 to 1.03 the logo grows for about 150 frames and shrinks for about 300, half as fast.
  if (up) {
    zoom += 0.0002f;
    if (zoom >= 1.03f) up = false;
  } else {
    zoom -= 0.0001f;
    if (zoom <= 1) up = true;
  }
  if (auto* l = logo.get()) l->localScale = {zoom, zoom, 0};
}

// Mirror of clickEntryBackBtn(): exactly one of the two menus is meant to show, and an unset ref
// is skipped without stopping the other.
void MenuCamera::clickPlayBtn() {
  if (auto* m = mainMenuObj.get()) m->setActive(false);
  if (auto* l = levelMenuObj.get()) l->setActive(true);
}

void MenuCamera::clickEntryBackBtn() {
  if (auto* m = mainMenuObj.get()) m->setActive(true);
  if (auto* l = levelMenuObj.get()) l->setActive(false);
}
