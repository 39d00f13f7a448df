/*
 * Builds the evolution window, fills it for the hero, pet or gun, and carries out the evolution.
 * build() makes the node tree once and leaves it hidden; showItem() activates it, sets `mode` and
 * fills both previews; checkCondition() paints the requirement rows; clickEvolute() runs the same
 * check again before it pays. The stage comes from TalentPanelView::record(mode) and the balances
 * from StoreManager::actorInfo, both read afresh on each fill and tap. Hiding only deactivates the
 * root, and onDisable() then empties the previews and releases the HUD hold taken in onEnable().
 */
#include "ui/EvolutePanelView.h"

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "combat/CombatEvents.h"
#include "combat/GameSession.h"
#include "core/DEF.h"
#include "core/TextIds.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/AnalyticsManager.h"
#include "services/SoundManager.h"
#include "tables/DataTableManager.h"
#include "ui/PanelKit.h"
#include "ui/PopupManager.h"
#include "ui/SkillPanelView.h"
#include "ui/SmallWidgets.h"
#include "ui/TalentPanelView.h"
#include "ui/UIBuild.h"
#include "ui/UIManager.h"

FC_COMPONENT(EvolutePanelView);

namespace {
constexpr eng::Vec2 kBody{1140, 640};
// The windows stop short of the close button at the top-right corner.
const eng::UIRect kNow{-540, -10, -190, 236};
// Mirror image of kNow. The texts below sit at x = -365 and 365, the middles of these windows
// ((-540 - 190) / 2 = -365), so moving a window means moving its name and stat sheet too.
const eng::UIRect kNext{190, -10, 540, 236};

/// A condition row: badge or caption, value label, tick and cross.
void conditionRow(eng::Node* body, const std::string& name, float y, int caption, eng::Ref<eng::Label>& value,
                  eng::Ref<eng::Node>& ok, eng::Ref<eng::Node>& no, eng::Node** rowOut = nullptr) {
  eng::Node* row = uib::rect(body, name, {0.5f, 0.5f}, {360, 56}, {0, y});
  uib::image(row, "image/ui/white", {0, 0, 0, 0.3f}, false);
  pk::local(pk::text(row, "caption", {0, 0.5f}, {166, 50}, {141, 0}, 19, eng::TextAnchor::MiddleLeft), caption);
  value = pk::text(row, "value", {1, 0.5f}, {96, 50}, {-94, 0}, 26, eng::TextAnchor::MiddleRight);
  // The tick and the cross occupy the same spot, so exactly one of them should be visible;
  // checkCondition() switches them as a pair.
  ok = uib::rect(row, "ok", {1, 0.5f}, {40, 40}, {-26, 0});
  uib::image(ok.get(), "image/ui/icon_check", eng::Color::white(), false);
  no = uib::rect(row, "no", {1, 0.5f}, {40, 40}, {-26, 0});
  uib::label(no.get(), "✘", 34, eng::TextAnchor::MiddleCenter, {1, 0.35f, 0.35f, 1})->bold = true;
  if (rowOut) *rowOut = row;
}
}  // namespace

// Any mode other than 0 and 1 gets the gun limit here, whereas priceOf() answers false for modes
// outside 0 to 2.
int EvolutePanelView::lastStage(int mode) {
  return mode == 0 ? MAX_HERO_STAGE : mode == 1 ? MAX_PET_STAGE : MAX_GUN_STAGE;
}

bool EvolutePanelView::priceOf(int mode, int id, int& level, int& coins, int& potions) {
  // Generic because the three tables have different row types; a row only needs `level`, `price`
  // and `price1`. Without a row the outputs keep the caller's values, so callers must look at the
  // result before using them.
  auto take = [&](const auto* r) {
    if (!r) return false;
    level = r->level;
    coins = r->price;
    potions = r->price1;
    return true;
  };
  if (mode == 0) return take(DataTableManager::heroTable.find(id));
  if (mode == 1) return take(DataTableManager::petTable.find(id));
  if (mode == 2) return take(DataTableManager::gunTable.find(id));
  return false;
}

EvolutePanelView* EvolutePanelView::build(eng::Node* canvas) {
  pk::Frame f = pk::panel(canvas, "EvolutePanel", kBody, [] {
    SoundManager::playButton();
    if (inst) inst->hide();
  }, {kNow, kNext});
  auto* v = f.root->addComponent<EvolutePanelView>();
  v->panelRoot = f.root;
  v->txtBagName = f.title;
  eng::World& w = *canvas->world();
  v->stageNow = PreviewStage::create(w, pk::window(f.body, "now", kNow), 1, {0.16f, 0.2f, 0.27f, 1});
  v->stageNext = PreviewStage::create(w, pk::window(f.body, "next", kNext), 2, {0.18f, 0.26f, 0.2f, 1});
  v->stageRootNow = v->stageNow.get()->stageRoot;
  v->stageRootNext = v->stageNext.get()->stageRoot;
  v->stageRootNow.get()->addComponent<TurnItem>();
  v->stageRootNext.get()->addComponent<TurnItem>();

  pk::local(pk::text(f.body, "capNow", {0.5f, 0.5f}, {350, 30}, {-365, 256}, 20, eng::TextAnchor::MiddleLeft,
                     {0.8f, 0.85f, 0.95f, 1}), TextIds::LABEL_NOW);
  v->txtNameNow = pk::text(f.body, "nameNow", {0.5f, 0.5f}, {350, 40}, {-365, -36}, 26,
                           eng::TextAnchor::MiddleCenter, DEF::COLOR_GOLD);
  v->txtDescNow = pk::text(f.body, "descNow", {0.5f, 0.5f}, {350, 240}, {-365, -182}, 18,
                           eng::TextAnchor::UpperLeft);

  eng::Node* next = uib::rect(f.body, "nextItemRoot", {0.5f, 0.5f}, kBody);
  v->nextItemRoot = next;
  pk::local(pk::text(next, "capNext", {0.5f, 0.5f}, {300, 30}, {340, 256}, 20, eng::TextAnchor::MiddleLeft,
                     {0.8f, 0.95f, 0.8f, 1}), TextIds::LABEL_NEXT_STAGE);
  v->txtNameNext = pk::text(next, "nameNext", {0.5f, 0.5f}, {350, 40}, {365, -36}, 26,
                            eng::TextAnchor::MiddleCenter, DEF::COLOR_GOLD);
  v->txtDescNext = pk::text(next, "descNext", {0.5f, 0.5f}, {350, 240}, {365, -182}, 18,
                            eng::TextAnchor::UpperLeft);
  // The skills a hero stage brings, shown with the next stage (entry id - 1 for stage id -> id + 1).
  for (int i = 0; i < 4; ++i) {
    // All four entries share one position, so at most one may be shown at a time. Entry 0 carries
    // two icons, 0 and 2, at x = -34 and 34; entries 1 to 3 carry a single centred icon, 3 to 5.
    eng::Node* s = uib::rect(next, "skill" + std::to_string(i), {0.5f, 0.5f}, {140, 64}, {0, 215});
    const int skill = i + 2;
    if (i == 0) pk::icon(s, "skill0", "image/ui/skill/0", {0.5f, 0.5f}, {60, 60}, {-34, 0});
    pk::icon(s, "skill", "image/ui/skill/" + std::to_string(skill), {0.5f, 0.5f}, {60, 60}, {i == 0 ? 34.f : 0.f, 0});
    s->setActive(false);
    v->skillList[size_t(i)] = s;
  }

  eng::Node* ar = uib::rect(next, "arrow", {0.5f, 0.5f}, {150, 70}, {0, 125});
  v->arrow = uib::image(ar, "image/ui/btn_green", DEF::COLOR_DEEP_GREY, false);  // green when tinted white
  uib::label(uib::fill(ar, "glyph"), "➜", 52, eng::TextAnchor::MiddleCenter)->bold = true;

  eng::Node* heads = uib::rect(next, "heads", {0.5f, 0.5f}, {56, 56}, {-140, 30});
  v->headHero = uib::rect(heads, "headHero", {0.5f, 0.5f}, {56, 56});
  uib::image(v->headHero.get(), "image/ui/badge_hero", eng::Color::white(), false);
  v->headPet = uib::rect(heads, "headPet", {0.5f, 0.5f}, {56, 56});
  uib::image(v->headPet.get(), "image/ui/badge_pet", eng::Color::white(), false);
  v->headGun = uib::rect(heads, "headGun", {0.5f, 0.5f}, {56, 56});
  uib::image(v->headGun.get(), "image/ui/badge_gun", eng::Color::white(), false);
  conditionRow(next, "rankNeed", 30, TextIds::LABEL_RANK_NEEDED, v->txtRankNeedNum, v->ok1, v->no1);
  conditionRow(next, "coinNeed", -34, TextIds::LABEL_COINS_NEEDED, v->txtCostNeedNum, v->ok2, v->no2);
  eng::Node* potionRow = nullptr;
  conditionRow(next, "foodNeed", -98, TextIds::LABEL_POTIONS_NEEDED, v->txtFoodNeedNum, v->ok3, v->no3, &potionRow);
  v->hideItem = potionRow;
  // The heads sit inside the first row at its left.
  heads->setParent(v->ok1.get()->parent(), false);
  // The node was laid out against the centre of `next`; inside the row it needs a left anchor and
  // a new offset. Centred 34 from the left edge and 48 wide, it covers 10 to 58, which is where
  // the caption box begins (141 - 166 / 2 = 58).
  if (auto* r = heads->getComponent<eng::RectTransform>()) {
    r->anchorMin = r->anchorMax = {0, 0.5f};
    r->anchoredPosition = {34, 0};
    r->size = {48, 48};
  }

  eng::Button* b = uib::button(f.body, "btnEvolute", {0.5f, 0.5f}, {280, 92}, {0, -250}, "image/ui/btn_yellow", "",
                               [v] { v->clickEvolute(); });
  pk::local(uib::caption(b), TextIds::LABEL_EVOLVE)->bold = true;
  v->btnEvolute = b->node()->getComponent<eng::Image>();

  f.root->setActive(false);
  // Refills the open panel so that its composed texts follow a relabel. `inst` is compared first,
  // so `v` is not dereferenced once onDestroy() has cleared `inst`.
  pk::addRelabel([v] {
    if (inst == v && pk::shown(v->panelRoot)) v->showItem(v->mode);
  });
  return v;
}

// Reads the member `mode`, so showItem() has to set it before calling. Both previews carry the
// record's current rank, since evolving changes the stage id and leaves the rank alone.
void EvolutePanelView::showPreview(PreviewStage* st, int id, const eng::Ref<eng::Label>& name) {
  if (!st) return;
  st->placeKind(mode, id);
  pk::setText(name, TalentPanelView::stageName(mode, id) + " R" +
                        std::to_string(getHeroLevel(TalentPanelView::record(mode))));
}

void EvolutePanelView::showItem(int m) {
  if (eng::Node* p = panelRoot.get()) p->setActive(true);
  const ActorInfo& a = StoreManager::actorInfo;
  pk::show(hideItem, !a.sh);
  // Cleared up front because checkCondition() doesn't run at the last stage; the flags of an
  // earlier fill must not survive there.
  t1ok = t2ok = t3ok = false;
  mode = m;
  pk::show(nextItemRoot, false);
  for (PreviewStage* st : {stageNow.get(), stageNext.get()})
    if (st) st->clear();
  for (auto& s : skillList) pk::show(s, false);
  const Hero& r = TalentPanelView::record(m);
  const int id = r.id;
  pk::setText(txtBagName, DEF::getLLStr(TalentPanelView::TEXT_TITLE + m));
  showPreview(stageNow.get(), id, txtNameNow);
  pk::setText(txtDescNow, TalentPanelView::getHeroInfo(m, id));
  if (id < lastStage(m)) {
    pk::show(nextItemRoot, true);
    showPreview(stageNext.get(), id + 1, txtNameNext);
    pk::setText(txtDescNext, TalentPanelView::getHeroInfo(m, id + 1));
    int level = 0, coins = 0, potions = 0;
    if (priceOf(m, id, level, coins, potions)) checkCondition(m, getHeroLevel(r), level, coins, potions);
    // Stage id 1 maps to entry 0 and id 4 to entry 3. The hero's last stage, 5, never gets here,
    // and the range test also keeps an id of 0 from indexing below the array.
    if (m == 0 && id >= 1 && id <= int(skillList.size())) pk::show(skillList[size_t(id - 1)], true);
  } else {
    pk::setColor(btnEvolute, DEF::COLOR_DEEP_GREY);
  }
  if (PreviewStage* s = stageNow.get()) s->setShown(true);
  // The second preview is switched on only when a next stage exists: a pet at stage 9 shows both,
  // at stage 10 just the current one.
  if (PreviewStage* s = stageNext.get()) s->setShown(id < lastStage(m));
}

// c1, c2 and c3 are the rank, coin and potion requirements. Each comparison is inclusive, so 300
// coins meet a price of 300. The results stay in t1ok to t3ok, which clickEvolute() reads right
// after calling this.
void EvolutePanelView::checkCondition(int m, int heroLevel, int c1, int c2, int c3) {
  pk::show(headHero, m == 0);
  pk::show(headPet, m == 1);
  pk::show(headGun, m == 2);
  const ActorInfo& a = StoreManager::actorInfo;
  auto draw = [](bool met, const std::string& text, const eng::Ref<eng::Label>& l, const eng::Ref<eng::Node>& ok,
                 const eng::Ref<eng::Node>& no) {
    pk::setText(l, met ? DEF::getGreenText(text) : DEF::getRedText(text));
    pk::show(ok, met);
    pk::show(no, !met);
    return met;
  };
  t1ok = draw(heroLevel >= c1, "R" + std::to_string(c1), txtRankNeedNum, ok1, no1);
  t2ok = draw(a.coin >= c2, std::to_string(c2), txtCostNeedNum, ok2, no2);
  // With `sh` set the potion condition counts as met whatever the balance, and nothing is drawn
  // because showItem() has hidden that row. clickEvolute() must zero the potion price under the
  // same flag.
  if (a.sh)
    t3ok = true;
  else
    t3ok = draw(a.stn >= c3, std::to_string(c3), txtFoodNeedNum, ok3, no3);
  const bool all = t1ok && t2ok && t3ok;
  pk::setColor(arrow, all ? eng::Color::white() : DEF::COLOR_DEEP_GREY);
  // Sprite and tint change together, as a grey tint alone would leave the green picture
  // underneath. The `a` here is the arrow image and hides the profile reference above.
  if (eng::Image* a = arrow.get()) a->sprite = all ? "image/ui/btn_green" : "image/ui/btn_grey";
  pk::setColor(btnEvolute, all ? eng::Color::white() : DEF::COLOR_DEEP_GREY);
}

void EvolutePanelView::clickEvolute() {
  ActorInfo& a = StoreManager::actorInfo;
  // A reference into the profile, not a copy: raising `id` below changes the stored stage itself.
  Hero& r = TalentPanelView::record(mode);
  auto refuse = [] {
    if (PopupManager::inst)
      PopupManager::inst->showRedTipsTop(DEF::getLLStr(TIP_CONDITIONS));  // with the error sound
    else
      SoundManager::playError();
  };
  // The conditions are checked again now: the balances may have moved since the panel was filled.
  int level = 0, coins = 0, potions = 0;
  // The stage limit is tested first, so no price is looked up for a record already at its last
  // stage.
  if (r.id >= lastStage(mode) || !priceOf(mode, r.id, level, coins, potions)) {
    t1ok = t2ok = t3ok = false;
    return refuse();
  }
  checkCondition(mode, getHeroLevel(r), level, coins, potions);
  if (!t1ok || !t2ok || !t3ok) return refuse();
  SoundManager::playButton();
  if (a.sh) potions = 0;
  // Both balances suffice (checked above): take both, or none when the store refuses one.
  if (coins > 0 && !StoreManager::costCoin(coins)) return;
  // Coins are already gone at this point. With a price of 500 coins and 20 potions, a refused
  // potion payment puts the 500 back and returns with the stage unchanged.
  if (potions > 0 && !StoreManager::costStn(potions)) {
    if (coins > 0) StoreManager::addCoin(coins);
    return;
  }

  // Raised only after both payments went through, and after priceOf() has used the old id.
  // Everything below works with the new stage: going from 2 to 3 logs "evoluteHero_3".
  r.id += 1;
  UIManager* ui = UIManager::inst;
  if (mode == 0) {
    if (GameActor* old = GameSession::actor.get()) combat::initActor(old->position(), old->node()->rotation());
    // The session's actor is fetched again instead of reusing `old`, because initActor() may have
    // put another one in its place.
    if (GameActor* h = GameSession::actor.get()) h->openFlash(ui && ui->isNight);
    if (ui) ui->clickTalent0();
  } else if (mode == 1) {
    combat::initPet();
    if (ui) ui->clickTalent1();
  } else {
    if (GameActor* h = GameSession::actor.get()) h->initGun();
    if (ui) ui->clickTalent2();
  }
  static const char* kEvent[] = {"evoluteHero_", "evolutePet_", "evoluteGun_"};
  // The clamp keeps the index inside the three names; a mode above 2 logs as a gun, matching the
  // final else above.
  AnalyticsManager::log(kEvent[std::clamp(mode, 0, 2)] + std::to_string(r.id));
  SoundManager::playTongGuan();
  if (PopupManager::inst) PopupManager::inst->showRankUp(mode);
  TalentPanelView::refreshStats();
  if (SkillPanelView::inst) SkillPanelView::inst->reset();
  // Comes after both the payment and the new stage id, so one save covers them together.
  StoreManager::save();
  hide();
}

void EvolutePanelView::hide() {
  if (eng::Node* p = panelRoot.get()) p->setActive(false);
}

void EvolutePanelView::onEnable() {
  inst = this;
  for (auto* root : {stageRootNow.get(), stageRootNext.get()}) {
    if (!root) continue;
    if (auto* t = root->getComponent<TurnItem>()) t->setEnabled(true);
    // Each opening starts from the same half turn, whatever angle the turning had reached when the
    // panel was last closed.
    root->localRotation = eng::Quat::euler(0, 180, 0);
  }
  pk::holdHud(true);
}

// Runs on every way of closing, not just hide(), so the previews are emptied and the HUD hold from
// onEnable() is matched here.
void EvolutePanelView::onDisable() {
  for (PreviewStage* st : {stageNow.get(), stageNext.get()})
    if (st) {
      st->setShown(false);
      st->clear();
    }
  pk::holdHud(false);
}

void EvolutePanelView::onDestroy() {
  // Cleared only when it still points here, so destroying an old panel doesn't drop a newer one
  // that has since been enabled.
  if (inst == this) inst = nullptr;
}
