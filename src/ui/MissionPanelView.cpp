/*
 * Builds the two reward panels and pays out what they show. Both draw from StoreManager::actorInfo
 * and the data tables: opening a panel activates its root, onEnable calls reset(), and reset()
 * redraws the widgets from that state. A collect button rechecks the claim, updates actorInfo,
 * pays, saves and redraws, so the view holds no progress of its own. Each build() must run before
 * the tabs can reach its panel, because tabs, close buttons and cells go through the static inst
 * pointers. Showing and hiding also feed the pk::holdHud count, which needs one release for each
 * hold.
 */
#include "ui/MissionPanelView.h"

#include <algorithm>

#include "actors/GameActor.h"
#include "combat/GameSession.h"
#include "combat/SceneMap.h"
#include "core/DEF.h"
#include "core/TextIds.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "tables/DataTableManager.h"
#include "ui/PanelKit.h"
#include "ui/PopupManager.h"
#include "ui/SmallWidgets.h"
#include "ui/UIBuild.h"

FC_COMPONENT(MissionCell);
FC_COMPONENT(MissionPanelView);
FC_COMPONENT(WantedPanelView);

namespace {
constexpr eng::Vec2 kBody{1100, 620};
// Left, bottom, right, top in body-centred units: 440 wide, 430 high, centred at (-300, -65). The
// same rect cuts the hole in the body and places the preview window, so the two have to stay equal
// or the solid body would cover part of the model.
const eng::UIRect kWindow{-520, -280, -80, 150};
const eng::Color kRedText{1, 0.35f, 0.35f, 1};
std::string L(int id) { return DEF::getLLStr(id); }
// Falls back to the origin when no hero exists, so a payout can still be made.
eng::Vec3 heroPos() {
  if (GameActor* a = GameSession::actor.get()) return a->position();
  return {};
}
// With a PopupManager the coins go through addMoney at the hero's position; without one they are
// credited directly, so the reward does not depend on the popup UI being there.
void pay(int coins) {
  if (PopupManager::inst)
    PopupManager::inst->addMoney(heroPos(), coins, PopupManager::MONEY_COIN, 0);
  else
    PopupManager::credit(coins, PopupManager::MONEY_COIN, 0);
}
/// Tabs at the top of both lists: Missions | Wanted.
void tabs(eng::Node* body, bool missions);
}  // namespace

// --- mission cell -------------------------------------------------------------------------

void MissionCell::init(const ModelCity* m) {
  mc = m;
  if (!m) return;
  curentChaperId = m->chapter;
  // The city must lie strictly below the player's current one: with actorInfo.city at 10, a boss
  // city 9 is cleared and 10 is not.
  const bool cleared = m->id < StoreManager::actorInfo.city;
  pk::setColor(imgBtnReward, cleared ? eng::Color::white() : DEF::COLOR_DEEP_GREY);
  pk::setColor(txtBtnReward, cleared ? DEF::COLOR_GOLD : DEF::COLOR_DEEP_GREY);
  pk::setColor(txtDesc, cleared ? eng::Color::white() : kRedText);
  pk::show(imgComp, cleared);
  pk::setText(txtNo, "No." + std::to_string(m->chapter));
  pk::setText(txtBonus, std::to_string(m->rewardCoin) + "$");
  pk::setText(txtDesc, L(TEXT_CHAPTER + m->chapter));
}

// Checks the claim again instead of relying on the button's colour, since an uncleared cell is
// only greyed and its button still takes clicks.
void MissionCell::clickBtnReward() {
  ActorInfo& a = StoreManager::actorInfo;
  const bool taken = std::find(a.crList.begin(), a.crList.end(), curentChaperId) != a.crList.end();
  if (!mc || mc->id >= a.city || taken) {
    SoundManager::playError();
    return;
  }
  SoundManager::playTongGuan();
  // Recorded before reset(), which leaves out chapters found in crList; the other way round the
  // paid mission would be listed again. The save comes after the payment so that it covers both.
  a.crList.push_back(curentChaperId);
  pay(mc->rewardCoin);
  StoreManager::save();
  // Copied to a local because the rating check below runs after the list holding this cell has
  // been torn down.
  const int chapter = curentChaperId;
  if (MissionPanelView::inst) MissionPanelView::inst->reset();  // destroys this cell (at the end of the frame)
  if (SceneMap::inst) SceneMap::inst->checkNpcMission();
  if (!a.rt && chapter > 1 && PopupManager::inst) PopupManager::inst->showConfirmRating();
}

// --- mission panel ----------------------------------------------------------------------------

MissionPanelView* MissionPanelView::build(eng::Node* canvas) {
  pk::Frame f = pk::panel(canvas, "MissionPanel", kBody, [] {
    SoundManager::playButton();
    if (inst) inst->hide();
  });
  auto* v = f.root->addComponent<MissionPanelView>();
  v->panelRoot = f.root;
  pk::local(f.title, TextIds::LABEL_MISSIONS);
  tabs(f.body, true);
  eng::Node* view = uib::rect(f.body, "list", {0.5f, 0.5f}, {1040, 448}, {0, -68});  // below the tabs
  uib::image(view, "image/ui/white", {0, 0, 0, 0.25f}, true);
  view->addComponent<eng::RectMask>();
  eng::Node* content = uib::rect(view, "itemRoot", {0.5f, 1}, {1040, 448});
  // With the pivot at the top edge, content that grows with its rows extends downwards and the
  // first row stays at the top.
  if (auto* r = content->getComponent<eng::RectTransform>()) r->pivot = {0.5f, 1};
  auto* g = content->addComponent<eng::LayoutGroup>();
  g->kind = eng::LayoutKind::Vertical;
  g->spacing = {0, 10};
  g->padTop = 10;
  g->padLeft = 20;
  g->fitContent = true;
  auto* sc = view->addComponent<eng::ScrollRect>();
  sc->content = content->getComponent<eng::RectTransform>();
  sc->viewport = view->getComponent<eng::RectTransform>();
  v->itemRoot = content;
  // Set here as well as in onEnable, so the panel can be reached through inst while it is still
  // hidden.
  inst = v;
  f.root->setActive(false);
  // A hidden panel needs no redraw on a language change, because onEnable rebuilds the rows with
  // fresh texts.
  pk::addRelabel([v] {
    if (pk::shown(v->panelRoot)) v->reset();
  });
  return v;
}

void MissionPanelView::show() {
  if (eng::Node* p = panelRoot.get()) p->setActive(true);
}
void MissionPanelView::hide() {
  if (eng::Node* p = panelRoot.get()) p->setActive(false);
}
void MissionPanelView::onEnable() {
  inst = this;
  reset();
  pk::holdHud(true);
}
void MissionPanelView::onDisable() { pk::holdHud(false); }
void MissionPanelView::onDestroy() {
  // Another instance may have taken over inst by now; clearing it unconditionally would cut that
  // one off.
  if (inst == this) inst = nullptr;
}

// Rebuilds the list from scratch: old rows go, the scroll offset returns to the top, and one cell
// is made per boss city whose chapter is not yet collected. Uncleared chapters are listed too, in
// the colours init() picks.
void MissionPanelView::reset() {
  eng::Node* root = itemRoot.get();
  if (!root) return;
  pk::clearChildren(root);
  if (auto* r = root->getComponent<eng::RectTransform>()) r->anchoredPosition = {0, 0};
  const ActorInfo& a = StoreManager::actorInfo;
  // Must iterate by reference: init() keeps the address of the row, and a loop copy would leave
  // the cell's mc dangling.
  for (const ModelCity& m : DataTableManager::cityTable) {
    if (m.isboss == 0 || m.id > DEF::MAX_CITY) continue;
    if (std::find(a.crList.begin(), a.crList.end(), m.chapter) != a.crList.end()) continue;
    eng::Node* n = uib::rect(root, "mission" + std::to_string(m.chapter), {0, 1}, {1000, 96});
    n->localScale = eng::Vec3::one();
    uib::image(n, "image/ui/cell_bg", pk::kCellTint, false);
    auto* c = n->addComponent<MissionCell>();
    c->txtNo = pk::text(n, "txtNo", {0, 0.5f}, {120, 60}, {80, 0}, 28, eng::TextAnchor::MiddleCenter, DEF::COLOR_GOLD);
    c->txtDesc = pk::text(n, "txtDesc", {0, 0.5f}, {380, 60}, {340, 0}, 28, eng::TextAnchor::MiddleLeft);
    pk::icon(n, "coin", "image/ui/icon_coin", {0, 0.5f}, {40, 40}, {570, 0});
    c->txtBonus = pk::text(n, "txtBonus", {0, 0.5f}, {160, 60}, {676, 0}, 28, eng::TextAnchor::MiddleLeft,
                           DEF::COLOR_GOLD);
    eng::Button* b = uib::button(n, "btnReward", {1, 0.5f}, {200, 76}, {-120, 0}, "image/ui/btn_green", "", [c] {
      c->clickBtnReward();
    });
    c->imgBtnReward = b->node()->getComponent<eng::Image>();
    c->txtBtnReward = pk::local(uib::caption(b), TextIds::LABEL_COLLECT);
    c->imgComp = uib::rect(n, "imgComp", {1, 0.5f}, {48, 48}, {-250, 0});
    uib::image(c->imgComp.get(), "image/ui/icon_check", eng::Color::white(), false);
    // Comes last because init() writes through the label and image refs assigned above.
    c->init(&m);
  }
}

// --- wanted panel -----------------------------------------------------------------------------

std::string WantedPanelView::bossTemplate(int enemyId) {
  // A bounty names an enemy; the boss's look is that enemy's model.
  const ModelEnemy* e = DataTableManager::enemyTable.find(enemyId);
  if (!e) {
    eng::log("PANEL", "Invalid enemy id ", enemyId);
    return "";
  }
  // The path uses the row's model, not the enemy id: an enemy whose model is 7 gives
  // "Prefabs/Monster/boss/7".
  return "Prefabs/Monster/boss/" + std::to_string(e->model);
}

WantedPanelView* WantedPanelView::build(eng::Node* canvas) {
  pk::Frame f = pk::panel(canvas, "WantedPanel", kBody, [] {
    SoundManager::playButton();
    if (inst) inst->hide();
  }, {kWindow});
  auto* v = f.root->addComponent<WantedPanelView>();
  v->panelRoot = f.root;
  pk::local(f.title, TextIds::LABEL_WANTED);
  tabs(f.body, false);
  eng::Node* win = pk::window(f.body, "preview", kWindow);
  PreviewStage* st = PreviewStage::create(*canvas->world(), win, 3, {0.25f, 0.14f, 0.12f, 1});
  v->stage = st;
  v->stageRoot = st->stageRoot;
  // The turntable starts disabled, and onEnable turns it off again at each opening, so the boss
  // first appears at the angle its row sets.
  st->stageRoot.get()->addComponent<TurnItem>()->setEnabled(false);

  eng::Node* info = uib::rect(f.body, "info", {0.5f, 0.5f}, {520, 420}, {250, -65});
  uib::image(info, "image/ui/white", {0, 0, 0, 0.25f}, false);
  v->info = info;
  v->txtName = pk::text(info, "txtName", {0.5f, 1}, {480, 70}, {0, -60}, 38, eng::TextAnchor::MiddleCenter,
                        {1, 0.45f, 0.3f, 1});
  v->txtName.get()->bold = true;
  v->txtPos = pk::text(info, "txtPos", {0.5f, 1}, {480, 50}, {0, -120}, 28);
  pk::icon(info, "skull", "image/ui/icon_skull", {0.5f, 0.5f}, {64, 64}, {0, 40});
  eng::Button* b = uib::button(info, "btnBonus", {0.5f, 0}, {300, 96}, {0, 80}, "image/ui/btn_yellow", "",
                               [v] { v->getReward(); });
  v->btnBonus = b->node();
  v->btnBonusImg = b->node()->getComponent<eng::Image>();
  v->txtBonus = uib::caption(b);
  if (eng::Label* l = v->txtBonus.get()) {
    l->fontSize = 28;
    l->bold = true;
  }
  // A child of the body, not of info, so the completed mark can stay visible when reset() hides
  // info after the last bounty.
  eng::Node* comp = uib::rect(f.body, "comp", {0.5f, 0.5f}, {300, 160}, {250, 30});
  pk::icon(comp, "mark", "image/ui/icon_check", {0.5f, 1}, {96, 96}, {0, -48});
  pk::local(pk::text(comp, "txt", {0.5f, 0}, {300, 50}, {0, 25}, 30, eng::TextAnchor::MiddleCenter,
                     DEF::COLOR_GREEN), TextIds::LABEL_COMPLETED);
  v->comp = comp;
  inst = v;
  f.root->setActive(false);
  pk::addRelabel([v] {
    if (pk::shown(v->panelRoot)) v->reset();
  });
  return v;
}

void WantedPanelView::show() {
  if (eng::Node* p = panelRoot.get()) p->setActive(true);
}
void WantedPanelView::hide() {
  if (eng::Node* p = panelRoot.get()) p->setActive(false);
}

void WantedPanelView::onEnable() {
  inst = this;
  // Undoes any turning from the last time the panel was open; the boss's own rotation is applied
  // to the model below this node.
  if (eng::Node* r = stageRoot.get()) {
    if (auto* t = r->getComponent<TurnItem>()) t->setEnabled(false);
    r->localRotation = eng::Quat::identity();
  }
  // Has to be switched on here, since PreviewStage::lateUpdate turns the camera off with its
  // window but does not turn it on again.
  if (PreviewStage* s = stage.get()) s->setShown(true);
  reset();
  pk::holdHud(true);
}

void WantedPanelView::onDisable() {
  if (PreviewStage* s = stage.get()) {
    s->setShown(false);
    s->clear();
  }
  pk::holdHud(false);
}

void WantedPanelView::onDestroy() {
  if (inst == this) inst = nullptr;
}

// Redraws the current bounty. The old model is cleared first, so each path out of here, including
// a missing row, leaves no stale boss on the stage.
void WantedPanelView::reset() {
  PreviewStage* st = stage.get();
  if (st) st->clear();
  const ActorInfo& a = StoreManager::actorInfo;
  // Past the last row everything is done: with 12 rows, cm 12 still looks up a bounty, while 13
  // shows just the completed mark. This relies on the kill table's ids running from 1 without
  // gaps.
  if (a.cm > int(DataTableManager::killTable.size())) {
    pk::show(btnBonus, false);
    pk::show(info, false);
    pk::show(comp, true);
    return;
  }
  const ModelKill* row = DataTableManager::killTable.find(a.cm);
  if (!row) return;
  pk::show(info, true);
  pk::show(btnBonus, true);
  const std::string path = bossTemplate(row->mid);
  // A missing template costs only the picture; name, chapter and bounty are still filled in below.
  if (st && !path.empty())
    if (eng::Node* m = st->place(path)) {
      m->localScale = eng::Vec3::one() * row->scale;
      m->localPosition = {0, row->py, 0};
      m->localRotation = eng::Quat::euler(0, row->rot, 0);
      // Measures the meshes as they stand, so it must follow the scale and position set above.
      st->frameHeight(m);
    }
  pk::setText(txtBonus, DEF::getLLStr(TextIds::LABEL_BONUS, row->money));
  pk::setText(txtName, row->name);
  pk::setText(txtPos, L(TEXT_CHAPTER + row->chapter));
  pk::show(comp, a.cmf);
  pk::setColor(btnBonusImg, a.cmf ? eng::Color::white() : DEF::COLOR_DEEP_GREY);
  pk::setColor(txtBonus, a.cmf ? DEF::COLOR_ON_YELLOW : kRedText);
}

// Pays the current bounty once its kill flag is set, then moves on. The flag is cleared together
// with the step to the next row, so the next boss has to be killed before anything more is paid.
void WantedPanelView::getReward() {
  ActorInfo& a = StoreManager::actorInfo;
  const ModelKill* row = DataTableManager::killTable.find(a.cm);
  if (!a.cmf || !row) {
    SoundManager::playError();
    return;
  }
  SoundManager::playTongGuan();
  a.cmf = false;
  a.cm += 1;
  // row still points at the bounty just finished, because it was looked up before cm was raised.
  pay(row->money);
  if (SceneMap::inst) SceneMap::inst->checkNpcMission();
  StoreManager::save();
  if (a.cm > int(DataTableManager::killTable.size()))
    hide();
  else
    reset();
}

namespace {
void tabs(eng::Node* body, bool missions) {
  // Builds one tab; the yellow one marks the list being shown, and its click returns at once. The
  // other tab hides the current panel before showing its own, so the two are not open together.
  auto tab = [&](const char* name, float x, int text, bool on, std::function<void()> fn) {
    eng::Button* b = uib::button(body, name, {0.5f, 1}, {220, 64}, {x, -112},
                                 on ? "image/ui/btn_yellow" : "image/ui/btn_grey", "", std::move(fn));
    pk::local(uib::caption(b), text)->bold = true;
  };
  tab("tabMissions", -120, TextIds::LABEL_MISSIONS, missions, [missions] {
    if (missions) return;
    SoundManager::playButton();
    if (WantedPanelView::inst) WantedPanelView::inst->hide();
    if (MissionPanelView::inst) MissionPanelView::inst->show();
  });
  tab("tabWanted", 120, TextIds::LABEL_WANTED, !missions, [missions] {
    if (!missions) return;
    SoundManager::playButton();
    if (MissionPanelView::inst) MissionPanelView::inst->hide();
    if (WantedPanelView::inst) WantedPanelView::inst->show();
  });
}
}  // namespace
