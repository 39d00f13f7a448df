#include "ui/PopupManager.h"

#include "core/DEF.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"

namespace {
void errorSound() { SoundManager::playError(); }
}  // namespace

void PopupManager::showTips(const std::string& msg) { tips.setTips(msg); }
void PopupManager::showRedTips(const std::string& msg) {
  errorSound();
  tips.setTips(DEF::getRedText(msg));
}
void PopupManager::showRedTipsNoError(const std::string& msg) { tips.setTips(DEF::getRedText(msg)); }
void PopupManager::showTipsTop(const std::string& msg) { tipsTop.setTips(msg); }
void PopupManager::showRedTipsTop(const std::string& msg) {
  errorSound();
  tipsTop.setTips(DEF::getRedText(msg));
}
void PopupManager::showMsg(const std::string& msg) {
  msgText = msg;
  msgShown = true;
}

void PopupManager::addMoney(eng::Vec3 pos, int count, int mode, int addition, int offx) {
  (void)pos;
  (void)offx;
  const int total = count + addition;
  switch (mode) {
    case 0: StoreManager::addCoin(total); break;
    case 1: StoreManager::addDiamond(total); break;
    case 2: StoreManager::addEngry(float(total)); break;
    case 3: StoreManager::addStn(total); break;
    default: break;
  }
}

void PopupManager::update() {
  for (Tips* t : {&tips, &tipsTop}) {
    if (!t->shown) continue;
    t->startTime += eng::Time::deltaTime;
    if (t->startTime > kTipSeconds) t->shown = false;
  }
}
