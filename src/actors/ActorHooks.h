#pragma once
// The places where the hero, the pet and the controls reach into the HUD,
// the popups, sound and story. The HUD installs its hooks when it starts;
// until then each hook is empty and the fallback named beside it applies, so
// the hero's own rules work (and are testable) on their own. Same pattern as
// StoreHooks. The combat world (lock pass, shots, throws, pet hits, enemy
// queries) is called directly through SceneManager.
#include <functional>

#include "platform/Math.h"

namespace eng {
class Node;
}

struct ActorHooks {
  // --- HUD (UIManager) ------------------------------------------------------------
  static inline std::function<void()> onHit;       ///< hit flash; empty: none
  static inline std::function<void()> onDead;      ///< UIManager.onDead; empty: ChangeStateDead + save request
  static inline std::function<void()> onPetDead;   ///< UIManager.onPetDead; empty: changeStateDead + save request
  static inline std::function<void()> markPetDead; ///< UIManager.petDead (HUD dead icon); empty: none
  static inline std::function<void(double hp, double maxHp)> updateActorBlood;
  static inline std::function<void(double hp, double maxHp)> updatePetBlood;
  /// Locks (true) or unlocks the skill bar during a roll or a throw; empty: none.
  static inline std::function<void(bool locked)> lockSkillPanel;
  /// Grey-scale effect of the main camera; empty: none.
  static inline std::function<void(bool on)> setBlackWhite;

  // --- popups, sound, input -----------------------------------------------------------
  /// Tip of text `textId`; empty: PopupManager.showTips of the localized text.
  static inline std::function<void(int textId)> showTips;
  /// A damage number (kind 0 hit, 1 slowed hit, 2 miss, 98 poison tick); empty:
  /// the popup manager's damage-number pool.
  static inline std::function<void(eng::Vec3 pos, int kind, int value)> showDamage;
  /// Sound `soundId` at `at`; empty: SoundManager.play.
  static inline std::function<void(int soundId, eng::Node* at)> playSound;
  /// The UI hit test at screen point p [px]; empty: DEF.IsPointerOverUI.
  static inline std::function<bool(eng::Vec2 p)> pointerOverUI;
  /// Npc.clickNPC on the NPC carried by `n`; empty: the combat world's NPC link.
  static inline std::function<bool(eng::Node* n)> clickNpc;

  // --- with their fallbacks (ActorHooks.cpp) ------------------------------------------
  /// A story dialog is on screen: fights, poison and regeneration pause.
  static bool inTalk();
  /// A story scene runs (StoryUIManager.storyMode): taps are ignored.
  static bool inStory();
  static void sound(int id, eng::Node* at);
  static void tip(int textId);
  static void damage(eng::Vec3 pos, int kind, int value);
  static bool overUI(eng::Vec2 p);
  // The HUD calls: the hook when set, else the HUD's own operation once it has
  // one (UIManager / SkillPanelView); false when neither handled it.
  static bool hit();
  static bool dead();
  static bool petDeadScreen();
  static void markPetDeadIcon();
  static void actorBlood(double hp, double maxHp);
  static void petBlood(double hp, double maxHp);
  static void lockSkills(bool locked);

  /// Clears every hook (tests).
  static void reset() {
    onHit = onDead = onPetDead = markPetDead = nullptr;
    updateActorBlood = updatePetBlood = nullptr;
    lockSkillPanel = nullptr;
    setBlackWhite = nullptr;
    showTips = nullptr;
    showDamage = nullptr;
    playSound = nullptr;
    pointerOverUI = nullptr;
    clickNpc = nullptr;
  }
};
