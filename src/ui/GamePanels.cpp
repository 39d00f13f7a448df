#include "ui/GamePanels.h"

#include "core/LocalText.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "ui/CityPanelView.h"
#include "ui/EvolutePanelView.h"
#include "ui/MenuPanelView.h"
#include "ui/MissionPanelView.h"
#include "ui/PanelKit.h"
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

  auto& h = UIManager::panels;
  h.showCity = [] {
    if (inst && inst->city) inst->city->show();
  };
  h.hideCity = [] {
    if (inst && inst->city) inst->city->hide();
  };
  h.showEvolute = [](int mode) {
    if (inst && inst->evolute) inst->evolute->showItem(mode);
  };
  h.showTalent = [](int mode) {
    if (inst && inst->talent) inst->talent->showItem(mode);
  };
  h.showMission = [] {
    if (inst && inst->mission) inst->mission->show();
  };
  h.showMenu = [] {
    if (inst && inst->menu) inst->menu->show();
  };
}

void GamePanels::onDestroy() {
  if (inst != this) return;
  inst = nullptr;
  UIManager::panels = {};
  LanGridView::selectLan = nullptr;
}

void GamePanels::resetStatics() {
  inst = nullptr;
  UIManager::panels = {};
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
  UIManager::strminaChanged = nullptr;
  UIManager::skillBarLock = nullptr;
  UIManager::skillBarReset = nullptr;
  pk::resetRelabels();
  pk::resetHud();
}
