#include "actors/ActorHooks.h"

#include "story/StoryUIManager.h"
#include "core/DEF.h"
#include "services/SoundManager.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"
#include "ui/SkillPanelView.h"
#define FC_HAVE_SKILL_PANEL 1

namespace {
// The HUD grows its operations over time: each call is made as soon as the
// HUD class offers it, and reports whether it did.
template <class U>
bool uiHit(U* u) {
  if constexpr (requires { u->onHit(); }) {
    u->onHit();
    return true;
  }
  return false;
}
template <class U>
bool uiDead(U* u) {
  if constexpr (requires { u->onDead(); }) {
    u->onDead();
    return true;
  }
  return false;
}
template <class U>
bool uiPetDead(U* u) {
  if constexpr (requires { u->onPetDead(); }) {
    u->onPetDead();
    return true;
  }
  return false;
}
template <class U>
void uiActorBlood(U* u, double hp, double maxHp) {
  if constexpr (requires { u->updateActorBlood(float(hp), float(maxHp)); }) u->updateActorBlood(float(hp), float(maxHp));
}
template <class U>
void uiPetBlood(U* u, double hp, double maxHp) {
  if constexpr (requires { u->updatePetBlood(float(hp), float(maxHp)); }) u->updatePetBlood(float(hp), float(maxHp));
}
}  // namespace

bool ActorHooks::inTalk() { return StoryUIManager::talkMode; }

bool ActorHooks::inStory() { return StoryUIManager::storyMode; }

void ActorHooks::sound(int id, eng::Node* at) {
  if (playSound) {
    playSound(id, at);
    return;
  }
  if (SoundManager* sm = SoundManager::inst) sm->play(at, id);
}

void ActorHooks::tip(int textId) {
  if (showTips) {
    showTips(textId);
    return;
  }
  if (PopupManager* pm = PopupManager::inst) pm->showTips(DEF::getLLStr(textId));
}

void ActorHooks::damage(eng::Vec3 pos, int kind, int value) {
  if (showDamage) {
    showDamage(pos, kind, value);
    return;
  }
  if (PopupManager* pm = PopupManager::inst) pm->setLoseBlootEft(kind, value, pos);
}

bool ActorHooks::overUI(eng::Vec2 p) { return pointerOverUI ? pointerOverUI(p) : DEF::IsPointerOverUI(p); }

bool ActorHooks::hit() {
  if (onHit) {
    onHit();
    return true;
  }
  UIManager* u = UIManager::inst;
  return u && uiHit(u);
}

bool ActorHooks::dead() {
  if (onDead) {
    onDead();
    return true;
  }
  UIManager* u = UIManager::inst;
  return u && uiDead(u);
}

bool ActorHooks::petDeadScreen() {
  if (onPetDead) {
    onPetDead();
    return true;
  }
  UIManager* u = UIManager::inst;
  return u && uiPetDead(u);
}

void ActorHooks::markPetDeadIcon() {
  if (markPetDead) {
    markPetDead();
    return;
  }
  if (UIManager* u = UIManager::inst) u->petDead = true;
}

void ActorHooks::actorBlood(double hp, double maxHp) {
  if (updateActorBlood) {
    updateActorBlood(hp, maxHp);
    return;
  }
  if (UIManager* u = UIManager::inst) uiActorBlood(u, hp, maxHp);
}

void ActorHooks::petBlood(double hp, double maxHp) {
  if (updatePetBlood) {
    updatePetBlood(hp, maxHp);
    return;
  }
  if (UIManager* u = UIManager::inst) uiPetBlood(u, hp, maxHp);
}

void ActorHooks::lockSkills(bool locked) {
  if (lockSkillPanel) {
    lockSkillPanel(locked);
    return;
  }
#ifdef FC_HAVE_SKILL_PANEL
  if (SkillPanelView* sp = SkillPanelView::inst) sp->lockSkillPanel(locked);
#endif
}
