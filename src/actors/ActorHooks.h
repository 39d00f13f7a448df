#pragma once
// The places where the hero, the pet and the controls reach into the HUD,
// the popups, sound and story. The composition root (core/Wiring.cpp)
// installs every hook at boot; an empty hook (a test without the root) means
// the fallback named beside it, so the hero's own rules work (and are
// testable) on their own. Same pattern as StoreHooks. The combat world (lock
// pass, shots, throws, pet hits, enemy queries) is called directly through
// SceneManager.
#include <functional>

#include "core/Slots.h"
#include "platform/Math.h"

namespace eng {
class Node;
}

// The slots, in one list (see core/Slots.h).
#define FC_ACTOR_HOOKS(X)                                                                       \
  /* --- HUD (UIManager) --- */                                                                  \
  X(onHit, void())                      /* hit flash; empty: none */                             \
  X(onDead, void())                     /* UIManager.onDead; empty: ChangeStateDead + save */    \
  X(onPetDead, void())                  /* UIManager.onPetDead; empty: changeStateDead + save */ \
  X(markPetDead, void())                /* UIManager.petDead (HUD dead icon); empty: none */     \
  X(updateActorBlood, void(double hp, double maxHp))                                             \
  X(updatePetBlood, void(double hp, double maxHp))                                               \
  /* Locks (true) or unlocks the skill bar during a roll or a throw; empty: none. */             \
  X(lockSkillPanel, void(bool locked))                                                           \
  /* Grey-scale effect of the main camera; empty: none. */                                       \
  X(setBlackWhite, void(bool on))                                                                \
  /* --- popups, sound, input --- */                                                             \
  /* Tip of text `textId`; empty: none. */                                                       \
  X(showTips, void(int textId))                                                                  \
  /* A damage number (kind 0 hit, 1 slowed hit, 2 miss, 98 poison tick); empty: none. */         \
  X(showDamage, void(eng::Vec3 pos, int kind, int value))                                        \
  /* Sound `soundId` at `at` (may be null); empty: none. */                                      \
  X(playSound, void(int soundId, eng::Node* at))                                                 \
  /* The UI hit test at screen point p [px]; empty: DEF.IsPointerOverUI. */                      \
  X(pointerOverUI, bool(eng::Vec2 p))                                                            \
  /* Npc.clickNPC on the NPC carried by `n`; empty: the combat world's NPC link. */             \
  X(clickNpc, bool(eng::Node * n))

struct ActorHooks {
  FC_ACTOR_HOOKS(FC_SLOT_DECLARE)

  // --- the calls, with their fallbacks (ActorHooks.cpp) -------------------------------
  /// A story dialog is on screen: fights, poison and regeneration pause.
  static bool inTalk();
  /// A story scene runs (StoryUIManager.storyMode): taps are ignored.
  static bool inStory();
  static void sound(int id, eng::Node* at);
  static void tip(int textId);
  static void damage(eng::Vec3 pos, int kind, int value);
  static bool overUI(eng::Vec2 p);
  // The HUD calls: the hook when set; false (or nothing) when it is empty.
  static bool hit();
  static bool dead();
  static bool petDeadScreen();
  static void markPetDeadIcon();
  static void actorBlood(double hp, double maxHp);
  static void petBlood(double hp, double maxHp);
  static void lockSkills(bool locked);

  /// Clears every hook (tests).
  static void reset() { FC_ACTOR_HOOKS(FC_SLOT_CLEAR) }
  /// Calls f(name, installed) for every slot.
  template <class F>
  static void forEachSlot(F&& f) {
    FC_ACTOR_HOOKS(FC_SLOT_VISIT)
  }
};
