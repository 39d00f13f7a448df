#pragma once
// The combat world's calls into the HUD, sound, story and NPC services, kept
// in one place. The calls below count what they were asked (tests read the
// counters) and forward to the slots of CombatLinks, which the composition root
// (core/Wiring.cpp) installs at boot; an empty slot does nothing (talkMode:
// false), so the combat rules run on their own in tests.
#include <string>

#include "core/Slots.h"
#include "platform/Math.h"

namespace eng {
class Node;
}

// The slots, in one list (see core/Slots.h); each is the call of the same name below.
#define FC_COMBAT_LINKS(X)                                  \
  X(talkMode, bool())                                       \
  X(playSound, void(int id, eng::Node * at))                \
  X(playFightMusic, void())                                 \
  X(playTongGuan, void())                                   \
  X(showStageClearPanel, void(int rewardMode))              \
  X(sceneChange, void(const std::string& title, int mode))  \
  X(gobackHall, void())                                     \
  X(showTalk, void())                                       \
  X(hideTalk, void())                                       \
  X(clearTempUI, void())                                    \
  X(npcShowTalk, void(eng::Node * npc, bool on))            \
  X(npcResetName, void(eng::Node * npc))                    \
  X(npcClick, void(eng::Node * npc))                        \
  X(npcCheckMission, void(eng::Node * npc))                 \
  X(startGuide, void())

struct CombatLinks {
  FC_COMBAT_LINKS(FC_SLOT_DECLARE)

  /// Clears every slot (tests).
  static void reset() { FC_COMBAT_LINKS(FC_SLOT_CLEAR) }
  /// Calls f(name, installed) for every slot.
  template <class F>
  static void forEachSlot(F&& f) {
    FC_COMBAT_LINKS(FC_SLOT_VISIT)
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

/// True while a story dialog is on screen (fights, poison and cold pause).
bool talkMode();
/// Sound effect `id` at object `at` (may be null).
void playSound(int id, eng::Node* at);
void playFightMusic();
void playTongGuan();
void showStageClearPanel(int rewardMode);
void sceneChange(const std::string& title, int mode);
void gobackHall();
void showTalk();
void hideTalk();
/// Removes the HUD's temporary UI of the previous scene (bars and the like).
void clearTempUI();
/// NPC of a scene object: focus marker on/off and relocalized name.
void npcShowTalk(eng::Node* npc, bool on);
void npcResetName(eng::Node* npc);
void npcClick(eng::Node* npc);
void npcCheckMission(eng::Node* npc);
/// First-play guided tour.
void startGuide();

}  // namespace combat
