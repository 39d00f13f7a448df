/*
 * Builds a level's popup widgets in code and drives them from plain state fields, so the state
 * stays right even where a widget reference no longer resolves. Questions pass through
 * openConfirm, which records one mode and text; the yes button leads to confirmBuy, which acts on
 * that mode, and the no button to clickCancel. update() is the only clock: it ages tips and
 * labels, steps the slide-in queue and the progress bar, and moves the damage numbers. awake() has
 * to run first, because it publishes the instance, builds the widgets and replays notices raised
 * too early. Reward labels and damage numbers are pooled and reused.
 */
#include "ui/PopupManager.h"

#include "combat/GameSession.h"
#include "combat/SceneMap.h"

#include <cmath>
#include <functional>
#include <vector>

#include "combat/LoseBlood.h"
#include "combat/SceneManager.h"
#include "core/DEF.h"
#include "core/Localization.h"
#include "core/TextIds.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/AnalyticsManager.h"
#include "services/SoundManager.h"
#include "tables/DataTableManager.h"
#include "ui/PanelKit.h"
#include "ui/UIBuild.h"
#include "ui/UIManager.h"

FC_COMPONENT(PopupManager);

namespace {
const eng::Color kPanelTint{1, 1, 1, 0.97f};
// The panel sprites are dark navy: their texts are light.
const eng::Color kTextOnPanel{0.95f, 0.96f, 1, 1};

/// Screen point of a world position through the main camera (screen centre without one).
eng::Vec2 screenOf(eng::Vec3 world) {
  // Only x and y survive the projection; depth is dropped because the result places labels on a
  // flat canvas.
  if (auto* cam = GameSession::mainCamera.get()) {
    eng::Vec3 s = cam->worldToScreenPoint(world);
    return {s.x, s.y};
  }
  return {eng::Screen::width * 0.5f, eng::Screen::height * 0.5f};
}
}  // namespace

// --- Tips ----------------------------------------------------------------------------

void PopupManager::Tips::setTips(const std::string& str) {
  msgTxt = str;
  // Starting from zero gives a replacing tip its full time even when another is still up; tips do
  // not queue.
  startTime = 0;
  shown = true;
  if (auto* l = label.get()) l->text = str;
  if (auto* w = widget.get()) w->setActive(true);
}

// Adds up frame time until it exceeds the limit. The limit itself still counts as shown: with
// steps of 0.5 s the eighth tick reaches exactly 4 and keeps the tip, and the ninth hides it.
void PopupManager::Tips::tick(float dt) {
  if (!shown) return;
  startTime += dt;
  if (startTime <= kTipSeconds) return;
  shown = false;
  if (auto* w = widget.get()) w->setActive(false);
}

// --- lifecycle -------------------------------------------------------------------------

namespace {
// Store notices raised while no popup manager lives; shown by the next one.
std::vector<std::function<void(PopupManager&)>> gPendingNotices;
// Runs the action at once on the live manager, or keeps it for awake() to run. Callers therefore
// need not know whether a popup manager exists yet.
void notice(std::function<void(PopupManager&)> show) {
  if (PopupManager::inst) show(*PopupManager::inst);
  else gPendingNotices.push_back(std::move(show));
}
}  // namespace

void PopupManager::noticeProfileKept(const std::string& backupName) {
  // The name is captured by value because a queued notice can run long after the caller's string
  // is gone.
  notice([backupName](PopupManager& p) { p.showProfileKept(backupName); });
}

void PopupManager::noticeSaveUnavailable(const std::string&) {
  // The reason handed in is not passed on; the player gets one fixed text.
  notice([](PopupManager& p) { p.showSaveUnavailable(); });
}

void PopupManager::showProfileKept(const std::string& backupName) {
  // backupName carries either one of two StoreManager markers or the name of a real backup. Both
  // markers must be sorted out first, since only a real name makes sense in the restore command
  // built below.
  if (backupName == StoreManager::NOT_READ_NOTICE) {
    showMsg(DEF::getLLStr(TextIds::NOTICE_PROFILE_NOT_READ));
    // msgText is the text showMsg has just stored, so the log line has to come after that call.
    eng::log("POPUP", "notice: stored profile not read: ", msgText);
    return;
  }
  if (backupName == StoreManager::LAST_GOOD_FILE)
    showMsg(DEF::getLLStr(TextIds::NOTICE_PROFILE_FROM_COPY));
  else
    showMsg(DEF::getLLStr(TextIds::NOTICE_PROFILE_KEPT, "feral-cities --restore-backup " + backupName));
  eng::log("POPUP", "notice: stored profile kept as backup '", backupName, "': ", msgText);
}

void PopupManager::showSaveUnavailable() {
  showMsg(DEF::getLLStr(TextIds::NOTICE_SAVE_UNAVAILABLE));
  eng::log("POPUP", "notice: progress cannot be saved: ", msgText);
}

void PopupManager::awake() {
  // inst is set before the replay, so a notice raised while the pending ones run goes straight to
  // this manager instead of back into the queue. build() also comes first, because the replayed
  // notices write into the message box.
  inst = this;
  build();
  // The list is moved out before it is walked, so nothing done by a notice can change the vector
  // under the loop. The clear() then leaves the moved-from vector in a known empty state.
  auto pending = std::move(gPendingNotices);
  gPendingNotices.clear();
  for (auto& show : pending) show(*this);
}

void PopupManager::onDestroy() {
  // inst is cleared only if it still points here; a manager that woke in the meantime keeps its
  // place.
  if (inst == this) inst = nullptr;
  // The canvas was created in the world and not under this component's node, so it is removed
  // explicitly. Its buttons hold lambdas that capture this and must not outlive the manager.
  if (auto* c = canvas_.get()) c->world()->destroy(c);
  // A question still holding a pause must not leave game time stopped once its buttons are gone.
  restoreTimeScale();
}

// An empty reference is accepted, so show and hide methods can run without widgets and still keep
// their state fields right.
void PopupManager::setVisible(const eng::Ref<eng::Node>& n, bool on) {
  if (auto* p = n.get()) p->setActive(on);
}

// Makes the overlays once and leaves them hidden; the show methods later fill in text or sprites
// and switch the node on. Damage numbers are the exception, made on demand by setLoseBlootEft.
// Without a world the method returns early and the widget references stay empty, which the other
// methods check for.
void PopupManager::build() {
  // Yes and no of the question boxes, captioned in the player's language.
  auto yesNo = [this](eng::Node* panel) {
    // Both question boxes share these handlers, since confirmMode and not the box decides what a
    // yes does.
    pk::local(uib::caption(uib::button(panel, "yes", {0.3f, 0.17f}, {210, 78}, {}, "image/ui/btn_green", "",
                                       [this] { confirmBuy(); })),
              TextIds::LABEL_YES);
    pk::local(uib::caption(uib::button(panel, "no", {0.7f, 0.17f}, {210, 78}, {}, "image/ui/btn_red", "",
                                       [this] { clickCancel(); })),
              TextIds::LABEL_NO);
  };
  eng::World* w = world();
  if (!w) return;
  eng::Node* root = uib::canvas(*w, "PopupCanvas", kSortOrder);
  canvas_ = root;

  auto makeTip = [&](Tips& t, const char* name, float y) {
    eng::Node* n = uib::rect(root, name, {0.5f, y}, {720, 58});
    uib::image(n, "image/ui/tip_bg", eng::Color::white(), false);
    t.label = uib::label(uib::fill(n, "text", 8), "", 26);
    t.widget = n;
    n->setActive(false);
  };
  makeTip(tips, "tips", 0.3f);
  makeTip(tipsTop, "tipsTop", 0.82f);

  // Message box.
  {
    eng::Node* box = uib::fill(root, "msgBox");
    // This layer darkens what lies behind the panel by 45 percent.
    uib::image(box, "", eng::Color{0, 0, 0, 0.45f});
    eng::Node* panel = uib::rect(box, "panel", {0.5f, 0.5f}, {620, 330});
    uib::image(panel, "image/ui/panel_medium", kPanelTint);
    msgLabel_ = uib::label(uib::rect(panel, "text", {0.5f, 0.6f}, {540, 170}), "", 28, eng::TextAnchor::MiddleCenter,
                           kTextOnPanel);
    pk::local(uib::caption(uib::button(panel, "ok", {0.5f, 0.18f}, {200, 76}, {}, "image/ui/btn_green", "",
                                       [this] { hideMsg(); })),
              TextIds::LABEL_OK);
    msgBox_ = box;
    box->setActive(false);
  }
  // Yes/no box.
  {
    eng::Node* box = uib::fill(root, "confirmBox");
    uib::image(box, "", eng::Color{0, 0, 0, 0.45f});
    eng::Node* panel = uib::rect(box, "panel", {0.5f, 0.5f}, {660, 360});
    uib::image(panel, "image/ui/panel_medium", kPanelTint);
    confirmLabel_ = uib::label(uib::rect(panel, "text", {0.5f, 0.62f}, {580, 180}), "", 28,
                               eng::TextAnchor::MiddleCenter, kTextOnPanel);
    yesNo(panel);
    confirmBox_ = box;
    box->setActive(false);
  }
  // Rating box: the rating question of the yes/no flow.
  {
    eng::Node* box = uib::fill(root, "ratingObj");
    uib::image(box, "", eng::Color{0, 0, 0, 0.45f});
    eng::Node* panel = uib::rect(box, "panel", {0.5f, 0.5f}, {660, 360});
    uib::image(panel, "image/ui/panel_medium", kPanelTint);
    // Stars stand in place of a question text, so this box has no label for openConfirm to fill.
    uib::image(uib::rect(panel, "stars", {0.5f, 0.66f}, {300, 70}), "image/ui/icon_star", eng::Color::white(), false);
    yesNo(panel);
    ratingBox_ = box;
    box->setActive(false);
  }
  // Exit box.
  {
    eng::Node* box = uib::fill(root, "exitObj");
    uib::image(box, "", eng::Color{0, 0, 0, 0.45f});
    eng::Node* panel = uib::rect(box, "panel", {0.5f, 0.5f}, {560, 300});
    uib::image(panel, "image/ui/panel_medium", kPanelTint);
    pk::local(uib::label(uib::rect(panel, "text", {0.5f, 0.64f}, {480, 110}), "", 30, eng::TextAnchor::MiddleCenter,
                         kTextOnPanel),
              TextIds::CONFIRM_QUIT_GAME);
    // The buttons of this box go straight to exitSystem and hideExit. They neither read nor change
    // confirmMode, so the exit box works independently of the question boxes.
    pk::local(uib::caption(uib::button(panel, "quit", {0.3f, 0.25f}, {210, 78}, {}, "image/ui/btn_red", "",
                                       [this] { exitSystem(); })),
              TextIds::LABEL_QUIT_GAME);
    pk::local(uib::caption(uib::button(panel, "stay", {0.7f, 0.25f}, {210, 78}, {}, "image/ui/btn_green", "",
                                       [this] { hideExit(); })),
              TextIds::LABEL_BACK);
    exitBox_ = box;
    box->setActive(false);
  }
  // Skill and sale-item info boxes.
  {
    eng::Node* box = uib::rect(root, "skillInfo", {0.5f, 0.62f}, {520, 140});
    uib::image(box, "image/ui/panel_small", kPanelTint, false);
    skillLabel_ = uib::label(uib::fill(box, "text", 14), "", 24, eng::TextAnchor::MiddleCenter, kTextOnPanel);
    skillBox_ = box;
    box->setActive(false);
  }
  {
    eng::Node* box = uib::rect(root, "saleItem", {0.5f, 0.6f}, {560, 200});
    uib::image(box, "image/ui/panel_small", kPanelTint, false);
    saleIconImg_ = uib::image(uib::rect(box, "icon", {0.15f, 0.5f}, {110, 110}), "", eng::Color::white(), false);
    saleName_ = uib::label(uib::rect(box, "name", {0.6f, 0.78f}, {360, 44}), "", 28, eng::TextAnchor::MiddleLeft,
                           kTextOnPanel);
    saleLabel_ = uib::label(uib::rect(box, "desc", {0.6f, 0.36f}, {360, 110}), "", 22, eng::TextAnchor::UpperLeft,
                            kTextOnPanel);
    saleBox_ = box;
    box->setActive(false);
  }
  // Reward slide-in.
  {
    // Only the height of 0.62 lasts: showPopItem overwrites the x position at each step of a
    // slide.
    eng::Node* p = uib::rect(root, "popItem", {0, 0.62f}, {330, 120});
    popFrame_ = uib::image(p, "image/ui/popitem_bg", eng::Color::white(), false);
    popIcon_ = uib::image(uib::rect(p, "icon", {0.2f, 0.5f}, {90, 90}), "", eng::Color::white(), false);
    popName_ = uib::label(uib::rect(p, "name", {0.64f, 0.66f}, {200, 40}), "", 24);
    popCount_ = uib::label(uib::rect(p, "count", {0.64f, 0.3f}, {200, 40}), "", 26);
    popPanel_ = p;
    p->setActive(false);
  }
  // Progress bar.
  {
    eng::Node* p = uib::rect(root, "prograss", {0.5f, 0.22f}, {560, 44});
    uib::image(p, "image/ui/bar_frame", eng::Color::white(), false);
    auto* bar = uib::image(uib::fill(p, "bar", 6), "image/ui/bar_fill_progress", eng::Color::white(), false);
    // The bar grows along its width, with fillAmount running from 0 for empty to 1 for full, as
    // updatePrograss sets it.
    bar->fillMethod = eng::FillMethod::Horizontal;
    bar->fillAmount = 0;
    prograssBar_ = bar;
    prograssPanel_ = p;
    p->setActive(false);
  }
  // Rank-up banner.
  {
    eng::Node* p = uib::rect(root, "rankUp", {0.5f, 0.7f}, {520, 150});
    uib::image(p, "image/ui/rankup_banner", eng::Color::white(), false);
    rankUpImg_ = uib::image(uib::rect(p, "badge", {0.5f, 0.55f}, {96, 96}), "", eng::Color::white(), false);
    rankUp_ = p;
    p->setActive(false);
  }
  // Flying reward labels.
  for (size_t i = 0; i < goldFlyList.size(); ++i) {
    GoldAdd& g = goldFlyList[i];
    eng::Node* n = uib::rect(root, "gold" + std::to_string(i), {0, 0}, {220, 44});
    g.icon = uib::image(uib::rect(n, "icon", {0, 0.5f}, {40, 40}, {20, 0}), "", eng::Color::white(), false);
    g.txtGold = uib::label(uib::rect(n, "text", {0.6f, 0.5f}, {170, 44}), "", 28, eng::TextAnchor::MiddleLeft);
    g.widget = n;
    n->setActive(false);
  }
}

// --- tips and message ---------------------------------------------------------------------

void PopupManager::showTips(const std::string& msg) { tips.setTips(msg); }
void PopupManager::showRedTips(const std::string& msg) {
  SoundManager::playError();
  tips.setTips(DEF::getRedText(msg));
}
void PopupManager::showRedTipsNoError(const std::string& msg) { tips.setTips(DEF::getRedText(msg)); }
void PopupManager::showTipsTop(const std::string& msg) { tipsTop.setTips(msg); }
void PopupManager::showRedTipsTop(const std::string& msg) {
  SoundManager::playError();
  tipsTop.setTips(DEF::getRedText(msg));
}
void PopupManager::showRedTipsTopNoError(const std::string& msg) { tipsTop.setTips(DEF::getRedText(msg)); }
void PopupManager::showBagFull() { tipsTop.setTips(DEF::getLLStr(1128)); }
void PopupManager::showRuneBagFull() { tipsTop.setTips(DEF::getLLStr(1321)); }
void PopupManager::showNeedGoogleService() { tipsTop.setTips(DEF::getLLStr(1240)); }
void PopupManager::showNeedGoogleData() { tipsTop.setTips(DEF::getLLStr(1251)); }

void PopupManager::showMsg(const std::string& msg) {
  // There is one box and one text: a second message replaces the first instead of waiting behind
  // it.
  msgText = msg;
  msgShown = true;
  if (auto* l = msgLabel_.get()) l->text = msg;
  setVisible(msgBox_, true);
}

void PopupManager::hideMsg() {
  // msgText keeps the last message, so msgShown and not the text tells whether the box is up.
  msgShown = false;
  setVisible(msgBox_, false);
}

// --- confirmation -------------------------------------------------------------------------

void PopupManager::openConfirm(int mode, const std::string& question) {
  // A new question replaces the open one; a pause the old one held ends with it.
  restoreTimeScale();
  // The mode is all that confirmBuy will know about the question, so each caller must pass the one
  // that matches its text.
  confirmMode = mode;
  confirmText = question;
  confirmShown = true;
  if (mode == CONFIRM_MODE_GOOD_EVALUATION) {
    ratingShown = true;
    setVisible(ratingBox_, true);
    return;
  }
  if (auto* l = confirmLabel_.get()) l->text = question;
  setVisible(confirmBox_, true);
}

// Hides both boxes, whichever was open. confirmMode and confirmText keep their values, so
// confirmShown is the field that says whether a question is waiting.
void PopupManager::closeConfirm() {
  confirmShown = false;
  ratingShown = false;
  setVisible(confirmBox_, false);
  setVisible(ratingBox_, false);
}

void PopupManager::pauseForQuestion() {
  // The scale is saved only while no pause is held. At a scale of 0.5 the first call saves 0.5 and
  // stops time; a second call keeps that 0.5, where saving again would find 0. If time already
  // stood still at the first call, 1 is saved. Call this after the question is opened, because
  // openConfirm ends a held pause.
  if (pausedScale < 0) pausedScale = eng::Time::timeScale > 0 ? eng::Time::timeScale : 1;
  eng::Time::timeScale = 0;
}

void PopupManager::restoreTimeScale() {
  // A negative value means that no pause is held. This makes repeated calls harmless and keeps a
  // time scale set elsewhere untouched when the question never paused the game.
  if (pausedScale < 0) return;
  eng::Time::timeScale = pausedScale;
  pausedScale = -1;
}

// The askers below each pair a mode with a localized question. Several share text 1133, for
// selling a gun, a treasure, an arti or a rune and for releasing a pet, so only the mode tells
// them apart. The amount goes into the text and is not stored as a number.
void PopupManager::showConfirmSell(int coin) { openConfirm(CONFIRM_MODE_SELL_GUN, DEF::getLLStr(1133, coin)); }
void PopupManager::showResetGunExtinfo(int coin) {
  openConfirm(CONFIRM_MODE_RESET_GUN_EXTINFO, DEF::getLLStr(TextIds::CONFIRM_RESET_GUN_EXTINFO, coin));
}
void PopupManager::showConfirmRelife(const std::string& item) {
  openConfirm(CONFIRM_MODE_RELIFE, DEF::getLLStr(1134, DEF::getQualityString(item, 3)));
}
void PopupManager::showConfirmResetGunRank(int coin) {
  openConfirm(CONFIRM_MODE_RESET_GUN_RANK, DEF::getLLStr(TextIds::CONFIRM_RESET_GUN_RANK, coin));
}
void PopupManager::showConfirmResetPetRank(int coin) {
  openConfirm(CONFIRM_MODE_RESET_PET_RANK, DEF::getLLStr(TextIds::CONFIRM_RESET_PET_RANK, coin));
}
void PopupManager::showConfirmReleasePet(int coin) { openConfirm(CONFIRM_MODE_RELEASE_PET, DEF::getLLStr(1133, coin)); }
void PopupManager::showConfirmRating() { openConfirm(CONFIRM_MODE_GOOD_EVALUATION, ""); }
void PopupManager::showConfirmClearTalent(int d) { openConfirm(CONFIRM_MODE_CLEAR_TALENT, DEF::getLLStr(1137, d)); }
void PopupManager::showConfirmRelifePet(const std::string& item) {
  openConfirm(CONFIRM_MODE_RELIFE_PET, DEF::getLLStr(1135, DEF::getQualityString(item, 3)));
}
void PopupManager::showConfirmGotoHall() {
  // Once the last enemy is down nothing of the city is lost by leaving.
  const bool cleared = SceneMap::inst && SceneMap::inst->passState > 0;
  // Without a scene map cleared is false, and the ordinary question is asked.
  openConfirm(CONFIRM_MODE_GOTO_HALL, DEF::getLLStr(cleared ? TextIds::CONFIRM_GOTO_HALL_CLEARED : TextIds::CONFIRM_GOTO_HALL));
}
void PopupManager::showConfirmEnterTreasureRoom() { openConfirm(CONFIRM_FIND_TREASURE, DEF::getLLStr(1194)); }
void PopupManager::showConfirmDiscardTreasure() { openConfirm(CONFIRM_DISCARD_TREASURE, DEF::getLLStr(1229)); }
void PopupManager::showConfirmSaveCloud() { openConfirm(CONFIRM_SAVE_CLOUD, DEF::getLLStr(1243)); }
void PopupManager::showConfirmQuitGame() { openConfirm(CONFIRM_QUIT_GAME, DEF::getLLStr(15)); }
void PopupManager::showConfirmSellTreasure(int coin) {
  openConfirm(CONFIRM_MODE_SELL_TREASURE, DEF::getLLStr(1133, coin));
}
void PopupManager::showConfirmSellArti(int coin) { openConfirm(CONFIRM_MODE_SELL_ARTI, DEF::getLLStr(1133, coin)); }
void PopupManager::showConfirmIncDailyCave() {
  // The inner text is coloured first and then inserted into the question as its argument.
  openConfirm(CONFIRM_MODE_INC_DAILY_CAVE, DEF::getLLStr(1305, DEF::getGoldText(DEF::getLLStr(5917))));
}
void PopupManager::showConfirmResetArtiShop(int coin) {
  openConfirm(CONFIRM_MODE_RESET_ARTI_SHOP, DEF::getLLStr(1309, coin));
}
void PopupManager::showConfirmShaiziPet(int coin) { openConfirm(CONFIRM_MODE_RESET_PET_SKILL, DEF::getLLStr(1313, coin)); }
void PopupManager::showConfirmSellRune(int coin) { openConfirm(CONFIRM_MODE_SELL_RUNE, DEF::getLLStr(1133, coin)); }

void PopupManager::showCostDimond(int diamond, int type, int param) {
  (void)type;
  (void)param;
  openConfirm(CONFIRM_MODE_COST_DIAMOND, DEF::getLLStr(TextIds::CONFIRM_SPEND_DIAMONDS, diamond));
}

void PopupManager::confirmBuy() {
  SoundManager::playButton();
  // The mode is copied, the box closed and the time scale restored before any action runs. An
  // action that opens a new question or pauses the game would otherwise have that undone on the
  // way out.
  const int mode = confirmMode;
  closeConfirm();
  restoreTimeScale();
  switch (mode) {
    case CONFIRM_MODE_GOOD_EVALUATION:
      // The answer is recorded before the store page opens, so it does not depend on what the
      // player does there.
      StoreManager::actorInfo.rt = true;
      StoreManager::save();
      AnalyticsManager::log("rating");
      eng::Services::openStorePage(eng::Services::gameStoreId);
      break;
    case CONFIRM_MODE_GOTO_HALL:
      // restoreTimeScale may just have brought back a slowed scale such as 0.5; the way to the
      // hall always starts at normal speed.
      eng::Time::timeScale = 1;
      if (SceneManager::inst) SceneManager::inst->gotoHall();
      break;
    case CONFIRM_QUIT_GAME:
      // As in exitSystem, a pending save is written before the quit is requested.
      if (StoreManager::saveFlag) StoreManager::saveByRoot();
      eng::requestQuit();
      break;
    case CONFIRM_MODE_COST_DIAMOND: yesBuyDino(); break;
    default: break;  // questions without an action leave the game as it is
  }
}

void PopupManager::clickCancel() {
  closeConfirm();
  restoreTimeScale();
  // Time may stand still without a pause held here, and then restoreTimeScale changes nothing.
  // This line turns a scale of 0 into 1 and leaves a running one such as 0.5 alone, so game time
  // runs after every cancel.
  eng::Time::timeScale = eng::Time::timeScale > 0 ? eng::Time::timeScale : 1;
}

// --- other overlays ---------------------------------------------------------------------

void PopupManager::showSkillInfo(const std::string& msg) {
  // update() has no timer for this box or for the sale-item box; each stays up until its hide
  // method is called.
  skillInfo = msg;
  skillInfoShown = true;
  if (auto* l = skillLabel_.get()) l->text = msg;
  setVisible(skillBox_, true);
}
void PopupManager::hideSkillInfo() {
  skillInfoShown = false;
  setVisible(skillBox_, false);
}

void PopupManager::showSaleItemInfo(const std::string& icon, const std::string& name, const std::string& t) {
  saleIcon = icon;
  saleName = name;
  saleText = t;
  saleShown = true;
  if (auto* i = saleIconImg_.get()) i->sprite = icon;
  if (auto* l = saleName_.get()) l->text = name;
  if (auto* l = saleLabel_.get()) l->text = t;
  setVisible(saleBox_, true);
}
void PopupManager::hideSaleItemInfo() {
  saleShown = false;
  setVisible(saleBox_, false);
}

void PopupManager::showExit() {
  exitShown = true;
  setVisible(exitBox_, true);
}
void PopupManager::hideExit() {
  exitShown = false;
  setVisible(exitBox_, false);
}

void PopupManager::exitSystem() {
  // Every way out writes the profile first: a pending save is never lost.
  if (StoreManager::saveFlag) StoreManager::saveByRoot();
  eng::requestQuit();
}

void PopupManager::showRankUp(int mode) {
  static const char* kBadges[] = {"image/ui/badge_hero", "image/ui/badge_pet", "image/ui/badge_gun"};
  // The mode indexes kBadges, so values outside 0 to 2 are dropped before they can be shown or
  // left pending.
  if (mode < 0 || mode > 2) return;
  // Over an open panel the banner would hide its title and cells: it waits for the panels to close.
  if (pk::openPanels() > 0) {
    // There is a single waiting slot, so a later rank-up takes the place of one that has not been
    // shown yet.
    rankUpPending = mode;
    return;
  }
  // Clearing the pending mode is what stops update() from calling this again on every frame, which
  // would keep resetting rankUpStart and hold the banner up for good.
  rankUpPending = -1;
  rankUpMode = mode;
  rankUpStart = eng::Time::time;
  if (auto* i = rankUpImg_.get()) i->sprite = kBadges[mode];
  setVisible(rankUp_, true);
}

// --- flying rewards ---------------------------------------------------------------------

void PopupManager::addMoney(eng::Vec3 pos, int count, int mode, int addition, int offx) {
  for (GoldAdd& g : goldFlyList) {
    // In this pool enabled means free, so labels still in flight are passed over and the first
    // free one is used.
    if (!g.enabled) continue;
    showAddGold(g, pos, count, mode, addition, offx);
    break;
  }
  // This stays outside the loop so that the reward does not hinge on finding a free label.
  credit(count, mode, addition);
}

void PopupManager::credit(int count, int mode, int addition) {
  // Base amount and bonus are granted in one sum: a count of 100 with an addition of 20 grants
  // 120.
  StoreManager::grant(mode, count + addition);
}

void PopupManager::setLoseBlootEft(int id, int value, eng::Vec3 pos, bool isDeath) {
  // The death screen is the last word: no numbers over it.
  if (UIManager::inst && UIManager::inst->deadShown) return;
  for (auto& r : loseBloodEfts) {
    LoseBlood* lb = r.get();
    // An entry is idle when onShow is false. A reference whose object is gone is skipped as well.
    if (lb && !lb->onShow) {
      // The label of a reused entry catches up in update(), which syncs each number that is on
      // show.
      lb->setEft(id, value, pos, isDeath);
      return;
    }
  }
  // The pool grows by one entry only when no idle one was found, and stops at the limit.
  if (loseBloodEfts.size() >= loseBloodPoolSize) return;
  eng::Node* parent = canvas_.get() ? canvas_.get() : node();
  if (!parent) return;
  eng::Node* n = uib::rect(parent, "LoseBlood", {0, 0}, {260, 60});
  // The label sits on the same node as the LoseBlood component, because syncLoseBlood looks it up
  // there. Its size of 20 is only a start value that the first sync overwrites.
  uib::label(n, "", 20, eng::TextAnchor::MiddleCenter)->bold = true;
  auto* lb = n->addComponent<LoseBlood>();
  loseBloodEfts.push_back(lb);
  lb->setEft(id, value, pos, isDeath);
  // A new label is still empty, so it is synced at once and not left for the next update().
  syncLoseBlood(*lb);
}

void PopupManager::syncLoseBlood(LoseBlood& lb) {
  eng::Node* n = lb.node();
  if (!n) return;
  if (auto* l = n->getComponent<eng::Label>()) {
    l->text = lb.text;
    l->color = lb.color;
    // The floor of 8 applies before the scale: a size of 20 draws at 28, and a size of 5 is first
    // raised to 8 and draws at 11.2.
    l->fontSize = float(std::max(8, lb.fontSize)) * kNumberScale;
  }
  if (auto* r = n->getComponent<eng::RectTransform>()) placeOnScreen(*r, lb.screenPos);
}

void PopupManager::placeOnScreen(eng::RectTransform& r, eng::Vec2 px) {
  // Kept on screen and off the HUD like the names over NPCs; without a HUD, at the point.
  if (UIManager* ui = UIManager::inst) ui->placeWorldLabel(r, px);
  else r.setScreenPosition(px);
}

void PopupManager::showAddGold(GoldAdd& g, eng::Vec3 pos, int count, int mode, int addition, int offx) {
  static const char* kIcons[] = {"image/ui/icon_coin", "image/ui/icon_diamond", "image/ui/icon_energy",
                                 "image/ui/icon_potion"};
  g.rewardType = mode;
  g.gold = count;
  // Coins show their bonus apart: a count of 100 with an addition of 20 reads 100+20, and without
  // a bonus it reads +100.
  if (mode == 0)
    g.text = DEF::getGoldText(addition > 0 ? std::to_string(count) + "+" + std::to_string(addition) : "+" + std::to_string(count));
  else
    g.text = DEF::getGreenText("+" + std::to_string(count));
  // This takes the slot: addMoney now skips it, and update() begins to move it.
  g.enabled = false;
  // The offset still holds the climb of the slot's previous flight and has to go back to zero, or
  // the label would start too high.
  g.offset = {};
  g.startPos = pos;
  g.offxx = offx;
  g.startTime = eng::Time::time;
  if (auto* l = g.txtGold.get()) l->text = g.text;
  // The range check guards the index, because the mode can be a value without an icon.
  if (auto* i = g.icon.get()) i->sprite = (mode >= 0 && mode <= 3) ? kIcons[mode] : "";
  setVisible(g.widget, true);
  // Placing it now keeps the reused label from showing up where its last flight ended.
  placeGold(g);
}

void PopupManager::placeGold(GoldAdd& g) {
  auto* n = g.widget.get();
  if (!n) return;
  // The world point is projected afresh on each call, so a label keeps to its place in the scene
  // while the camera moves.
  eng::Vec2 p = screenOf(g.startPos + g.offset);
  // offxx is added to y after the projection, in pixels, so this lift is the same at any distance
  // from the camera.
  p.y += float(g.offxx);
  if (auto* r = n->getComponent<eng::RectTransform>()) placeOnScreen(*r, p);
}

// --- progress bar -------------------------------------------------------------------------

void PopupManager::showPrograss(PrograssItem* o, int sec) {
  prograssValue = 0;
  prograssStartTime = eng::Time::time;
  prograssSec = float(sec);
  // One bar serves one owner at a time, and a new owner replaces the former without telling it.
  // The pointer is not owned here: an owner that goes away while its bar runs must call
  // cancelPrograss first, or updatePrograss would call into a dead object.
  pitem = o;
  if (UIManager::inst) UIManager::inst->gotoStoryMode();
  if (auto* b = prograssBar_.get()) b->fillAmount = 0;
  setVisible(prograssPanel_, true);
}

void PopupManager::cancelPrograss(PrograssItem* o) {
  // Only the current owner can stop the bar, so a late cancel from a former owner leaves the new
  // one's bar running.
  if (pitem != o) return;
  pitem = nullptr;
  setVisible(prograssPanel_, false);
}

void PopupManager::updatePrograss() {
  if (!pitem) return;
  const double elapsed = eng::Time::time - prograssStartTime;
  // One second into a bar of 4 s gives 0.25. With a length of 0 the test fails at once, so the bar
  // completes on its first update and the division is never reached.
  if (elapsed < prograssSec) {
    prograssValue = float(elapsed / prograssSec);
    if (auto* b = prograssBar_.get()) b->fillAmount = prograssValue;
    return;
  }
  setVisible(prograssPanel_, false);
  if (UIManager::inst) UIManager::inst->gotoFightMode();
  // The owner is released before it is told, and the fight mode is set before that. OnGrassOver
  // can therefore start another bar, whose pitem and story mode then stand, or cancel itself
  // without effect.
  PrograssItem* owner = pitem;
  pitem = nullptr;
  owner->OnGrassOver();
}

// --- slide-in queue -----------------------------------------------------------------------

void PopupManager::addPopitem(const std::vector<Item>& l) {
  for (const Item& i : l) addPopitem(i);
}
void PopupManager::addPopitem(const Item& i) { popItemList.push_back({PopItem::MODE_ITEM, i.id, i.num}); }
void PopupManager::addPopBullet(int id, int num) {
  // Bullet kinds 1 to 3 travel as items 101 to 103, so kind 2 is queued as 102; other ids are
  // dropped.
  if (id < 1 || id > 3) return;
  popItemList.push_back({PopItem::MODE_ITEM, 100 + id, num});
}
void PopupManager::addPopPet(int id) { popItemList.push_back({PopItem::MODE_PET, id, 0}); }
void PopupManager::addPopDiamond(int num) { popItemList.push_back({PopItem::MODE_DIAMOND, 0, num}); }
void PopupManager::addPopCoin(int num) { popItemList.push_back({PopItem::MODE_COIN, 0, num}); }

// Advances the slide-in by one step per call, so its pace is counted in frames and not in seconds.
// One call takes an item from the queue, the next fills the panel in state 0, state 1 glides it to
// the middle and holds it, and state 2 takes it out to the left.
void PopupManager::showPopItem() {
  if (!hasCurPopItem) {
    if (popItemList.empty()) return;
    curPopItem = popItemList.front();
    popItemList.pop_front();
    hasCurPopItem = true;
    popState = 0;
    return;
  }
  auto* panel = popPanel_.get();
  auto* rt = panel ? panel->getComponent<eng::RectTransform>() : nullptr;
  const float w = float(eng::Screen::width);
  switch (popState) {
    case 0: {
      // The start lies 100 pixels beyond the right edge, so the panel enters from off screen.
      popX = w + 100;
      std::string icon, count, name, frame = "image/icon/q0";
      switch (curPopItem.mode) {
        case PopItem::MODE_DIAMOND:
          icon = "image/icon/rewardIcon/diamond", count = std::to_string(curPopItem.num), name = DEF::getLLStr(5001);
          frame = "image/icon/q3";
          break;
        case PopItem::MODE_COIN:
          icon = "image/icon/rewardIcon/coin", count = std::to_string(curPopItem.num), name = DEF::getLLStr(1086);
          break;
        case PopItem::MODE_PET:
          // An id without a table row still slides in, with its name left empty.
          if (auto* row = DataTableManager::petTable.find(curPopItem.id)) {
            icon = "image/icon/rewardIcon/p" + std::to_string(row->modelID);
            name = row->name;
          }
          frame = "image/icon/q4";
          break;
        case PopItem::MODE_GUN:
          if (auto* row = DataTableManager::gunTable.find(curPopItem.id)) {
            icon = "image/icon/rewardIcon/g" + std::to_string(row->type);
            name = row->name;
          }
          // For a gun num is no count: it picks the frame, so 3 gives image/icon/q3.
          frame = "image/icon/q" + std::to_string(curPopItem.num);
          break;
        default:
          // Items have no table to name them: shown with their count only.
          count = "x" + std::to_string(curPopItem.num);
          break;
      }
      // All four widgets are written even when a value is empty, so nothing of the previous item
      // stays on the panel.
      if (auto* i = popIcon_.get()) i->sprite = icon;
      if (auto* i = popFrame_.get()) i->sprite = frame;
      if (auto* l = popCount_.get()) l->text = count;
      if (auto* l = popName_.get()) l->text = name;
      if (panel) panel->setActive(true);
      SoundManager::playSuccess();
      popState = 1;
      popDelay = 0;
      break;
    }
    case 1:
      ++popDelay;
      // Each frame covers 15 percent of the distance left, so the panel slows as it nears the
      // middle. On a screen 1000 pixels wide it goes from 1100 to 1010 and then to 933.5.
      popX += (w * 0.5f - popX) * kPopLerp;
      // The count starts with the glide, so the hold includes the arrival; the panel turns to
      // leave on the 91st frame of this state.
      if (popDelay > kPopHoldFrames) popState = 2;
      break;
    default:
      // The approach only nears its target and never quite gets there, so it aims at -200 while
      // the exit test sits at -100. From 500 that takes about 12 frames.
      popX += (-200 - popX) * kPopLerp;
      if (popX < -100) {
        if (panel) panel->setActive(false);
        // With the flag down, the next call takes the next item from the queue.
        hasCurPopItem = false;
      }
      break;
  }
  // Only x is written and the height is read back from the widget. popX advances above even
  // without a panel, so the queue drains all the same.
  if (rt) {
    eng::Vec2 p = rt->screenPosition();
    rt->setScreenPosition({popX, p.y});
  }
}

// --- frame ------------------------------------------------------------------------------------

void PopupManager::update() {
  const float dt = eng::Time::deltaTime;
  tips.tick(dt);
  tipsTop.tick(dt);
  // A waiting rank-up gets its start time only now, so it is shown for its full three seconds
  // after the panels have closed.
  if (rankUpPending >= 0 && pk::openPanels() == 0) showRankUp(rankUpPending);
  if (rankUpMode >= 0 && eng::Time::time - rankUpStart > kRankUpSeconds) {
    rankUpMode = -1;
    setVisible(rankUp_, false);
  }
  for (GoldAdd& g : goldFlyList) {
    if (g.enabled) continue;
    // The rise is a fixed step per frame: at 60 frames a second, two seconds of 0.05 add up to 6
    // world units.
    g.offset.y += kGoldRise;
    placeGold(g);
    if (eng::Time::time - g.startTime < kGoldFlySeconds) continue;
    // Marks the slot free again for addMoney.
    g.enabled = true;
    setVisible(g.widget, false);
  }
  showPopItem();
  updatePrograss();
  const bool dead = UIManager::inst && UIManager::inst->deadShown;
  for (auto& r : loseBloodEfts)
    if (LoseBlood* lb = r.get(); lb && lb->onShow) {
      if (dead) {
        lb->hide();  // numbers still rising when the hero fell go at once
        continue;
      }
      // The number moves first and its label is synced afterwards, so the label shows this frame's
      // state and not the last one's.
      lb->update();
      syncLoseBlood(*lb);
    }
}
