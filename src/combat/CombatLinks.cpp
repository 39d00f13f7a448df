#include "combat/CombatLinks.h"

#include "services/SoundManager.h"

namespace combat {

bool talkMode() { return false; }

void playSound(int id, eng::Node* /*at*/) {
  ++links.sounds;
  links.lastSound = id;
}

void playFightMusic() {}

void playTongGuan() { ++links.tongGuanPlayed; }

void showStageClearPanel(int rewardMode) {
  ++links.stageClearShown;
  links.lastStageClearMode = rewardMode;
}

void sceneChange(const std::string& /*title*/, int /*mode*/) {}
void gobackHall() {}
void showTalk() { ++links.talkShown; }
void hideTalk() { ++links.talkHidden; }
void clearTempUI() {}
void npcShowTalk(eng::Node* /*npc*/, bool /*on*/) {}
void npcResetName(eng::Node* /*npc*/) {}
void npcClick(eng::Node* /*npc*/) {}
void npcCheckMission(eng::Node* /*npc*/) {}
void startGuide() {}

}  // namespace combat
