#pragma once
// Tips, boxes, flying rewards and damage numbers. Root drives its frame update.
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

class LoseBlood;

class PopupManager : public eng::Component {
 public:
  static inline PopupManager* inst = nullptr;
  /// Reward modes of addMoney.
  static constexpr int MONEY_COIN = 0, MONEY_DIAMOND = 1, MONEY_ENERGY = 2, MONEY_POTION = 3;
  /// Pool of floating damage numbers (filled on demand; kept for the run).
  std::vector<eng::Ref<LoseBlood>> loseBloodEfts;
  /// Most numbers on screen at once; further requests show nothing.
  size_t loseBloodPoolSize = 24;

  void awake() override { inst = this; }
  void onDestroy() override {
    if (inst == this) inst = nullptr;
  }
  /// Frame update (called by Root): animates the damage numbers.
  void update();
  /// Credits count + addition by mode (0 coins, 1 diamonds, 2 gun energy,
  /// 3 stamina potions; others nothing) with a flying label.
  void addMoney(eng::Vec3 pos, int count, int mode, int addition, int offx = 0);
  /// The credit part of addMoney, also used when no popup manager exists.
  static void credit(int count, int mode, int addition);
  /// A damage number of kind `id` at world point `pos` on the first idle
  /// pooled number; nothing when all are showing.
  void setLoseBlootEft(int id, int value, eng::Vec3 pos, bool isDeath = false);
};
