#pragma once
// The combat world's calls into the HUD, sound, story and NPC services, kept
// in one place. Each forwards to the service when it is present; calls whose
// service has not been built yet are counted (tests read the counters) and
// otherwise do nothing.
#include <string>

#include "platform/Math.h"

namespace eng {
class Node;
}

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
