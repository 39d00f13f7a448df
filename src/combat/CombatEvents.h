#pragma once
// What the combat world, the hero, the pet and the controls tell the layers above them
// (the HUD, the popups, sound, story, NPCs, analytics, the scene flow), in one seam; the
// screens reach the scene flow (Root) through its last slots too.
// The composition root (core/Wiring.cpp) installs every slot at boot. An empty slot
// does nothing (the queries answer false; the reward still credits the store; the
// hero's and the pet's deaths do their own part of the death screen), so the combat
// rules run and are testable without the screens. The calls below count what the
// tests read (`combat::links`) and forward to the slots.
#include <string>

#include "core/Slots.h"
#include "platform/Math.h"

namespace eng {
class Node;
}

// The slots, in one list (see core/Slots.h); each is reached through the call beside it.
#define FC_COMBAT_EVENTS(X)                                                                       \
  /* --- story (StoryUIManager) --- */                                                           \
  /* A dialog is on screen: fights, poison, cold and regeneration pause. */                      \
  X(talkMode, bool())                                                                             \
  /* A story scene runs: taps on the world are ignored. */                                        \
  X(storyMode, bool())                                                                            \
  /* --- HUD (UIManager) --- */                                                                   \
  X(onHit, void())                              /* the hero was hit: flash */                     \
  X(onDead, void())                             /* the hero died: death screen */                 \
  X(onPetDead, void())                          /* the pet died: its screen part */               \
  X(markPetDead, void())                        /* the HUD's dead-pet icon */                     \
  X(updateActorBlood, void(double hp, double maxHp))                                              \
  X(updatePetBlood, void(double hp, double maxHp))                                                \
  /* Locks (true) or unlocks the skill bar during a roll or a throw. */                          \
  X(lockSkillPanel, void(bool locked))                                                            \
  X(showStageClearPanel, void(int rewardMode))                                                    \
  X(sceneChange, void(const std::string& title, int mode))                                        \
  X(gobackHall, void())                                                                           \
  X(showTalk, void())                                                                             \
  X(hideTalk, void())                                                                             \
  /* Removes the HUD's temporary UI of the previous scene (bars and the like). */                 \
  X(clearTempUI, void())                                                                          \
  /* Grey-scale effect of the main camera. */                                                     \
  X(setBlackWhite, void(bool on))                                                                 \
  /* --- popups (PopupManager) --- */                                                             \
  /* Tip of text `textId`. */                                                                     \
  X(showTips, void(int textId))                                                                   \
  /* Damage number of kind `kind` (combat::DamageNumber) and `value` at world point `pos`. */     \
  X(showDamage, void(eng::Vec3 pos, int kind, int value))                                         \
  /* A reward of `count` in money mode `mode` (combat::Money) flying from `pos`; the slot        \
     credits it too (StoreManager::grant). Empty: credited without the icon. */                   \
  X(showReward, void(eng::Vec3 pos, int count, int mode))                                         \
  /* --- sound (SoundManager) --- */                                                              \
  /* Sound effect `id` at object `at` (may be null: full volume). */                              \
  X(playSound, void(int id, eng::Node* at))                                                       \
  /* A footstep of the hero at `at` (one of the step sounds, at the step volume). */             \
  X(playFoot, void(eng::Node* at))                                                                \
  X(playFightMusic, void())                                                                       \
  X(playTongGuan, void())                                                                         \
  /* --- input (the UI toolkit) --- */                                                            \
  /* The UI hit test at screen point p [px]; empty: DEF::IsPointerOverUI. */                     \
  X(pointerOverUI, bool(eng::Vec2 p))                                                             \
  /* --- NPCs (Npc; the hall's story characters through NpcDialogPanel) --- */                    \
  X(npcShowTalk, void(eng::Node* npc, bool on))                                                   \
  X(npcResetName, void(eng::Node* npc))                                                           \
  X(npcClick, void(eng::Node* npc))                                                               \
  X(npcCheckMission, void(eng::Node* npc))                                                        \
  /* --- guide spotlight (MaskManager) --- */                                                     \
  X(startGuide, void())                                                                           \
  /* A hint panel was closed: the tour, when one runs, moves to its next step. */                 \
  X(nextGuide, void())                                                                            \
  /* --- analytics (AnalyticsManager) --- */                                                      \
  X(logEvent, void(const std::string& event))                                                     \
  /* --- the scene flow (Root) --- */                                                             \
  /* Loads the scene of SceneManager::curCity (the hall when none). */                            \
  X(changeLevel, void())                                                                          \
  /* Shows the hero, the HUD and the fight cameras. */                                            \
  X(showFightItem, void())                                                                        \
  /* A level's scene is ready: spawn the hero at `bornPoint`, facing `startArraw` (may be null). */\
  X(levelEntered, void(eng::Node* bornPoint, eng::Node* startArraw))                              \
  /* Hides the hero, the pet, the HUD and the fight cameras (a loading screen). */               \
  X(hideFightItem, void())                                                                        \
  /* The loading screen is done: the next scene loads. */                                         \
  X(showLoadingFinished, void())                                                                  \
  /* The scene the loading screen leads to (Root::nextScene); empty without a scene flow. */      \
  X(nextScene, std::string())                                                                     \
  /* Spawns the hero anew at `pos` facing `rot` (an evolution, a revival). */                     \
  X(initActor, void(eng::Vec3 pos, eng::Quat rot))                                                \
  /* Spawns the pet anew beside the hero (or removes it while the HUD shows it dead). */          \
  X(initPet, void())                                                                              \
  /* The live pet reloads its stats. */                                                           \
  X(loadPetProp, void())                                                                          \
  /* The camera follows the hero again from `pos`, at once or easing. */                         \
  X(resetCarema, void(eng::Vec3 pos, bool atonce))                                                \
  /* Applies the profile's picture quality. */                                                    \
  X(setQuality, void())

struct CombatEvents {
  FC_COMBAT_EVENTS(FC_SLOT_DECLARE)

  /// Clears every slot (tests).
  static void reset() { FC_COMBAT_EVENTS(FC_SLOT_CLEAR) }
  /// Calls f(name, installed) for every slot.
  template <class F>
  static void forEachSlot(F&& f) {
    FC_COMBAT_EVENTS(FC_SLOT_VISIT)
  }
};

namespace combat {

struct LinkCounters {
  int stageClearShown = 0;  ///< showStageClearPanel calls
  int lastStageClearMode = -1;
  int tongGuanPlayed = 0;
  int sounds = 0;           ///< sounds requested
  int lastSound = -1;
  int talkShown = 0, talkHidden = 0;
  void reset() { *this = LinkCounters{}; }
};
inline LinkCounters links;

// --- queries (false without a slot) ------------------------------------------------------
bool talkMode();
bool storyMode();
/// The UI hit test at screen point p [px].
bool overUI(eng::Vec2 p);
/// The scene the loading screen leads to; empty without a scene flow.
std::string nextScene();

// --- the HUD -------------------------------------------------------------------------------
// The death calls answer whether a HUD took them (false: the caller does its own part).
bool hit();
bool dead();
bool petDeadScreen();
void markPetDeadIcon();
void actorBlood(double hp, double maxHp);
void petBlood(double hp, double maxHp);
void lockSkills(bool locked);
void showStageClearPanel(int rewardMode);
void sceneChange(const std::string& title, int mode);
void gobackHall();
void showTalk();
void hideTalk();
void clearTempUI();
void setBlackWhite(bool on);

// --- popups ----------------------------------------------------------------------------------
void tip(int textId);
void damage(eng::Vec3 pos, int kind, int value);
/// Credits `count` in money mode `mode` and, with popups, flies its icon from `pos`.
void reward(eng::Vec3 pos, int count, int mode);

// --- sound -------------------------------------------------------------------------------------
/// Sound effect `id` at object `at` (may be null).
void playSound(int id, eng::Node* at);
void playFoot(eng::Node* at);
void playFightMusic();
void playTongGuan();

// --- NPCs, guide, analytics, scene flow ----------------------------------------------------------
void npcShowTalk(eng::Node* npc, bool on);
void npcResetName(eng::Node* npc);
void npcClick(eng::Node* npc);
void npcCheckMission(eng::Node* npc);
void startGuide();
void nextGuide();
/// Analytics event `event` (e.g. "dead_3").
void logEvent(const std::string& event);
void changeLevel();
void showFightItem();
void levelEntered(eng::Node* bornPoint, eng::Node* startArraw);
void hideFightItem();
void showLoadingFinished();
void initActor(eng::Vec3 pos, eng::Quat rot);
void initPet();
void loadPetProp();
void resetCarema(eng::Vec3 pos, bool atonce);
void setQuality();

}  // namespace combat
