/*
 * Passes calls from the combat code to the slots of CombatLinks, skipping any slot that is empty.
 * The sound, stage-clear and talk calls first record themselves in the shared links counters,
 * which therefore count requests and not slots run.
 */
#include "combat/CombatLinks.h"

namespace combat {

namespace {
template <class Sig, class... A>
void forward(const std::function<Sig>& slot, A&&... a) {
  if (slot) slot(std::forward<A>(a)...);
}
}  // namespace

// The slot is tested before it is called, since calling an empty std::function would throw.
bool talkMode() { return CombatLinks::talkMode && CombatLinks::talkMode(); }

void playSound(int id, eng::Node* at) {
  ++links.sounds;
  links.lastSound = id;
  forward(CombatLinks::playSound, id, at);
}

void playFightMusic() { forward(CombatLinks::playFightMusic); }

void playTongGuan() {
  ++links.tongGuanPlayed;
  forward(CombatLinks::playTongGuan);
}

// Both links fields are written before forwarding, so they are current while the slot runs.
void showStageClearPanel(int rewardMode) {
  ++links.stageClearShown;
  links.lastStageClearMode = rewardMode;
  forward(CombatLinks::showStageClearPanel, rewardMode);
}

void sceneChange(const std::string& title, int mode) { forward(CombatLinks::sceneChange, title, mode); }

void gobackHall() { forward(CombatLinks::gobackHall); }

void showTalk() {
  ++links.talkShown;
  forward(CombatLinks::showTalk);
}

void hideTalk() {
  ++links.talkHidden;
  forward(CombatLinks::hideTalk);
}

void clearTempUI() { forward(CombatLinks::clearTempUI); }

// The node pointer is handed on unchecked, here and in the other npc calls, so coping with null is
// up to the slot.
void npcShowTalk(eng::Node* npc, bool on) { forward(CombatLinks::npcShowTalk, npc, on); }
void npcResetName(eng::Node* npc) { forward(CombatLinks::npcResetName, npc); }
void npcClick(eng::Node* npc) { forward(CombatLinks::npcClick, npc); }
void npcCheckMission(eng::Node* npc) { forward(CombatLinks::npcCheckMission, npc); }
void startGuide() { forward(CombatLinks::startGuide); }

}  // namespace combat
