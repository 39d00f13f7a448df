/*
 * Steps a loading panel through asking the advert service, waiting for it and waiting for a video,
 * then plays the video and pays the reward. show() restarts the cycle, fixedUpdate() advances it
 * and the advert's result callback ends it. The advert flags are static and outlive a panel, while
 * the bar, the dots and the timers belong to the instance.
 */
#include "services/RewardVedio.h"

#include <algorithm>

#include "combat/GameSession.h"
#include "core/DEF.h"
#include "core/TextIds.h"
#include "actors/GameActor.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "ui/PopupManager.h"

FC_COMPONENT(RewardVedio, [](RewardVedio& c, const eng::Fields& f) {
  f.ref("panel", c.panel);
  f.ref("degree", c.degree);
  f.ref("txtLoading", c.txtLoading);
});

void RewardVedio::initAdService() {
  if (adServiceInited) return;
  try {
    if (!eng::Adverts::isSupported()) return;
    const auto& s = eng::Adverts::settings();
    eng::Adverts::initialise(s.gameId, s.testMode);
    // Set only once initialise() has returned, so an unsupported platform or an exception leaves
    // it false and a later step asks again.
    adServiceInited = true;
  } catch (const std::exception& e) {
    eng::logWarn("ADS", "initialise failed: ", e.what());
  }
}

// The call that first finds the video ready still returns false, so step() reads rewardLoaded
// afterwards instead of the result.
bool RewardVedio::loadRewardAd() {
  if (rewardLoaded) return true;
  if (!adServiceInited) return false;
  if (eng::Adverts::isInitialised()) rewardLoaded = eng::Adverts::isReady("rewardedVideo");
  return false;
}

bool RewardVedio::loadShortAd() {
  if (shortRewardLoaded) return true;
  if (!adServiceInited) return false;
  if (eng::Adverts::isInitialised()) shortRewardLoaded = eng::Adverts::isReady("video");
  return false;
}

void RewardVedio::resetStatics() {
  rewardLoaded = shortRewardLoaded = adServiceInited = false;
  inst = nullptr;
}

void RewardVedio::grantReward(eng::Vec3 at) {
  auto& a = StoreManager::actorInfo;
  const int n = a.adtime;
  a.adtime = n + 1;
  // Uses the new count: the third video (n = 2, adtime = 3) sets 180 seconds, and the fourth sets
  // 0 again.
  a.addelay = (a.adtime >= 2 && a.adtime % kCooldownEvery == 0) ? kCooldownSeconds : 0;
  const auto& s = eng::Adverts::settings();
  // Each earlier video adds one coin: with a base of 50 the first pays 50 and the eighth 57, up to
  // the cap of 300.
  const int coins = std::min(kMaxRewardCoin, s.rewardCoin + n);
  if (PopupManager::inst) {
    PopupManager::inst->addMoney(at, coins, 0, 0, 30);
    PopupManager::inst->addMoney(at, s.rewardPotion, 3, 0, -50);
  } else {
    StoreManager::addCoin(coins);
    StoreManager::addStn(s.rewardPotion);
  }
  StoreManager::save();
  SoundManager::playSuccess();
}

void RewardVedio::show() {
  // Makes step() ask the service again; rewardLoaded is left alone, so a video that is already
  // loaded is still used.
  adServiceInited = false;
  act = true;
  visible = true;
  baseV = 0.15f;
  tc = okTime = shownAt = eng::Time::time;
  delayTIme = 0;
  ct = 0;
  refreshWidgets();
}

void RewardVedio::hide() {
  act = false;
  visible = false;
  refreshWidgets();
}

void RewardVedio::refreshWidgets() {
  if (eng::Node* p = panel.get()) p->setActive(visible);
  if (eng::Image* bar = degree.get()) bar->fillAmount = baseV;
  if (eng::Label* l = txtLoading.get()) l->text = loadingText();
}

std::string RewardVedio::loadingText() const {
  return DEF::getLLStr(TextIds::LABEL_LOADING) + std::string(size_t(std::clamp(ct, 0, 3)), '.');
}

void RewardVedio::progressStep(float v, double now) {
  baseV = v;
  okTime = now;
  delayTIme = now + kStepDelay;
}

void RewardVedio::fixedUpdate() {
  if (!visible || !act) return;
  step();
  refreshWidgets();
}

void RewardVedio::step() {
  const double now = eng::Time::time;
  if (now - tc >= kDotsPeriod) {
    ct = ct >= 3 ? 0 : ct + 1;
    tc = now;
  }
  // Tested before the offline and delay branches, because their early returns would otherwise keep
  // the panel from timing out.
  if (now - shownAt > kLoadingTimeout && !rewardLoaded) {
    if (PopupManager::inst) PopupManager::inst->showRedTipsNoError(DEF::getLLStr(kTimeoutText));
    hide();
    return;
  }
  // A loaded video goes on without a connection; otherwise delayTIme limits the tip to about one a
  // second.
  if (!rewardLoaded && !eng::Services::internetReachable()) {
    if (now <= delayTIme) return;
    if (PopupManager::inst) PopupManager::inst->showRedTipsNoError(DEF::getLLStr(kNoConnectionText));
    delayTIme = now + kNoNetTipPeriod;
    return;
  }
  if (now <= delayTIme) return;
  if (!adServiceInited) {
    initAdService();
    progressStep(0.25f, now);
    return;
  }
  if (!eng::Adverts::isInitialised()) {
    progressStep(0.45f, now);
    return;
  }
  loadRewardAd();
  if (!rewardLoaded) {
    progressStep(0.65f, now);
    return;
  }
  baseV = 1;
  // The half second counts from the last progressStep(), whose own 0.3 second delay has already
  // passed, so the full bar is visible for roughly 0.2 seconds.
  if (now - okTime <= kShowAfterFull) return;
  // Hiding first clears act, so the next fixed step cannot request the same advert a second time.
  hide();
  clickRequstReward();
}

void RewardVedio::clickRequstReward() {
  if (!rewardLoaded) return;
  // The panel may be destroyed while the advert plays, so the callback goes through a Ref instead
  // of a raw this.
  eng::Ref<RewardVedio> self(this);
  eng::Adverts::show("rewardedVideo", [self](eng::AdResult r) {
    if (auto* me = self.get()) me->HandleShowResult(r);
    else {
      // The panel went with its scene; the cycle still ends and nothing is paid.
      rewardLoaded = false;
      adServiceInited = false;
    }
  });
}

void RewardVedio::HandleShowResult(eng::AdResult result) {
  rewardLoaded = false;
  adServiceInited = false;
  if (result == eng::AdResult::Failed) {
    if (PopupManager::inst) PopupManager::inst->showMsg(DEF::getLLStr(TextIds::NOTICE_VIDEO_FAILED));
    return;
  }
  // A skipped video is rewarded like a finished one (a design rule of the game).
  eng::Vec3 at{};
  // Without a hero the reward is still paid, at the default position.
  if (auto* hero = GameSession::actor.get()) at = hero->node()->position();
  grantReward(at);
}
