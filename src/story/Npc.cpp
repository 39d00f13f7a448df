/*
 * Gives a hall character its name label, greeting bubble and tap action. At start the NPC
 * instantiates the label under the HUD, whose own awake looks up its parts, and the officer then
 * checks for a waiting mission reward. Each late update projects the stored anchor point through
 * the main camera and places the label there. Label and HUD are optional, so the methods test
 * their references before using them.
 */
#include "story/Npc.h"

#include "actors/GameActor.h"
#include "combat/GameSession.h"
#include "core/DEF.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "story/StoryUIManager.h"
#include "ui/UIManager.h"

FC_COMPONENT(Npc, [](Npc& n, const eng::Fields& f) { n.npcID = f.getInt("npcID", n.npcID); });
FC_COMPONENT(NpcName, [](NpcName& n, const eng::Fields& f) {
  f.ref("arraw", n.arraw);
  f.ref("talkBar", n.talkBar);
  f.ref("txtTalk", n.txtTalk);
  // Optional in the data; awake looks for a child of that name when it is not given.
  if (f.has("txtName")) f.ref("txtName", n.txtName);
});

// --- NpcName ---------------------------------------------------------------------------

void NpcName::awake() {
  // The template names its parts; a plain label node "txtName" holds the name.
  if (!txtName)
    if (eng::Node* t = node()->find("txtName")) txtName = t->getComponent<eng::Label>();
  // References set by the component data win; the lookup by name only fills the ones still empty.
  if (!arraw) arraw = node()->find("arraw");
  if (!talkBar) talkBar = node()->find("talkBar");
  if (!txtTalk)
    if (eng::Node* t = node()->find("talkBar/txtTalk")) txtTalk = t->getComponent<eng::Label>();
  setShown(talkBar, false);
}

// A missing part is skipped, so a label template without an arrow or bubble still works.
void NpcName::setShown(const eng::Ref<eng::Node>& n, bool on) {
  if (eng::Node* p = n.get()) p->setActive(on);
}
bool NpcName::arrowShown() const { return arraw.get() && arraw->activeSelf(); }
bool NpcName::bubbleShown() const { return talkBar.get() && talkBar->activeSelf(); }
void NpcName::setName(const std::string& s) {
  if (eng::Label* l = txtName.get()) l->text = s;
}
std::string NpcName::name() const { return txtName.get() ? txtName->text : ""; }

// --- Npc ------------------------------------------------------------------------------------

void Npc::greetings(int id, int& i1, int& i2) {
  switch (id) {
    case NPC_OFFICER: i1 = 4111, i2 = 4112; return;
    case NPC_WEAPON: i1 = 4103, i2 = 4104; return;
    case NPC_PET: i1 = 4101, i2 = 4102; return;
    case NPC_POILOT: i1 = 4105, i2 = 4106; return;
    case NPC_EMPLOEER: i1 = 4107, i2 = 4108; return;
    default: i1 = i2 = 0; return;
  }
}

void Npc::start() {
  initName();
  checkMissoin();
}

void Npc::initName() {
  // The anchor is taken once, here; lateUpdate projects this stored point and does not read the
  // NPC's position again.
  namePos = node()->position() + eng::Vec3{0, kLabelHeight, 0};
  UIManager* ui = UIManager::inst;
  eng::Node* root = ui ? ui->tempUIRoot.get() : nullptr;
  if (!root) return;  // no HUD (a scene shown on its own): no label
  eng::Node* label = nullptr;
  try {
    label = world()->instantiate(kLabelTemplate, root);
  } catch (const std::exception& e) {
    // A label that cannot be created is logged and the NPC goes on without one; nn and npcName
    // stay empty and can still be tapped past.
    eng::logError("NPC", "name label ", kLabelTemplate, ": ", e.what());
    return;
  }
  label->localScale = eng::Vec3::one();
  npcName = label;
  nn = label->getComponent<NpcName>();
  resetName();
}

void Npc::resetName() {
  // With npcID 1 this reads text 3001, with npcID 6 text 3006.
  if (NpcName* n = nn.get()) n->setName(DEF::getLLStr(kNameText + npcID));
}

// Only the officer reads the reward flag. For other NPCs missionFinish keeps its initial false, so
// their bubble is not held back by it. Must run after initName, which sets nn, or the arrow would
// not be updated.
void Npc::checkMissoin() {
  if (npcID != NPC_OFFICER) return;
  missionFinish = StoreManager::actorInfo.cmf;
  if (NpcName* n = nn.get()) missionFinish ? n->setArrawOn() : n->setArrawOff();
  if (missionFinish) showTalk(false);
}

std::string Npc::rt(int i1, int i2) { return DEF::getLLStr(DEF::randomInt(0, 100) >= 50 ? i2 : i1); }

void Npc::showTalk(bool h) {
  NpcName* n = nn.get();
  // A waiting reward suppresses the greeting: the arrow is shown in its place.
  const bool on = h && !missionFinish;
  if (on) {
    int i1 = 0, i2 = 0;
    greetings(npcID, i1, i2);
    // i1 of 0 marks an id without greetings and gives an empty text. The text is drawn anew each
    // time the bubble opens and is kept in greeting after it closes.
    greeting = i1 ? rt(i1, i2) : "";
    if (n && n->txtTalk) n->txtTalk->text = greeting;
  }
  if (n && n->talkBar) n->talkBar->setActive(on);
}

void Npc::clickNPC() {
  if (StoryUIManager::talkMode || StoryUIManager::storyMode) return;  // one conversation at a time
  if (SoundManager* s = SoundManager::inst) {
    // Played from the hero's own node the distance is zero, so the greeting has no falloff;
    // without a hero the NPC's node is used.
    eng::Node* at = GameSession::actor ? GameSession::actor->node() : node();
    s->play(at, DEF::randomInt(0, 100) > 49 ? SoundManager::SOUND_HELLO_M_3 : SoundManager::SOUND_HELLO_M_1);
  }
  UIManager* ui = UIManager::inst;
  if (!ui) return;
  switch (npcID) {
    case NPC_OFFICER: ui->showMissionPanel(); break;
    case NPC_WEAPON: ui->showEvolutePanel(EVOLVE_GUN); break;
    case NPC_PET: ui->showEvolutePanel(EVOLVE_PET); break;
    case NPC_POILOT: ui->showCityPanel(); break;
    case NPC_EMPLOEER: ui->showEvolutePanel(EVOLVE_HERO); break;
    default: eng::logWarn("NPC", "NPC id ", npcID, " has no service panel"); break;
  }
}

void Npc::lateUpdate() {
  eng::Node* label = npcName.get();
  if (!label) return;
  eng::Camera* cam = GameSession::mainCamera.get();
  if (!cam || !cam->enabled()) return;
  const eng::Vec3 p = cam->worldToScreenPoint(namePos);
  // Behind the camera the projection mirrors: hide the label instead.
  const bool visible = p.z > 0;
  // Switches the node only when its visibility really changes, not every frame.
  if (label->activeSelf() != visible) label->setActive(visible);
  if (!visible) return;
  auto* rt = label->getComponent<eng::RectTransform>();
  if (!rt) return;
  if (UIManager* ui = UIManager::inst) ui->placeWorldLabel(*rt, {p.x, p.y});
  else rt->setScreenPosition({p.x, p.y});
}

void Npc::onDestroy() {
  // The label lives under the HUD, which outlives the hall: take it along.
  if (eng::Node* label = npcName.get())
    if (label->world()) label->world()->destroy(label);
}
