#include "combat/CombatLinks.h"

#include "core/Root.h"
#include "platform/World.h"
#include "services/SoundManager.h"
#include "story/StoryUIManager.h"
#include "ui/MaskManager.h"
#include "ui/UIManager.h"

namespace combat {

bool talkMode() { return StoryUIManager::talkMode; }

void playSound(int id, eng::Node* at) {
  ++links.sounds;
  links.lastSound = id;
  if (SoundManager* s = SoundManager::inst) s->play(at, id);
}

void playFightMusic() {
  if (SoundManager* s = SoundManager::inst) s->playBG(1);
}

void playTongGuan() {
  ++links.tongGuanPlayed;
  SoundManager::playTongGuan();
}

void showStageClearPanel(int rewardMode) {
  ++links.stageClearShown;
  links.lastStageClearMode = rewardMode;
  if (UIManager* ui = UIManager::inst) ui->showStageClearPanel(rewardMode);
}

void sceneChange(const std::string& title, int mode) {
  if (UIManager* ui = UIManager::inst) ui->sceneChange(title, mode);
}

void gobackHall() {
  if (UIManager* ui = UIManager::inst) ui->gobackHall();
}

void showTalk() {
  ++links.talkShown;
  if (UIManager* ui = UIManager::inst) ui->showTalk();
}

void hideTalk() {
  ++links.talkHidden;
  if (UIManager* ui = UIManager::inst) ui->hideTalk();
}

void clearTempUI() {
  UIManager* ui = UIManager::inst;
  eng::Node* root = ui ? ui->tempUIRoot.get() : nullptr;
  if (!root || !root->world()) return;
  for (size_t i = 0; i < root->childCount(); ++i) root->world()->destroy(root->child(i));
}

void npcShowTalk(eng::Node* /*npc*/, bool /*on*/) {}
void npcResetName(eng::Node* /*npc*/) {}
void npcClick(eng::Node* /*npc*/) {}
void npcCheckMission(eng::Node* /*npc*/) {}
void startGuide() {
  if (MaskManager* m = MaskManager::inst) m->startGuide();
}

}  // namespace combat
