#include "ui/GamePanels.h"

#include <cstdlib>
#include <string>

#include "combat/GameSession.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "ui/LocalText.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "platform/World.h"
#include "story/NpcDialogPanel.h"
#include "story/StoryUIManager.h"
#include "ui/CityPanelView.h"
#include "ui/EvolutePanelView.h"
#include "ui/MenuPanelView.h"
#include "ui/MissionPanelView.h"
#include "ui/PanelKit.h"
#include "ui/PopupManager.h"
#include "ui/SkillPanelView.h"
#include "ui/TalentPanelView.h"
#include "ui/UIManager.h"

FC_COMPONENT(GamePanels);

void GamePanels::awake() {
  inst = this;
  build();
}

void GamePanels::build() {
  if (built_ || !world()) return;
  built_ = true;
  eng::Node* c = pk::panelCanvas(*world());
  canvas = c;
  city = CityPanelView::build(c);
  evolute = EvolutePanelView::build(c);
  talent = TalentPanelView::build(c);
  mission = MissionPanelView::build(c);
  wanted = WantedPanelView::build(c);
  menu = MenuPanelView::build(c);
  if (UIManager* u = UIManager::inst)
    if (eng::Node* fire = u->fireArea.get()) skills = SkillPanelView::build(fire);
}

#ifndef NDEBUG
void GamePanels::start() {
  // Developer aid for screenshots: FC_OPEN_PANEL=city|evolute:M|talent:M|menu|mission|wanted|lan
  // opens that panel once a level map is up (debug builds only).
  const char* want = std::getenv("FC_OPEN_PANEL");
  if (!want || !*want) return;
  std::string w = want;
  every(0.5, [this, w] {
    if (!SceneMap::inst || opened_) return;
    opened_ = true;
    const auto colon = w.find(':');
    const std::string name = w.substr(0, colon);
    const int mode = colon == std::string::npos ? 0 : std::atoi(w.c_str() + colon + 1);
    if (name == "city" && city) city->show();
    if (name == "evolute" && evolute) evolute->showItem(mode);
    if (name == "talent" && talent) {
      talent->showItem(mode % 10);
      if (mode >= 10) talent->showUpgrade(mode % 10, 2);
    }
    if (name == "menu" && menu) menu->show();
    if (name == "lan" && menu) {
      menu->show();
      menu->clickBtnLan();
    }
    if (name == "mission" && mission) mission->show();
    if (name == "wanted" && wanted) wanted->show();
  });
}
#endif

namespace {
/// Buttons that dismiss what they sit on: panels' close buttons, the popups' "no" and "OK".
bool dismisses(const eng::Node& n) { return n.name == "btnClose" || n.name == "no" || n.name == "ok"; }

/// The last dismiss button in draw order under `n` (later siblings and
/// children draw over earlier ones), among active, pressable ones.
eng::Button* topDismiss(eng::Node* n) {
  if (!n || !n->activeInHierarchy()) return nullptr;
  for (size_t i = n->childCount(); i-- > 0;)
    if (eng::Button* b = topDismiss(n->child(i))) return b;
  if (!dismisses(*n)) return nullptr;
  eng::Button* b = n->getComponent<eng::Button>();
  return b && b->isActiveAndEnabled() && b->interactable ? b : nullptr;
}

/// The HUD takes a key as it takes a tap: shown, in fight mode, no dialog, no death screen.
bool hudTakesKeys() {
  UIManager* u = UIManager::inst;
  if (!u || !u->fightMode || u->deadShown || StoryUIManager::talkMode || pk::openPanels() > 0) return false;
  eng::Node* hud = u->hudRoot.get();
  if (!hud || !hud->activeInHierarchy()) return false;
  if (eng::Node* ui = GameSession::gameUI.get(); ui && !ui->activeInHierarchy()) return false;
  auto* canvas = hud->getComponent<eng::Canvas>();
  return !canvas || canvas->enabled();
}
}  // namespace

void GamePanels::update() {
  if (eng::Input::getButtonDown("Cancel")) cancelKey();
  if (eng::Input::getButtonDown("Map")) mapKey();
}

bool GamePanels::cancelKey() {
  // Popups draw over the panels, so they are asked first.
  if (PopupManager::inst)
    if (eng::Button* b = topDismiss(PopupManager::inst->canvasRoot())) {
      b->press();
      return true;
    }
  if (eng::Button* b = topDismiss(canvas.get())) {
    b->press();
    return true;
  }
  // A character's service panel is modal on a canvas of its own.
  if (NpcDialogPanel* npc = NpcDialogPanel::inst; npc && npc->shown) {
    npc->hide();
    return true;
  }
  if (!hudTakesKeys()) return false;
  eng::Node* menuBtn = UIManager::inst->hudRoot.get()->findDeep("btnMenu");
  auto* b = menuBtn ? menuBtn->getComponent<eng::Button>() : nullptr;
  if (!b || !menuBtn->activeInHierarchy()) return false;
  b->press();
  return true;
}

bool GamePanels::mapKey() {
  if (SceneManager::curCity || !SceneMap::inst || !city || !UIManager::inst) return false;  // the hall's map only
  if (eng::Node* p = city->panelRoot.get(); p && p->activeInHierarchy()) {
    UIManager::inst->hideCityPanel();
    return true;
  }
  if (!hudTakesKeys()) return false;
  UIManager::inst->showCityPanel();
  return true;
}

void GamePanels::onDestroy() {
  if (inst != this) return;
  inst = nullptr;
  // The panels' relabel calls hold the panels built here, which die with this canvas.
  pk::resetRelabels();
}

void GamePanels::resetStatics() {
  inst = nullptr;
  LanGridView::selectLan = nullptr;
  CityPanelView::inst = nullptr;
  CityPanelView::transitionStarted = false;
  EvolutePanelView::inst = nullptr;
  TalentPanelView::inst = nullptr;
  MenuPanelView::inst = nullptr;
  MissionPanelView::inst = nullptr;
  WantedPanelView::inst = nullptr;
  SkillPanelView::inst = nullptr;
  SkillPanelView::castSkill = nullptr;
  UIManager::resetLinks();
  pk::resetRelabels();
  pk::resetHud();
}
