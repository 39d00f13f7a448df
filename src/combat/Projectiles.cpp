/*
 * Flies the three kinds of projectile and delivers their hits: the hero's tracer, the thrown skill
 * and the shots of creatures. Each is started by its setTarget, moved by update, and ended by a
 * hit or by the loss of what it depends on. Tracers and grenades go idle for reuse, except a
 * tracer marked autoDes, while a creature's projectile is destroyed. Damage to enemies goes
 * through SceneManager; other receivers get underAttack directly. Targets are held as references
 * that may empty in flight, so they are fetched again on each use.
 */
#include "combat/Projectiles.h"

#include <algorithm>
#include <cmath>

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "combat/Enemy.h"
#include "combat/GameSession.h"
#include "combat/SceneManager.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "tables/ModelGun.h"

#include "platform/Physics.h"

namespace {
// Distance on the ground plane, ignoring height.
float flat(eng::Vec3 a, eng::Vec3 b) { return eng::pmath::hypot(a.x - b.x, a.z - b.z); }
bool living(Enemy* e) { return e && !e->isDead; }
}  // namespace

// --- hero tracer ------------------------------------------------------------------

eng::Vec3 ActorBullet::targetPoint() {
  Enemy* e = enemy.get();
  // Refreshed only while the target lives; afterwards the tracer flies on to the last point where
  // it could be hit.
  if (living(e)) lastHitPoint = e->getLoseBloodPos();
  return lastHitPoint;
}

// Splits the flight into a level part at spd and a constant vertical speed, so both finish
// together. With 10 units to go at speed 20 the flight takes 0.5 s; a target 1 unit lower gives
// voff.y = -2.
void ActorBullet::aim(eng::Vec3 from) {
  eng::Vec3 tp = chasing ? targetPoint() : endPos;
  end = chasing ? eng::Vec3(tp.x, from.y, tp.z) : endPos;
  float d = flat(from, end);
  float t = spd > 0 ? d / spd : 0;
  // A flight of no length (target straight below, a bounce onto a neighbour,
  // no speed) arrives at once instead of dividing by zero.
  if (d < kAtOnce || t < kMinFlight) {
    voff = {};
    arriveNow = true;
    return;
  }
  voff = {0, (tp.y - from.y) / t, 0};
  eng::Vec3 dir = end - from;
  dir.y = 0;
  node()->setRotation(eng::Quat::lookRotation(dir));
}

void ActorBullet::setTarget(Enemy* e, eng::Vec3 start, eng::Vec3 pos) {
  enemy = e;
  chasing = e != nullptr;
  GameActor* hero = GameSession::actor.get();
  spd = hero ? hero->m_bulletSpeed : 0;
  if (spd <= 0) eng::logWarn("SHOT", "tracer speed ", spd, " is not above 0; the shot lands at once");
  endPos = {pos.x, start.y, pos.z};
  lastHitPoint = e ? e->getLoseBloodPos() : endPos;
  damPct = 1;
  isFree = false;
  arriveNow = false;
  node()->setPosition(start);
  aim(start);
  // setTarget finishes a zero-length flight itself. The node is activated first because arrive may
  // bounce the tracer onwards, and it must then be visible.
  if (arriveNow) {
    arriveNow = false;
    node()->setActive(true);
    arrive();
    return;
  }
  node()->setActive(true);
}

// Clears the bounce list and counter here, since setTarget does not reset them for the next shot.
void ActorBullet::release() {
  isFree = true;
  enemyIds.clear();
  refTime = 1;
  enemy = nullptr;
  chasing = false;
  arriveNow = false;
  if (autoDes) {
    if (eng::World* w = world()) w->destroy(node());
    return;
  }
  node()->setActive(false);
}

void ActorBullet::update() {
  if (isFree) return;
  if (!GameSession::actor) {
    release();
    return;
  }
  // Set when a bounce had no distance to cover. Waiting for this update spreads such bounces over
  // frames instead of nesting arrive calls.
  if (arriveNow) {
    arriveNow = false;
    arrive();
    return;
  }
  eng::Vec3 p = node()->position();
  eng::Vec3 tp = chasing ? targetPoint() : endPos;
  end = chasing ? eng::Vec3(tp.x, p.y, tp.z) : endPos;
  float f = flat(p, end);
  eng::Vec3 dir = end - p;
  dir.y = 0;
  dir = dir.normalized();
  float dt = eng::Time::deltaTime;
  _newPos = p + dir * (dt * spd) + voff * dt;
  float nf = flat(_newPos, end);
  // The second test catches a step that jumps past the end: with 0.5 left, a step of 1.2 ends 0.7
  // beyond, farther away than before, so it counts as arrived.
  if (nf < kArrive || nf > f) {
    arrive();
    return;
  }
  node()->setPosition(_newPos);
}

void ActorBullet::arrive() {
  SceneManager* sm = SceneManager::inst;
  GameActor* hero = GameSession::actor.get();
  Enemy* e = enemy.get();
  // Read the position first: a single-use tracer is destroyed by release.
  eng::Vec3 here = node()->position();
  if (!sm || !hero) {
    release();
    return;
  }
  if (!e) {
    // A shot at a point, or a target that went away: the effect where it ends.
    sm->playHitEft(mode, chasing ? here : end);
    release();
    return;
  }
  sm->shotTarget(e, damPct);
  const ModelGun* gm = hero->gm;
  // A blast takes precedence: a gun with both values set splashes and does not bounce.
  float blast = gm ? gm->blast : 0;
  int reflect = gm ? gm->reflect : 0;
  bool continues = false;
  if (blast > 0) {
    sm->attackRangeTarget(hero, lastHitPoint, blast, hero->m_atk * hero->m_atk_pct * kSplashShare, false, e);
  } else if (reflect > 0 && refTime < reflect) {
    // Ids of enemies already hit are collected and handed to the search for the next target.
    // Counting from refTime 1, a reflect of 3 allows two bounces.
    enemyIds.push_back(e->node()->id());
    Enemy* next = sm->getOneNearTarget(here, kRicochetRange, enemyIds);
    if (next) {
      ++refTime;
      spd = std::max(spd * kRicochetSlow, kRicochetMinSpeed);
      enemy = next;
      lastHitPoint = next->getLoseBloodPos();
      // Multiplied onto the previous share, so the loss compounds: the second bounce carries
      // kRicochetShare squared.
      damPct *= kRicochetShare;
      aim(here);
      continues = true;
    }
  }
  sm->playHitEft(mode, here);
  if (!continues) release();
}

// --- thrown skill -----------------------------------------------------------------

void ActorGrenade::setTarget(Enemy* e, eng::Vec3 start, eng::Vec3 pos, int m) {
  // Any other m leaves mode as it was.
  if (m == 5) mode = MODE_BLAST;
  else if (m == 3) mode = MODE_ICE;
  else if (m == 2) mode = MODE_POISON;
  enemy = e;
  spd = 12;
  dTime = 0;
  endPos = pos;
  damPct = 1;
  GameActor* hero = GameSession::actor.get();
  float heroY = hero ? hero->position().y : pos.y;
  end = e ? e->position() : eng::Vec3(pos.x, heroY, pos.z);
  node()->setPosition(start);
  flying = true;
  // Flight time comes from the full 3D distance at speed 12, so 24 units take 2 s.
  float t = eng::distance(start, end) / spd;
  if (flat(start, end) < kAtOnce || t < kMinFlight) {
    speed = {};
    Gravity = {};
    land();
    return;
  }
  node()->setActive(true);
  // The term -g * t / 2 cancels the fall over the whole flight. For a level throw of 2 s the
  // vertical speed starts at -g, is zero after 1 s and brings the grenade back to its starting
  // height at the end.
  speed = {(end.x - start.x) / t, (end.y - start.y) / t - g * t / 2, (end.z - start.z) / t};
  Gravity = {};
}

void ActorGrenade::release() {
  flying = false;
  node()->setActive(false);
}

void ActorGrenade::update() {
  if (!flying) return;
  if (!GameSession::actor) {
    release();
    return;
  }
  float dt = eng::Time::deltaTime;
  dTime += dt;
  // Gravity holds the velocity gained since launch, not an acceleration, so it is recomputed from
  // the elapsed time.
  Gravity.y = g * dTime;
  eng::Vec3 step = (speed + Gravity) * dt;
  eng::Vec3 p = node()->position();
  eng::RaycastHit hit;
  // Looks ahead along the step so that a surface is met before the grenade passes through it. A
  // zero step, as when time stands still, has no direction to cast in.
  if (step.sqrLength() > 0 && eng::Physics::raycast(p, step, hit, spd * dt * kRayFactor)) {
    node()->setPosition(hit.point);
    land();
    return;
  }
  node()->setPosition(p + step);
  // Ends a flight that met no surface once it has dropped kFallLimit below its aim.
  if (node()->position().y < end.y - kFallLimit) land();
}

void ActorGrenade::land() {
  SceneManager* sm = SceneManager::inst;
  eng::Vec3 here = node()->position();
  float r = (mode == MODE_POISON || mode == MODE_ICE || mode == MODE_BLAST) ? kSkillRadius : kOtherRadius;
  Enemy* e = enemy.get();
  // Damage centres on the target's present hit point, or on the planned end if it is gone, while
  // the effect plays where the grenade stopped.
  eng::Vec3 centre = e ? e->getLoseBloodPos() : end;
  if (sm) {
    sm->attackRangeTargetByPct(GameSession::actor.get(), centre, r, kDamagePct, kDamage, mode == MODE_ICE,
                               mode == MODE_POISON, true);
    sm->playHitEft(mode, here);
  }
  release();
}

// --- creature projectile --------------------------------------------------------------

void Bullet::setTarget(GameObj* s, float atk, GameObj* r, float speed, eng::Vec3 tagPos, float dist, bool fol) {
  spd = speed;
  spender = s;
  receiver = r;
  // Direction is taken from the node's current position, so the caller must place the node before
  // this call.
  _newPos = node()->position();
  attack = atk;
  follow = fol;
  eng::Vec3 dir = tagPos - _newPos;
  // Points closer than 0.0001 give no usable direction, so the rotation is kept.
  if (dir.sqrLength() > 1e-8f) node()->setRotation(eng::Quat::lookRotation(dir));
  maxDis = dist * kRangeFactor;
  // Range time, never past the projectile's life; no speed means the life alone.
  if (speed > 0) lifeLeft = std::min(SceneManager::kProjectileLife, maxDis / speed);
  // The flag decides the cast, so isEnemy must be set only on real Enemy objects; isPet below
  // carries the same duty for GamePet.
  e = (r && r->isEnemy) ? static_cast<Enemy*>(r) : nullptr;
  if (s && s->isPet) {
    auto* p = static_cast<GamePet*>(s);
    fromPet = true;
    petStats = {p->m_atk, p->m_hit, p->m_crit};
  }
  init = true;
}

void Bullet::expire() {
  // Stops further updates even if the node outlives this call until the destroy is applied.
  init = false;
  if (eng::World* w = world()) w->destroy(node());
}

void Bullet::update() {
  if (!init) return;
  float dt = eng::Time::deltaTime;
  lifeLeft -= dt;
  GameObj* r = receiver.get();
  if (!r || lifeLeft <= 0) {
    expire();
    return;
  }
  // Read again each frame even without follow: such a shot flies straight, yet hits if it comes
  // within reach of where the receiver is now. Nothing but the receiver is tested.
  eng::Vec3 aimAt = r->getLoseBloodPos();
  if (follow) {
    eng::Vec3 dir = aimAt - node()->position();
    if (dir.sqrLength() > 1e-8f) node()->setRotation(eng::Quat::lookRotation(dir));
  }
  _newPos = node()->position() + node()->forward() * (spd * dt);
  node()->setPosition(_newPos);
  if (hadAttack || eng::distance(_newPos, aimAt) > kHitDistance) return;
  hadAttack = true;
  // Copied so that the effect below does not need the node after expire.
  eng::Vec3 here = _newPos;
  if (Enemy* en = e.get()) {
    // A pet's shot lands only while that pet still exists, with its figures at launch.
    auto* p = static_cast<GamePet*>(spender.get());
    if (SceneManager* sm = SceneManager::inst; sm && p && fromPet) sm->enemyUnderPetAttack(en, p, petStats);
  } else {
    r->underAttack(spender.get(), attack, false);
  }
  expire();
  if (SceneManager* sm = SceneManager::inst) sm->playHitEft(kHitEffect, here);
}

FC_COMPONENT(ActorBullet);
FC_COMPONENT(ActorGrenade);
FC_COMPONENT(Bullet);
