#include "core/Wiring.h"

#include <optional>
#include <string>

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "actors/ScreenEffects.h"
#include "actors/UIJoyStick.h"
#include "combat/CombatEvents.h"
#include "core/DEF.h"
#include "ui/LocalText.h"
#include "core/Localization.h"
#include "core/Root.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "profile/StoreHooks.h"
#include "profile/StoreManager.h"
#include "services/AnalyticsManager.h"
#include "services/SoundIds.h"
#include "services/SoundManager.h"
#include "story/Npc.h"
#include "story/NpcDialogPanel.h"
#include "story/StoryUIManager.h"
#include "ui/CityPanelView.h"
#include "ui/EvolutePanelView.h"
#include "ui/GamePanels.h"
#include "ui/MaskManager.h"
#include "ui/MenuPanelView.h"
#include "ui/MissionPanelView.h"
#include "ui/PopupManager.h"
#include "ui/SkillPanelView.h"
#include "ui/TalentPanelView.h"
#include "ui/UIManager.h"

namespace {

// Each answer reaches its subsystem through the class-wide instance, read at
// the time of the call: managers come and go with scenes (and tests), the
// seams stay installed for the run. A missing instance is a call that nobody
// answers now, and does nothing.

// --- the save store (profile/StoreHooks.h) --------------------------------------------------
void installStoreHooks() {
  // Popups (PopupManager): the refusal tip; the store plays the sound itself, and not for
  // every refusal, so the tip is the silent one.
  StoreHooks::showRedTipsTop = [](int textId, int paramTextId) {
    PopupManager* pm = PopupManager::inst;
    if (!pm) return;
    const std::string text = paramTextId == StoreHooks::kNoParam ? DEF::getLLStr(textId)
                                                                 : DEF::getLLStr(textId, DEF::getLLStr(paramTextId));
    pm->showRedTipsTopNoError(text);
  };
  // Sound (SoundManager): the error sound of a refused spend.
  StoreHooks::playError = [] { SoundManager::playError(); };
  // Popups (PopupManager): the notices of a kept profile (with the way back) and of a
  // store that cannot be written, each once, in the player's language; held until a
  // popup manager exists.
  StoreHooks::onProfileUnreadable = [](const std::string& backupKey) { PopupManager::noticeProfileKept(backupKey); };
  StoreHooks::onSaveUnavailable = [](const std::string& why) { PopupManager::noticeSaveUnavailable(why); };
  // Hero and pet (GameActor, GamePet): the live maxima.
  StoreHooks::heroMaxHp = []() -> std::optional<double> {
    if (GameActor* a = Root::actor.get()) return a->maxHp;
    return std::nullopt;
  };
  StoreHooks::heroMaxEngry = []() -> std::optional<double> {
    if (GameActor* a = Root::actor.get()) return a->m_max_engry;
    return std::nullopt;
  };
  StoreHooks::petMaxHp = []() -> std::optional<double> {
    if (GamePet* p = Root::pet.get()) return p->maxHp;
    return std::nullopt;
  };
  // Hero (GameActor): hit points of hero and pet on the HUD, through the hero.
  StoreHooks::updateHp = [] {
    if (GameActor* a = Root::actor.get()) a->updateHp();
  };
  StoreHooks::updatePetHp = [] {
    if (GameActor* a = Root::actor.get()) a->updatePetHp();
  };
  // HUD (UIManager): energy bar and number, stamina bar, potion button and count.
  StoreHooks::updateGunEngry = [] {
    if (UIManager* u = UIManager::inst) u->updateGunEngry();
  };
  StoreHooks::updateStrmina = [] {
    if (UIManager* u = UIManager::inst) u->updateStrmina();
  };
  StoreHooks::updateStn = [] {
    if (UIManager* u = UIManager::inst) u->updateStn();
  };
}

// --- the combat world, the hero, the pet and the controls (combat/CombatEvents.h) -----------
Npc* npcOf(eng::Node* n) { return n ? n->getComponentInParent<Npc>() : nullptr; }

void installCombatEvents() {
  using E = CombatEvents;
  // Story (StoryUIManager).
  E::talkMode = [] { return StoryUIManager::talkMode; };
  E::storyMode = [] { return StoryUIManager::storyMode; };
  // HUD (UIManager). Without a HUD, the death hooks do the part of the death screen that is
  // the hero's (or the pet's).
  E::onHit = [] {
    if (UIManager* u = UIManager::inst) u->onHit();
  };
  E::onDead = [] {
    if (UIManager* u = UIManager::inst) {
      u->onDead();
    } else if (GameActor* a = Root::actor.get()) {
      a->ChangeStateDead();
      StoreManager::save();
    }
  };
  E::onPetDead = [] {
    if (UIManager* u = UIManager::inst) {
      u->onPetDead();
    } else if (GamePet* p = Root::pet.get()) {
      p->changeStateDead();
      StoreManager::save();
    }
  };
  E::markPetDead = [] {
    if (UIManager* u = UIManager::inst) u->petDead = true;
  };
  E::updateActorBlood = [](double hp, double maxHp) {
    if (UIManager* u = UIManager::inst) u->updateActorBlood(float(hp), float(maxHp));
  };
  E::updatePetBlood = [](double hp, double maxHp) {
    if (UIManager* u = UIManager::inst) u->updatePetBlood(float(hp), float(maxHp));
  };
  // Skill bar (SkillPanelView).
  E::lockSkillPanel = [](bool locked) {
    if (SkillPanelView* sp = SkillPanelView::inst) sp->lockSkillPanel(locked);
  };
  E::showStageClearPanel = [](int rewardMode) {
    if (UIManager* ui = UIManager::inst) ui->showStageClearPanel(rewardMode);
  };
  E::sceneChange = [](const std::string& title, int mode) {
    if (UIManager* ui = UIManager::inst) ui->sceneChange(title, mode);
  };
  E::gobackHall = [] {
    if (UIManager* ui = UIManager::inst) ui->gobackHall();
  };
  E::showTalk = [] {
    if (UIManager* ui = UIManager::inst) ui->showTalk();
  };
  E::hideTalk = [] {
    if (UIManager* ui = UIManager::inst) ui->hideTalk();
  };
  E::clearTempUI = [] {
    UIManager* ui = UIManager::inst;
    eng::Node* root = ui ? ui->tempUIRoot.get() : nullptr;
    if (!root || !root->world()) return;
    for (size_t i = 0; i < root->childCount(); ++i) root->world()->destroy(root->child(i));
  };
  // Screen effects (Black_white on the main camera).
  E::setBlackWhite = [](bool on) {
    eng::Camera* cam = Root::mainCamera.get();
    if (!cam) return;
    if (Black_white* bw = cam->node()->getComponent<Black_white>()) bw->setEnabled(on);
  };
  // Popups (PopupManager).
  E::showTips = [](int textId) {
    if (PopupManager* pm = PopupManager::inst) pm->showTips(DEF::getLLStr(textId));
  };
  E::showDamage = [](eng::Vec3 pos, int kind, int value) {
    if (PopupManager* pm = PopupManager::inst) pm->setLoseBlootEft(kind, value, pos);
  };
  E::showReward = [](eng::Vec3 pos, int count, int mode) {
    if (PopupManager* pm = PopupManager::inst) pm->addMoney(pos, count, mode, 0);
    else StoreManager::grant(mode, count);
  };
  // Sound (SoundManager).
  E::playSound = [](int id, eng::Node* at) {
    if (SoundManager* s = SoundManager::inst) s->play(at, id);
  };
  E::playFoot = [](eng::Node* at) {
    if (SoundManager* s = SoundManager::inst) s->playFoot(at, DEF::randomInt(SoundIds::SOUND_FEET1, SoundIds::SOUND_FEET4 + 1));
  };
  E::playFightMusic = [] {
    if (SoundManager* s = SoundManager::inst) s->playBG(1);
  };
  E::playTongGuan = [] { SoundManager::playTongGuan(); };
  // UI toolkit (DEF's hit test over the game's canvases).
  E::pointerOverUI = [](eng::Vec2 p) { return DEF::IsPointerOverUI(p); };
  // NPCs (Npc; the hall's story characters through NpcDialogPanel).
  E::npcShowTalk = [](eng::Node* npc, bool on) {
    if (Npc* n = npcOf(npc)) n->showTalk(on);
  };
  E::npcResetName = [](eng::Node* npc) {
    if (Npc* n = npcOf(npc)) n->resetName();
  };
  E::npcClick = [](eng::Node* npc) {
    // A service NPC opens its panel; a story character of the hall talks.
    if (Npc* n = npcOf(npc)) {
      n->clickNPC();
      return;
    }
    const int speaker = NpcDialogPanel::speakerOf(npc);
    if (speaker >= 0 && NpcDialogPanel::inst) NpcDialogPanel::inst->talkTo(speaker);
  };
  E::npcCheckMission = [](eng::Node* npc) {
    if (Npc* n = npcOf(npc)) n->checkMissoin();
  };
  // Guide spotlight (MaskManager).
  E::startGuide = [] {
    if (MaskManager* m = MaskManager::inst) m->startGuide();
  };
  E::nextGuide = [] {
    if (MaskManager::onHint && MaskManager::inst) MaskManager::inst->nextGuide();
  };
  // Analytics (AnalyticsManager).
  E::logEvent = [](const std::string& event) { AnalyticsManager::log(event); };
  // Scene flow (Root).
  E::changeLevel = [] {
    if (Root* r = Root::inst) r->changeLevel();
  };
  E::showFightItem = [] {
    if (Root* r = Root::inst) r->showFightItem();
  };
  E::levelEntered = [](eng::Node* bornPoint, eng::Node* startArraw) {
    if (Root* r = Root::inst) r->loadingSceneEntryFinish(bornPoint, startArraw);
  };
  E::hideFightItem = [] {
    if (Root* r = Root::inst) r->hideFightItem();
  };
  E::nextScene = [] { return Root::inst ? Root::inst->nextScene : std::string(); };
  E::showLoadingFinished = [] {
    if (Root* r = Root::inst) r->showLoadingFinished();
  };
  E::initActor = [](eng::Vec3 pos, eng::Quat rot) {
    if (Root* r = Root::inst) r->initActor(pos, rot);
  };
  E::initPet = [] {
    if (Root* r = Root::inst) r->initPet();
  };
  E::loadPetProp = [] {
    if (Root* r = Root::inst) r->loadPetProp();
  };
  E::resetCarema = [](eng::Vec3 pos, bool atonce) {
    if (Root* r = Root::inst) r->resetCarema(pos, atonce);
  };
  E::setQuality = [] {
    if (Root* r = Root::inst) r->setQuality();
  };
}

// --- the HUD's panels and screen parts (ui/UIManager.h), the skill bar, the menu ---------------
void installHudLinks() {
  // Progression panels (GamePanels and its views).
  auto& p = UIManager::panels;
  p.showCity = [] {
    if (GamePanels* g = GamePanels::inst)
      if (CityPanelView* v = g->city.get()) v->show();
  };
  p.hideCity = [] {
    if (GamePanels* g = GamePanels::inst)
      if (CityPanelView* v = g->city.get()) v->hide();
  };
  p.showMission = [] {
    if (GamePanels* g = GamePanels::inst)
      if (MissionPanelView* v = g->mission.get()) v->show();
  };
  p.showMenu = [] {
    if (GamePanels* g = GamePanels::inst)
      if (MenuPanelView* v = g->menu.get()) v->show();
  };
  p.showEvolute = [](int mode) {
    if (GamePanels* g = GamePanels::inst)
      if (EvolutePanelView* v = g->evolute.get()) v->showItem(mode);
  };
  p.showTalent = [](int mode) {
    if (GamePanels* g = GamePanels::inst)
      if (TalentPanelView* v = g->talent.get()) v->showItem(mode);
  };
  // Touch controls (UIJoyStick): story mode lets the stick go.
  UIManager::joystickReleased = [] {
    if (UIJoyStick* j = UIJoyStick::inst) j->OnDragEnd();
  };
  // Skill bar (SkillPanelView).
  UIManager::strminaChanged = [] {
    if (SkillPanelView* sp = SkillPanelView::inst) sp->strminaChanged();
  };
  UIManager::skillBarLock = [](bool locked) {
    SkillPanelView* sp = SkillPanelView::inst;
    if (!sp) return;
    if (!locked) sp->refresh();  // a level starts: the profile and the tables are loaded by now
    sp->lockSkillPanel(locked);
  };
  UIManager::skillBarReset = [] {
    if (SkillPanelView* sp = SkillPanelView::inst) sp->reset();
  };
  // Hero (GameActor): the bar has charged the stamina; the live hero casts.
  SkillPanelView::castSkill = [](int id) {
    if (GameActor* a = Root::actor.get()) a->addBuff(id);
  };
  // Menu panel (MenuPanelView): a language cell was chosen.
  LanGridView::selectLan = [](int lanId) {
    if (MenuPanelView* m = MenuPanelView::inst) m->selectLan(lanId);
  };
}

}  // namespace

void Wiring::install() {
  installStoreHooks();
  installCombatEvents();
  installHudLinks();
  int slots = 0;
  forEachSlot([&](std::string_view seam, std::string_view slot, bool on) {
    ++slots;
    if (!on) eng::logError("WIRING", seam, "::", slot, " has no installer in core/Wiring.cpp; its calls do nothing");
  });
  eng::log("WIRING", slots, " seam slots installed");
}

void Wiring::forEachSlot(const std::function<void(std::string_view, std::string_view, bool)>& f) {
  StoreHooks::forEachSlot([&](std::string_view slot, bool on) { f("StoreHooks", slot, on); });
  CombatEvents::forEachSlot([&](std::string_view slot, bool on) { f("CombatEvents", slot, on); });
  UIManager::forEachSlot([&](std::string_view slot, bool on) { f("UIManager", slot, on); });
  f("SkillPanelView", "castSkill", static_cast<bool>(SkillPanelView::castSkill));
  f("LanGridView", "selectLan", LanGridView::selectLan != nullptr);
}

int Wiring::missingSlots() {
  int n = 0;
  forEachSlot([&](std::string_view, std::string_view, bool on) { n += on ? 0 : 1; });
  return n;
}
