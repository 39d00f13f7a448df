/*
 * Drives a creature's animation and tint through one interface, whichever player its model has.
 * init must come first: it finds the players and renderers, records each part's own colour and
 * starts the idle action. The play methods prefer the clip player and use the state player only
 * without one; each also clears the paused state. Tinting is separate from the actions and writes
 * to the part materials.
 */
#include "combat/MyAnimator.h"

#include "core/DEF.h"
#include "platform/Animation.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace {
// Prefers a renderer on the node itself and searches the children only when it has none.
eng::MeshRenderer* rendererOf(eng::Node* n) {
  if (!n) return nullptr;
  if (auto* r = n->getComponent<eng::MeshRenderer>()) return r;
  return n->getComponentInChildren<eng::MeshRenderer>(true);
}
}  // namespace

void MyAnimator::init() {
  if (eng::Node* item = randomItem.get()) item->setActive(DEF::randomInt(0, 100) < kRandomItemOdds);
  eng::Node* host = aniFather.get() ? aniFather.get() : node();
  if (host) {
    animation = host->getComponent<eng::AnimationPlayer>();
    animator = host->getComponent<eng::Animator>();
  }
  rend = rendererOf(render.get());
  rend1 = rendererOf(render1.get());
  rend2 = rendererOf(render2.get());
  const eng::MeshRenderer* parts[3] = {rend.get(), rend1.get(), rend2.get()};
  for (size_t i = 0; i < 3; ++i)
    if (parts[i]) {
      // These recorded colours are the base of later tints and of resetColor, so they must be read
      // before the first setColor. Alpha is forced to 1, which makes a reset part opaque.
      partColors[i] = parts[i]->material.color;
      partColors[i].a = 1;
    }
  oldColor = partColors[0];
  curColor = oldColor;
  playIdle();
}

void MyAnimator::playLoop(const std::string& name, float spd) {
  lastPlayed = name;
  paused = false;
  // The players are held as plain Component references, so the header needs only forward
  // declarations. The cast holds because init fills each reference from a lookup of exactly that
  // type.
  if (auto* a = static_cast<eng::AnimationPlayer*>(animation.get())) {
    a->speed = 1;
    a->setSpeed(name, spd);
    a->crossFade(name, kFadeMove);
  } else if (auto* s = static_cast<eng::Animator*>(animator.get())) {
    // Undoes pause(), which leaves the state player at speed 0. The action speed spd is used by
    // the clip player alone.
    s->speed = 1;
    s->CrossFadeInFixedTime(name, kFadeMove);
  }
}

void MyAnimator::playAttack(const std::string& name, float spd) {
  lastPlayed = name;
  paused = false;
  if (auto* a = static_cast<eng::AnimationPlayer*>(animation.get())) {
    a->speed = 1;
    a->setSpeed(name, spd);
    a->crossFade(name, kFadeAttack);
    // The clip player is told now what follows the attack, so the creature does not need a second
    // call to leave the attack pose.
    const std::string& back = spd_fight_idle > 0 ? name_fight_idle : name_idle;
    a->crossFadeQueued(back, kFadeBack);
  } else if (auto* s = static_cast<eng::Animator*>(animator.get())) {
    s->speed = 1;
    s->CrossFadeInFixedTime(name, kFadeAttack);
  }
}

void MyAnimator::playIdle() { playLoop(name_idle, spd_idle); }
void MyAnimator::playWalk() { playLoop(name_walk, spd_walk); }
void MyAnimator::playRun() { playLoop(name_run, spd_run); }
void MyAnimator::playAtk1() { playAttack(name_attack1, spd_attack1); }
void MyAnimator::playAtk2() { playAttack(name_attack2, spd_attack2); }

void MyAnimator::playDead() {
  lastPlayed = name_dead;
  paused = false;
  // Unlike playAttack, nothing is queued behind the death clip, so no idle action replaces it.
  if (auto* a = static_cast<eng::AnimationPlayer*>(animation.get())) {
    a->speed = 1;
    a->setSpeed(name_dead, spd_dead);
    a->crossFade(name_dead, kFadeAttack);
  } else if (auto* s = static_cast<eng::Animator*>(animator.get())) {
    s->speed = 1;
    s->CrossFadeInFixedTime(name_dead, kFadeAttack);
  }
}

void MyAnimator::pause() {
  paused = true;
  if (auto* a = static_cast<eng::AnimationPlayer*>(animation.get())) a->stop();
  else if (auto* s = static_cast<eng::Animator*>(animator.get())) s->speed = 0;
}

void MyAnimator::setColor(eng::Color c) {
  curColor = c;
  eng::MeshRenderer* parts[3] = {rend.get(), rend1.get(), rend2.get()};
  for (size_t i = 0; i < 3; ++i)
    if (parts[i]) {
      // Blending starts from the recorded colour, not the one on show, so repeated tints do not
      // pile up. A white part under pure red becomes (1, 0.45, 0.45), since 0.55 of the way is
      // taken towards the status colour. Alpha is not blended but taken from c.
      eng::Color tinted = eng::lerp(partColors[i], c, kStatusBlend);
      tinted.a = c.a;
      parts[i]->material.setColor("_Color", tinted);
    }
}

void MyAnimator::resetColor() {
  // curColor can hold only one colour, so it takes the first part's; the materials each get their
  // own back below.
  curColor = oldColor;
  eng::MeshRenderer* parts[3] = {rend.get(), rend1.get(), rend2.get()};
  for (size_t i = 0; i < 3; ++i)
    if (parts[i]) parts[i]->material.setColor("_Color", partColors[i]);
}

FC_COMPONENT(MyAnimator, [](MyAnimator& a, const eng::Fields& f) {
  f.ref("aniFather", a.aniFather);
  f.ref("render", a.render);
  f.ref("render1", a.render1);
  f.ref("render2", a.render2);
  f.ref("randomItem", a.randomItem);
  a.name_idle = f.getString("name_idle", a.name_idle);
  a.name_walk = f.getString("name_walk", a.name_walk);
  a.name_run = f.getString("name_run", a.name_run);
  a.name_attack1 = f.getString("name_attack1", a.name_attack1);
  a.name_attack2 = f.getString("name_attack2", a.name_attack2);
  a.name_dead = f.getString("name_dead", a.name_dead);
  a.name_fight_idle = f.getString("name_fight_idle", a.name_fight_idle);
  a.spd_idle = f.getFloat("spd_idle", a.spd_idle);
  a.spd_walk = f.getFloat("spd_walk", a.spd_walk);
  a.spd_run = f.getFloat("spd_run", a.spd_run);
  a.spd_attack1 = f.getFloat("spd_attack1", a.spd_attack1);
  a.spd_attack2 = f.getFloat("spd_attack2", a.spd_attack2);
  a.spd_dead = f.getFloat("spd_dead", a.spd_dead);
  a.spd_fight_idle = f.getFloat("spd_fight_idle", a.spd_fight_idle);
});
