#include "ui/PopupManager.h"

#include "combat/LoseBlood.h"
#include "profile/StoreManager.h"

void PopupManager::update() {
  for (auto& r : loseBloodEfts)
    if (LoseBlood* lb = r.get(); lb && lb->onShow) lb->update();
}

void PopupManager::credit(int count, int mode, int addition) {
  int total = count + addition;
  switch (mode) {
    case MONEY_COIN: StoreManager::addCoin(total); break;
    case MONEY_DIAMOND: StoreManager::addDiamond(total); break;
    case MONEY_ENERGY: StoreManager::addEngry(float(total)); break;
    case MONEY_POTION: StoreManager::addStn(total); break;
    default: break;
  }
}

void PopupManager::addMoney(eng::Vec3 /*pos*/, int count, int mode, int addition, int /*offx*/) {
  credit(count, mode, addition);
}

void PopupManager::setLoseBlootEft(int id, int value, eng::Vec3 pos, bool isDeath) {
  for (auto& r : loseBloodEfts) {
    LoseBlood* lb = r.get();
    if (lb && !lb->onShow) {
      lb->setEft(id, value, pos, isDeath);
      return;
    }
  }
  if (loseBloodEfts.size() >= loseBloodPoolSize || !node()) return;
  eng::Node* n = node()->createChild("LoseBlood");
  auto* lb = n->addComponent<LoseBlood>();
  loseBloodEfts.push_back(lb);
  lb->setEft(id, value, pos, isDeath);
}
