#include "ui/GamePanels.h"

#include <cstdlib>
#include <string>

#include "combat/SceneMap.h"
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
