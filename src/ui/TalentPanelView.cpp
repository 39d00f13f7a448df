/*
 * Shows the talents of the hero, the pet or the gun beside a 3D preview and sells their ranks for
 * coins. The mode number (0 hero, 1 pet, 2 gun) selects the profile record, the talent table and
 * the texts. showItem opens and fills the panel; a click on a cell opens the upgrade view, whose
 * clickUpgrade takes the coins, raises the rank in the record, saves, and then has the panel, the
 * HUD and the live actors take up the new values. The views show texts made from the record, so
 * they must be filled again after a change.
 */
#include "ui/TalentPanelView.h"

#include <cmath>

#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "actors/Talents.h"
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
#include "ui/MaskManager.h"
#include "ui/PanelKit.h"
#include "ui/PopupManager.h"
#include "ui/SmallWidgets.h"
#include "ui/UIBuild.h"
#include "ui/UIManager.h"

FC_COMPONENT(TalentCellView);
FC_COMPONENT(TalentUpgradeView);
FC_COMPONENT(TalentPanelView);

namespace {

/// Level, price and bonus of the current (addi 0) or next (addi 1) row of a talent.
struct RowView {
  bool found = false;
  int level = 0, price = 0;
  float inc = 0;
};
// Copies the fields the three talent tables have in common, so callers need not know the row type.
// A missing row or another mode leaves everything at zero.
RowView rowOf(int mode, int tid, const Hero& h, int addi) {
  RowView v;
  auto take = [&](const auto* r) {
    if (!r) return;
    v.found = true;
    v.level = r->level;
    v.price = r->price;
    v.inc = r->inc;
  };
  if (mode == 0) take(TalentCellView::getCurModelTalentHero(tid, h, addi));
  if (mode == 1) take(TalentCellView::getCurModelTalentPet(tid, h, addi));
  if (mode == 2) take(TalentCellView::getCurModelTalentGun(tid, h, addi));
  return v;
}

int& rankRef(Hero& h, int n) {
  switch (n) {
    case 1: return h.s1;
    case 2: return h.s2;
    case 3: return h.s3;
    case 4: return h.s4;
    // Talent ids run from 1 to 5, and anything outside 1 to 4 lands on s5. The reference points
    // into the record, so adding to it changes the rank there.
    default: return h.s5;
  }
}

float T(int mode, int n) {
  return rowOf(mode, n, TalentPanelView::record(mode), 0).inc;
}
std::string I(float v) { return std::to_string(static_cast<long long>(v)); }
/// Nearest integer, halves to even.
std::string N(float v) { return std::to_string(static_cast<long long>(std::nearbyint(v))); }
std::string F(float v) { return TalentUpgradeView::f2s(v); }
std::string L(int id) { return DEF::getLLStr(id); }
/// A unit after a number, from the text table.
std::string U(int id) { return DEF::getLLStr(id); }
/// The guided tour moves on when it waits for this step.
void advanceGuide() {
  if (MaskManager::onHint && MaskManager::inst) MaskManager::inst->nextGuide();
}

// Indexed by mode; the talent id follows in the path, so mode 1 with talent 3 gives
// image/ui/talent/pet3.
const char* kTalentIcon[] = {"hero", "pet", "gun"};

}  // namespace

// --- lookups and texts ---------------------------------------------------------------

const ModelTalentHero* TalentCellView::getCurModelTalentHero(int id, const Hero& h, int addi) {
  return talents::row(DataTableManager::talentHeroTable, id, h, addi);
}
const ModelTalentPet* TalentCellView::getCurModelTalentPet(int id, const Hero& h, int addi) {
  return talents::row(DataTableManager::talentPetTable, id, h, addi);
}
const ModelTalentGun* TalentCellView::getCurModelTalentGun(int id, const Hero& h, int addi) {
  return talents::row(DataTableManager::talentGunTable, id, h, addi);
}

std::string TalentUpgradeView::f2s(float f) {
  // Cuts to one decimal instead of rounding: 3.27 becomes 32 tenths and then 3.2. Anything below
  // 0.1, zero included, is raised to 0.1, so this text never reads 0.
  float v = static_cast<float>(static_cast<long long>(f * 10)) * 0.1f;
  if (v < 0.1f) v = 0.1f;
  const long long whole = std::llround(v);
  // Multiplying by 0.1f is inexact, so a whole number is recognised within 0.0001 and printed
  // without a decimal: 2.04 gives 2, not 2.0.
  if (std::fabs(v - static_cast<float>(whole)) < 1e-4f) return std::to_string(whole);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

// Describes one bonus by itself as label, plus sign and amount. Speed is shown times 10 here as in
// getHeroInfo, so a change of scale has to be made in both. An unknown mode or id gives an empty
// text.
std::string TalentUpgradeView::td(int mode, int id, float inc) {
  if (mode == 0) {
    switch (id) {
      case 1: return L(1033) + "+" + F(inc * 10);
      case 2: return L(1031) + "+" + I(inc);
      case 3: return L(1034) + "+" + F(inc) + U(TextIds::UNIT_PER_SECOND);
      case 4: return L(1032) + "+" + N(inc);
      case 5: return L(1035) + "+" + I(inc / DEF::ANGER_PCT + 100) + "%";
    }
  } else if (mode == 1) {
    switch (id) {
      case 1: return L(1033) + "+" + F(inc * 10);
      case 2: return L(1031) + "+" + I(inc);
      case 3: return L(1034) + "+" + F(inc) + U(TextIds::UNIT_PER_SECOND);
      case 4: return L(1037) + "+" + F(inc) + U(TextIds::UNIT_PER_SECOND);
      case 5: return L(1032) + "+" + N(inc);
    }
  } else if (mode == 2) {
    switch (id) {
      case 1: return L(1043) + "+" + I(inc);
      case 2: return L(1045) + "+" + F(inc) + U(TextIds::UNIT_PER_SECOND);
      case 3: return L(1041) + "+" + F(inc * 3);
      case 4: return L(1042) + "+" + F(inc) + "%";
      case 5: return L(1037) + "+" + F(inc) + U(TextIds::UNIT_PER_SECOND);
    }
  }
  return "";
}

std::string TalentPanelView::getHeroInfo(int mode, int id) {
  auto line = [](int text, const std::string& v, const std::string& suffix) { return L(text) + ": " + v + suffix; };
  const std::string perSecond = U(TextIds::UNIT_PER_SECOND), seconds = U(TextIds::UNIT_SECONDS),
                    millis = U(TextIds::UNIT_MILLISECONDS);
  if (mode == 0) {
    const ModelHero* B = DataTableManager::heroTable.find(id);
    if (!B) return "";
    // Each line adds the bonus of the present rank to the table value. The last has no table
    // value: the bonus is divided by ANGER_PCT and counted on top of 100 percent, the same sum td
    // shows.
    return line(1031, I(B->hp + T(0, 2)), "\n") + line(1032, N(B->armor + T(0, 4)), "\n") +
           line(1033, F((B->speed + T(0, 1)) * 10), "\n") + line(1034, F(B->recovery + T(0, 3)), perSecond + "\n") +
           line(1035, I(T(0, 5) / DEF::ANGER_PCT + 100), "%");
  }
  if (mode == 1) {
    const ModelPet* B = DataTableManager::petTable.find(id);
    if (!B) return "";
    return line(1036, F(B->atk + T(1, 4) / B->atkDealy), "\n") + line(1037, F(T(1, 4) + B->dmg), perSecond + "\n") +
           line(1038, F(B->atkDealy), seconds + "\n") + line(1031, I(float(B->hp) + T(1, 2)), "\n") +
           line(1032, N(B->armor + T(1, 5)), "\n") + line(1033, F((B->runSpeed + T(1, 1)) * 10), "\n") +
           line(1039, F(float(B->hit)), "%\n") + line(1034, F(B->recovery + T(1, 3)), perSecond);
  }
  if (mode == 2) {
    const ModelGun* B = DataTableManager::gunTable.find(id);
    if (!B) return "";
    // shotSpd counts shots per second, so the per-second bonus of talent 5 is divided by it to get
    // the share of one shot: 10 at 4 shots per second adds 2.5. Talent 3 works as a percentage:
    // distance 4 with a bonus of 50 gives 4 * 1.5 * 3 = 18.
    return line(1036, F(B->atk + T(2, 5) / B->shotSpd), "\n") + line(1037, F(T(2, 5) + B->dmg), perSecond + "\n") +
           line(1040, I(1 / B->shotSpd * 1000), millis + "\n") +
           line(1041, F(B->shotDist * (T(2, 3) * 0.01f + 1) * 3), "\n") + line(1042, F(B->crit + T(2, 4)), "%\n") +
           line(1039, F(B->hit), "%\n") + line(1043, I(T(2, 1) + float(B->energy)), "\n") +
           line(1044, F(B->cost), "\n") + line(1045, F(B->energyRec + T(2, 2)), perSecond);
  }
  return "";
}

Hero& TalentPanelView::record(int mode) {
  ActorInfo& a = StoreManager::actorInfo;
  // Hands out the live profile record, not a copy, so a write through it changes the profile. Any
  // mode but 1 and 2 means the hero.
  return mode == 1 ? a.pet : mode == 2 ? a.gun : a.hero;
}

int TalentPanelView::stageCap(int mode, const Hero& h) {
  const int per = mode == 0 ? DEF::UP_HERO_LIMIT : mode == 1 ? DEF::UP_PET_LIMIT : DEF::UP_GUN_LIMIT;
  // The rank limit grows with the stage, which is the record's id: at 5 ranks per stage, stage 3
  // would allow 15, unless MAX_TALENT_RANK is lower.
  return std::min(h.id * per, DEF::MAX_TALENT_RANK);
}

std::string TalentPanelView::stageName(int mode, int id) {
  if (mode == 0) return L(TEXT_HERO_STAGE + id);
  if (mode == 1) return L(TEXT_PET_STAGE + id);
  const ModelGun* g = DataTableManager::gunTable.find(id);
  return g ? g->name : "";
}

// Runs after a rank has changed. The actor and the pet reload their properties before the HUD
// calls, so those come after the new values; a dead pet is left as it is.
void TalentPanelView::refreshStats() {
  if (GameActor* h = GameSession::actor.get()) h->loadProperty();
  if (GamePet* p = GameSession::pet.get())
    if (!p->isDead) p->loadProperty();
  if (UIManager* u = UIManager::inst) {
    u->updateGunEngry();
    u->checkTempBtn(true);
    u->chckCureBtn(true);
    u->chckCurePetBtn(true);
    u->resetMaxPetHp();
  }
}

// --- cell ------------------------------------------------------------------------------

void TalentCellView::setModel(int m, int t) {
  mode = m;
  talentId = t;
  const Hero& h = TalentPanelView::record(m);
  const RowView r = rowOf(m, t, h, 0);
  pk::setText(skillName, L(TalentPanelView::TEXT_TALENT_NAME + 10 * m + t));
  // The colour tells whether the coins cover the price, but the two tests below can replace the
  // text. The maximum is tested first because a talent there has also reached its stage cap and
  // would otherwise read as locked.
  const bool afford = StoreManager::actorInfo.coin >= r.price;
  std::string price = std::to_string(r.price) + "$";
  price = afford ? DEF::getGreenText(price) : DEF::getRedText(price);
  if (r.level >= DEF::MAX_TALENT_RANK)
    price = DEF::getGoldText(L(TextIds::LABEL_MAX));
  else if (r.level >= TalentPanelView::stageCap(m, h))
    price = DEF::getRedText(L(TextIds::LABEL_LOCK));
  pk::setText(skillPrice, price);
  pk::setText(skillLevel, "R" + std::to_string(r.level));
  if (eng::Image* i = icon.get()) i->sprite = std::string("image/ui/talent/") + kTalentIcon[m] + std::to_string(t);
}

void TalentCellView::onClick() {
  SoundManager::playButton();
  if (TalentPanelView::inst) TalentPanelView::inst->showUpgrade(mode, talentId);
  advanceGuide();
}

// --- upgrade view ------------------------------------------------------------------------

int TalentUpgradeView::rowLevel() const {
  if (mth) return mth->level;
  if (mtp) return mtp->level;
  if (mtg) return mtg->level;
  return 0;
}
int TalentUpgradeView::rowPrice() const {
  if (mth) return mth->price;
  if (mtp) return mtp->price;
  if (mtg) return mtg->price;
  return 0;
}

void TalentUpgradeView::init(int m, int t) {
  mode = m;
  talentId = t;
  const Hero& h = TalentPanelView::record(m);
  // Clearing the pointers of the other modes matters, since rowLevel and rowPrice take the first
  // one that is set.
  mth = m == 0 ? TalentCellView::getCurModelTalentHero(t, h, 0) : nullptr;
  mtp = m == 1 ? TalentCellView::getCurModelTalentPet(t, h, 0) : nullptr;
  mtg = m == 2 ? TalentCellView::getCurModelTalentGun(t, h, 0) : nullptr;
  const RowView r = rowOf(m, t, h, 0);
  pk::setText(talentName, L(TalentPanelView::TEXT_TALENT_NAME + 10 * m + t) + " R" + std::to_string(r.level));
  const std::string price = "$" + std::to_string(r.price);
  const bool afford = StoreManager::actorInfo.coin >= r.price;
  pk::setText(txtUpgradePrice, afford ? DEF::getGreenText(price) : DEF::getRedText(price));
  pk::setColor(btnUpgrade, afford ? eng::Color::white() : DEF::COLOR_DEEP_GREY);
  // At rank 0 there is no present bonus to show, so the text starts with the next one.
  std::string d = r.level > 0 ? td(m, t, r.inc) + "\n" : "";
  // A capped talent still shows its next bonus, but the price gives way to the hint to evolve. Its
  // button turns grey without being hidden, and a click ends in the tip of clickUpgrade.
  if (r.level < DEF::MAX_TALENT_RANK) {
    if (r.level >= TalentPanelView::stageCap(m, h)) {
      pk::setText(txtUpgradePrice, DEF::getRedText(L(TalentPanelView::TEXT_EVOLVE_TO_UNLOCK)));
      pk::setColor(btnUpgrade, DEF::COLOR_DEEP_GREY);
    }
    d += DEF::getYellowText(L(TalentPanelView::TEXT_NEXT)) + "\n" + td(m, t, rowOf(m, t, h, 1).inc);
    // The view is reused for every talent, so a button hidden by a maxed one must come back.
    if (eng::Image* b = btnUpgrade.get()) b->node()->setActive(true);
  } else {
    if (eng::Image* b = btnUpgrade.get()) b->node()->setActive(false);
    pk::setText(txtUpgradePrice, DEF::getGoldText(L(TalentPanelView::TEXT_MAX)));
  }
  pk::setText(desc, d);
}

void TalentUpgradeView::clickUpgrade() {
  advanceGuide();
  // Without a row there is no level or price to check, and rowPrice would report 0.
  if (!mth && !mtp && !mtg) return;
  Hero& h = TalentPanelView::record(mode);
  const int level = rowLevel();
  PopupManager* pm = PopupManager::inst;
  if (level >= DEF::MAX_TALENT_RANK) {
    if (pm) pm->showRedTips(L(TalentPanelView::TEXT_MAX));
    return;
  }
  if (level >= TalentPanelView::stageCap(mode, h)) {
    if (pm) pm->showRedTips(L(TalentPanelView::TIP_CAPPED));
    return;
  }
  // A refusal is told once: the store's costCoin shows the not-enough-coins tip
  // and starts the error sound itself, so a second tip and sound here would double it.
  if (!StoreManager::costCoin(rowPrice())) return;
  // Reached only once costCoin has accepted the payment, so a refused purchase leaves the rank
  // untouched.
  rankRef(h, talentId) += 1;
  static const char* kEvent[] = {"upgradeHero_", "upgradePet_", "upgradeGun_"};
  AnalyticsManager::log(kEvent[std::clamp(mode, 0, 2)] + std::to_string(talentId));
  SoundManager::playButton();
  SoundManager::playSuccess();
  if (pm) pm->showRankUp(mode);
  // Fetches the row of the new rank. Without this the next click would check the old level and
  // charge the old price.
  init(mode, talentId);
  StoreManager::save();
  if (TalentPanelView::inst) TalentPanelView::inst->showCurentItem();
  if (UIManager::inst) UIManager::inst->updateHero();
  TalentPanelView::refreshStats();
}

// --- panel -----------------------------------------------------------------------------------

namespace {
// Body layout (body-centred canvas units).
constexpr eng::Vec2 kBody{1140, 640};
// Spans x from -540 to -150 and y from -10 to 240; the level text and the info box below share its
// centre at -345 and its width of 390.
const eng::UIRect kWindow{-540, -10, -150, 240};
}  // namespace

TalentPanelView* TalentPanelView::build(eng::Node* canvas) {
  // Both close buttons move a waiting tour on, as every close button does.
  pk::Frame f = pk::panel(canvas, "TalentPanel", kBody, [] {
    SoundManager::playButton();
    if (inst) inst->hide();
    advanceGuide();
  }, {kWindow});
  auto* v = f.root->addComponent<TalentPanelView>();
  v->panelRoot = f.root;
  v->txtName = f.title;
  eng::Node* win = pk::window(f.body, "preview", kWindow);
  PreviewStage* st = PreviewStage::create(*canvas->world(), win, 0, {0.16f, 0.2f, 0.27f, 1});
  v->stage = st;
  v->stageRoot = st->stageRoot;
  st->stageRoot.get()->addComponent<TurnItem>();

  v->txtLevel = pk::text(f.body, "txtLevel", {0.5f, 0.5f}, {390, 44}, {-345, -38}, 28, eng::TextAnchor::MiddleCenter,
                         DEF::COLOR_GOLD);
  v->txtLevel.get()->bold = true;
  eng::Node* info = uib::rect(f.body, "info", {0.5f, 0.5f}, {390, 220}, {-345, -180});
  uib::image(info, "image/ui/white", {0, 0, 0, 0.25f}, false);
  v->txtInfo = uib::label(uib::fill(info, "txt", 10), "", 19, eng::TextAnchor::UpperLeft);

  for (int i = 0; i < 5; ++i) {
    // No handler yet: the cell component it needs can only be added to the node this call creates.
    eng::Button* b = uib::button(f.body, "talent" + std::to_string(i + 1), {0.5f, 0.5f}, {640, 98},
                                 {215, 195 - 108.0f * float(i)}, "image/ui/cell_bg", "", nullptr);
    eng::Node* n = b->node();
    auto* c = n->addComponent<TalentCellView>();
    c->talentId = i + 1;
    c->icon = pk::icon(n, "icon", "", {0, 0.5f}, {72, 72}, {56, 0});
    c->skillName = pk::text(n, "name", {0, 0.5f}, {300, 40}, {260, 14}, 26, eng::TextAnchor::MiddleLeft);
    c->skillLevel = pk::text(n, "level", {0, 0.5f}, {300, 32}, {260, -22}, 22, eng::TextAnchor::MiddleLeft,
                             DEF::COLOR_GOLD);
    c->skillPrice = pk::text(n, "price", {1, 0.5f}, {180, 44}, {-110, 0}, 28, eng::TextAnchor::MiddleRight);
    eng::Ref<TalentCellView> ref = c;
    b->onClick.addListener([ref] {
      if (TalentCellView* cell = ref.get()) cell->onClick();
    });
    v->talents[size_t(i)] = c;
  }

  // Upgrade view over the cells (the preview window stays clear).
  {
    // Clear of the preview window and of the panel's close button (top-right corner), which closes both.
    const float shadeLeft = kWindow.xMax + 10, shadeTop = kBody.y * 0.5f - 70;
    eng::Node* shade = uib::rect(f.body, "upgradeShade", {0.5f, 0.5f},
                                 {kBody.x * 0.5f - shadeLeft, shadeTop + kBody.y * 0.5f},
                                 {(shadeLeft + kBody.x * 0.5f) * 0.5f, (shadeTop - kBody.y * 0.5f) * 0.5f});
    uib::image(shade, "image/ui/white", {0, 0, 0, 0.55f}, true);
    shade->setActive(false);
    v->upgradeShade = shade;
    eng::Node* u = uib::rect(f.body, "upgrade", {0.5f, 0.5f}, {660, 540}, {215, -20});
    uib::image(u, "image/ui/panel_medium", eng::Color::white(), true);
    auto* up = u->addComponent<TalentUpgradeView>();
    up->talentName = pk::text(u, "name", {0.5f, 1}, {440, 56}, {0, -56}, 32, eng::TextAnchor::MiddleCenter,
                              DEF::COLOR_GOLD);
    up->talentName.get()->bold = true;
    up->desc = pk::text(u, "desc", {0.5f, 0.5f}, {560, 200}, {0, 40}, 24, eng::TextAnchor::MiddleCenter);
    up->txtUpgradePrice = pk::text(u, "price", {0.5f, 0}, {560, 48}, {0, 170}, 30, eng::TextAnchor::MiddleCenter);
    eng::Button* b = uib::button(u, "btnUpgrade", {0.5f, 0}, {260, 84}, {0, 90}, "image/ui/btn_green", "", [up] {
      up->clickUpgrade();
    });
    pk::local(uib::caption(b), TextIds::LABEL_UPGRADE);
    up->btnUpgrade = b->node()->getComponent<eng::Image>();
    uib::button(u, "btnClose", {1, 1}, {pk::kTouch, pk::kTouch}, {-52, -52}, "image/ui/btn_close", "", [v] {
      SoundManager::playButton();
      v->hideUpgrade();
      advanceGuide();
    });
    v->upgradePanel = up;
    v->upgradeRoot = u;
    u->setActive(false);
  }
  v->btnFetFight = uib::rect(f.body, "btnFetFight", {0, 0}, {64, 64}, {60, 60});
  v->petFightFlag = uib::rect(f.body, "petFightFlag", {0, 0}, {64, 64}, {60, 60});
  f.root->setActive(false);
  pk::addRelabel([v] {
    // onDestroy clears inst, so once this panel is gone the comparison fails before v is followed.
    // An open upgrade view is filled again for the talent it already shows.
    if (inst == v && pk::shown(v->panelRoot)) {
      v->showCurentItem();
      if (pk::shown(v->upgradeRoot))
        if (TalentUpgradeView* up = v->upgradePanel.get()) up->init(up->mode, up->talentId);
    }
  });
  return v;
}

void TalentPanelView::showItem(int m) {
  mode = m;
  if (eng::Node* p = panelRoot.get()) p->setActive(true);
  // hide only switches the root off, so an upgrade view left open last time is closed here.
  hideUpgrade();
  showCurentItem();
  if (PreviewStage* s = stage.get()) s->setShown(true);
  advanceGuide();
}

void TalentPanelView::showCurentItem() {
  pk::show(btnFetFight, false);
  pk::show(petFightFlag, false);
  // The old model goes before placeKind puts up the one for the present stage; clickUpgrade and
  // the relabel hook also come through here while a model is standing.
  if (PreviewStage* s = stage.get()) s->clear();
  showTalentCell();
  const Hero& h = record(mode);
  if (PreviewStage* s = stage.get()) s->placeKind(mode, h.id);
  pk::setText(txtName, L(TEXT_TITLE + mode));
  pk::setText(txtLevel, stageName(mode, h.id) + " R" + std::to_string(getHeroLevel(h)));
  pk::setText(txtInfo, getHeroInfo(mode, h.id));
}

void TalentPanelView::showTalentCell() {
  for (int n = 1; n <= 5; ++n)
    if (TalentCellView* c = talents[size_t(n - 1)].get()) c->setModel(mode, n);
}

void TalentPanelView::showUpgrade(int m, int tid) {
  // Filled before it is shown, so the view does not appear with the texts of the previous talent.
  if (TalentUpgradeView* u = upgradePanel.get()) u->init(m, tid);
  pk::show(upgradeShade, true);
  pk::show(upgradeRoot, true);
}

void TalentPanelView::hideUpgrade() {
  pk::show(upgradeRoot, false);
  pk::show(upgradeShade, false);
}

void TalentPanelView::hide() {
  if (eng::Node* p = panelRoot.get()) p->setActive(false);
}

void TalentPanelView::onEnable() {
  inst = this;
  // build adds this component before it stores stageRoot, so the ref can be empty here. Each
  // opening starts from a half turn, wherever TurnItem left the stage.
  if (eng::Node* r = stageRoot.get()) {
    if (auto* t = r->getComponent<TurnItem>()) t->setEnabled(true);
    r->localRotation = eng::Quat::euler(0, 180, 0);
  }
  pk::holdHud(true);
}

void TalentPanelView::onDisable() {
  // Switches the preview off and empties it, then gives back the HUD hold taken in onEnable; the
  // two holdHud calls must stay paired.
  if (PreviewStage* s = stage.get()) {
    s->setShown(false);
    s->clear();
  }
  pk::holdHud(false);
}

void TalentPanelView::onDestroy() {
  // Another panel may have taken inst in its own onEnable, so only the current holder clears it.
  if (inst == this) inst = nullptr;
}
