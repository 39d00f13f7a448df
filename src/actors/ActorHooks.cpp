/*
 * Forwards requests from the hero, the pet and the controls to whichever handlers are installed,
 * and does nothing or answers false when a slot is empty. The talk and story queries read
 * StoryUIManager directly.
 */
#include "actors/ActorHooks.h"

#include "core/DEF.h"
#include "story/StoryUIManager.h"

bool ActorHooks::inTalk() { return StoryUIManager::talkMode; }

bool ActorHooks::inStory() { return StoryUIManager::storyMode; }

void ActorHooks::sound(int id, eng::Node* at) {
  if (playSound) playSound(id, at);
}

void ActorHooks::tip(int textId) {
  if (showTips) showTips(textId);
}

void ActorHooks::damage(eng::Vec3 pos, int kind, int value) {
  if (showDamage) showDamage(pos, kind, value);
}

// An installed test replaces the DEF check entirely; the two answers are not combined.
bool ActorHooks::overUI(eng::Vec2 p) { return pointerOverUI ? pointerOverUI(p) : DEF::IsPointerOverUI(p); }

namespace {
// The result tells whether a handler was installed, not what it achieved, so a caller can run its
// own fallback on false.
bool callIfSet(const std::function<void()>& f) {
  if (!f) return false;
  f();
  return true;
}
}  // namespace

bool ActorHooks::hit() { return callIfSet(onHit); }

bool ActorHooks::dead() { return callIfSet(onDead); }

bool ActorHooks::petDeadScreen() { return callIfSet(onPetDead); }

void ActorHooks::markPetDeadIcon() { callIfSet(markPetDead); }

void ActorHooks::actorBlood(double hp, double maxHp) {
  if (updateActorBlood) updateActorBlood(hp, maxHp);
}

void ActorHooks::petBlood(double hp, double maxHp) {
  if (updatePetBlood) updatePetBlood(hp, maxHp);
}

void ActorHooks::lockSkills(bool locked) {
  if (lockSkillPanel) lockSkillPanel(locked);
}
