#include "actors/ActorHooks.h"

#include "combat/CombatLinks.h"
#include "core/DEF.h"
#include "services/SoundManager.h"
#include "ui/PopupManager.h"

bool ActorHooks::inTalk() { return combat::talkMode(); }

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
