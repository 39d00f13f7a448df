/*
 * Carries out the combat code's outgoing calls by passing each one to the matching std::function
 * slot in CombatEvents. Plain notifications go through forward, the hit and death calls go through
 * taken so the caller learns whether a slot ran, and the queries test their slot inline to supply
 * a default. Calls that keep counts update the shared links record before looking at the slot, so
 * the counts rise with nothing installed too.
 */
#include "combat/CombatEvents.h"

#include "core/DEF.h"
#include "profile/StoreManager.h"

namespace combat {

namespace {
// Sig comes from the slot and A from the arguments, deduced apart, so an argument may convert to
// the slot's parameter type during the call. The test matters because invoking an empty
// std::function throws std::bad_function_call.
template <class Sig, class... A>
void forward(const std::function<Sig>& slot, A&&... a) {
  if (slot) slot(std::forward<A>(a)...);
}
/// Calls the slot when set and says whether it was.
bool taken(const std::function<void()>& slot) {
  if (!slot) return false;
  slot();
  return true;
}
}  // namespace

bool talkMode() { return CombatEvents::talkMode && CombatEvents::talkMode(); }
bool storyMode() { return CombatEvents::storyMode && CombatEvents::storyMode(); }
// The caller cannot tell an empty slot from a slot that returned an empty string.
std::string nextScene() { return CombatEvents::nextScene ? CombatEvents::nextScene() : std::string(); }
bool overUI(eng::Vec2 p) { return CombatEvents::pointerOverUI ? CombatEvents::pointerOverUI(p) : DEF::IsPointerOverUI(p); }

// True means only that a slot was installed and has run; the slot returns nothing, so its outcome
// is not reported.
bool hit() { return taken(CombatEvents::onHit); }
bool dead() { return taken(CombatEvents::onDead); }
bool petDeadScreen() { return taken(CombatEvents::onPetDead); }
void markPetDeadIcon() { forward(CombatEvents::markPetDead); }
void actorBlood(double hp, double maxHp) { forward(CombatEvents::updateActorBlood, hp, maxHp); }
void petBlood(double hp, double maxHp) { forward(CombatEvents::updatePetBlood, hp, maxHp); }
void lockSkills(bool locked) { forward(CombatEvents::lockSkillPanel, locked); }

// The mode is stored before the slot runs, so a slot that reads links already sees this call.
void showStageClearPanel(int rewardMode) {
  ++links.stageClearShown;
  links.lastStageClearMode = rewardMode;
  forward(CombatEvents::showStageClearPanel, rewardMode);
}
// The slot receives a reference to the caller's string, so one that needs the title after
// returning must copy it.
void sceneChange(const std::string& title, int mode) { forward(CombatEvents::sceneChange, title, mode); }
void gobackHall() { forward(CombatEvents::gobackHall); }
void showTalk() {
  ++links.talkShown;
  forward(CombatEvents::showTalk);
}
// Counted apart from showTalk with no pairing enforced, so a hide without an earlier show still
// counts.
void hideTalk() {
  ++links.talkHidden;
  forward(CombatEvents::hideTalk);
}
void clearTempUI() { forward(CombatEvents::clearTempUI); }
void setBlackWhite(bool on) { forward(CombatEvents::setBlackWhite, on); }

void tip(int textId) { forward(CombatEvents::showTips, textId); }
void damage(eng::Vec3 pos, int kind, int value) { forward(CombatEvents::showDamage, pos, kind, value); }
void reward(eng::Vec3 pos, int count, int mode) {
  // Exactly one branch runs, so an installed slot has to credit the reward itself; granting here
  // as well would pay twice. Note the swapped order: the slot takes count then mode, grant takes
  // mode then count, and since both are int the compiler would not catch a mix-up.
  if (CombatEvents::showReward) CombatEvents::showReward(pos, count, mode);
  else StoreManager::grant(mode, count);
}

void playSound(int id, eng::Node* at) {
  ++links.sounds;
  links.lastSound = id;
  forward(CombatEvents::playSound, id, at);
}
void playFoot(eng::Node* at) { forward(CombatEvents::playFoot, at); }
void playFightMusic() { forward(CombatEvents::playFightMusic); }
void playTongGuan() {
  ++links.tongGuanPlayed;
  forward(CombatEvents::playTongGuan);
}

void npcShowTalk(eng::Node* npc, bool on) { forward(CombatEvents::npcShowTalk, npc, on); }
void npcResetName(eng::Node* npc) { forward(CombatEvents::npcResetName, npc); }
void npcClick(eng::Node* npc) { forward(CombatEvents::npcClick, npc); }
void npcCheckMission(eng::Node* npc) { forward(CombatEvents::npcCheckMission, npc); }
void startGuide() { forward(CombatEvents::startGuide); }
void nextGuide() { forward(CombatEvents::nextGuide); }
void logEvent(const std::string& event) { forward(CombatEvents::logEvent, event); }
void changeLevel() { forward(CombatEvents::changeLevel); }
void showFightItem() { forward(CombatEvents::showFightItem); }
// Neither pointer is checked here, so a null startArraw reaches the slot as it is.
void levelEntered(eng::Node* bornPoint, eng::Node* startArraw) { forward(CombatEvents::levelEntered, bornPoint, startArraw); }
void hideFightItem() { forward(CombatEvents::hideFightItem); }
void showLoadingFinished() { forward(CombatEvents::showLoadingFinished); }
void initActor(eng::Vec3 pos, eng::Quat rot) { forward(CombatEvents::initActor, pos, rot); }
void initPet() { forward(CombatEvents::initPet); }
void loadPetProp() { forward(CombatEvents::loadPetProp); }
void resetCarema(eng::Vec3 pos, bool atonce) { forward(CombatEvents::resetCarema, pos, atonce); }
void setQuality() { forward(CombatEvents::setQuality); }

}  // namespace combat
