#pragma once
// The places where the hero, the pet and the controls reach into the combat
// world, the HUD, the popups, sound, story and screen effects. Those
// subsystems install the hooks when they start; until then each hook is empty
// and the fallback named beside it applies, so the hero's own rules work (and
// are testable) on their own. Same pattern as StoreHooks.
#include <functional>

#include "platform/Math.h"

namespace eng {
class Node;
}
class GameObj;
class GamePet;

struct ActorHooks {
  // --- combat world (level manager) --------------------------------------------
  /// The lock pass (SceneManager.testTarget); empty: nothing is locked.
  static inline std::function<void()> testTarget;
  /// Fires one shot at `target` (null = straight ahead) (SceneManager.shotEnemy).
  static inline std::function<void(GameObj* target)> shotEnemy;
  /// Launches the tracer of one shot from `start` to `end` at `target` (null:
  /// it hits a wall or nothing) (SceneManager.gunShotBullet). Used when
  /// shotEnemy is empty: the hero then computes the line of fire itself.
  static inline std::function<void(GameObj* target, eng::Vec3 start, eng::Vec3 end)> gunShotBullet;
  /// Releases thrown skill `skill` at `target` (SceneManager.throwGrenade).
  static inline std::function<void(GameObj* target, int skill)> throwGrenade;
  /// Lowers every enemy's hate of the hero by `v` (SceneManager.reduceHate).
  static inline std::function<void(float v)> reduceHate;
  /// Shows skill effect `id` raised `height` wu above `on`; returns it (may be null).
  static inline std::function<eng::Node*(eng::Node* on, int id, float height)> playSkillEft;
  /// A random living enemy already engaged in the fight, or null.
  static inline std::function<GameObj*()> getRandomFightingEnemy;
  /// The nearest living enemy flagged in pet range by the lock pass, or null.
  static inline std::function<GameObj*()> getNearPetEnemy;
  /// A pet blow landing on `target` (SceneManager.enemyUnderPetAttack).
  static inline std::function<void(GameObj* target, GamePet* pet)> enemyUnderPetAttack;
  /// A ranged pet's projectile (SceneManager.bulletShot(pet, from, 1, target, speed, range)).
  static inline std::function<void(GamePet* pet, eng::Vec3 from, GameObj* target, float speed, float range)>
      petBulletShot;
  /// Poison carried by attacker `e`: kind (0 none, 1 slowing, 2 damaging) and rank.
  struct Poison {
    int type = 0;
    int rank = 0;
  };
  /// Empty: attackers carry no poison.
  static inline std::function<Poison(GameObj* e)> poisonOf;

  // --- HUD, popups, screen ------------------------------------------------------
  static inline std::function<void()> onHit;       ///< UIManager.onHit (hit flash)
  static inline std::function<void()> onDead;      ///< UIManager.onDead; empty: ChangeStateDead + save
  static inline std::function<void()> onPetDead;   ///< UIManager.onPetDead; empty: changeStateDead + save
  static inline std::function<void()> markPetDead; ///< UIManager.petDead (HUD dead icon)
  static inline std::function<void(double hp, double maxHp)> updateActorBlood;
  static inline std::function<void(double hp, double maxHp)> updatePetBlood;
  /// Locks (true) or unlocks the skill bar during a roll or a throw.
  static inline std::function<void(bool locked)> lockSkillPanel;
  /// PopupManager.showTips(text id).
  static inline std::function<void(int textId)> showTips;
  /// A damage number: kind 0 hit, 1 slowed hit, 2 miss, 98 poison tick.
  static inline std::function<void(eng::Vec3 pos, int kind, int value)> showDamage;
  /// Grey-scale effect of the main camera.
  static inline std::function<void(bool on)> setBlackWhite;

  // --- sound, story ----------------------------------------------------------------
  static inline std::function<void(int soundId, eng::Node* at)> playSound;
  static inline std::function<void(int soundId, eng::Node* at)> playFoot;
  /// StoryUIManager.talkMode: a dialog is on screen (fights pause). Empty: false.
  static inline std::function<bool()> talkMode;
  /// StoryUIManager.storyMode: a story scene runs (taps ignored). Empty: false.
  static inline std::function<bool()> storyMode;
  /// The UI hit test at screen point p [px] (DEF.IsPointerOverUI). Empty: false.
  static inline std::function<bool(eng::Vec2 p)> pointerOverUI;
  /// Npc.clickNPC on the NPC carried by `n`; false when `n` carries none.
  static inline std::function<bool(eng::Node* n)> clickNpc;

  static bool inTalk() { return talkMode && talkMode(); }
  static void sound(int id, eng::Node* at) {
    if (playSound) playSound(id, at);
  }

  /// Clears every hook (tests).
  static void reset() {
    testTarget = nullptr;
    shotEnemy = nullptr;
    gunShotBullet = nullptr;
    throwGrenade = nullptr;
    reduceHate = nullptr;
    playSkillEft = nullptr;
    getRandomFightingEnemy = getNearPetEnemy = nullptr;
    enemyUnderPetAttack = nullptr;
    petBulletShot = nullptr;
    poisonOf = nullptr;
    onHit = onDead = onPetDead = markPetDead = nullptr;
    updateActorBlood = updatePetBlood = nullptr;
    lockSkillPanel = nullptr;
    showTips = nullptr;
    showDamage = nullptr;
    setBlackWhite = nullptr;
    playSound = playFoot = nullptr;
    talkMode = storyMode = nullptr;
    clickNpc = nullptr;
    pointerOverUI = nullptr;
  }
};
