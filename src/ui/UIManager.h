#pragma once
// The fight HUD. Root drives its 0.3 s and 0.1 s updates.
#include "platform/Node.h"

class UIManager : public eng::Component {
 public:
  static inline UIManager* inst = nullptr;
  bool petDead = false;
  void awake() override { inst = this; }
  void onDestroy() override {
    if (inst == this) inst = nullptr;
  }
  void minorUpdate() {}
  void gotoStoryMode() {}
  void gotoFightMode() {}
  /// The HUD's 0.1 s update (mini map), called by Root.
  void fixedUpdate() {}
  void updateGunEngry() {}
  void checkTempBtn(bool) {}
  void chckCureBtn(bool) {}
  void resetMaxPetHp() {}
  void petAlive() {}
  void chckCurePetBtn(bool) {}
  /// Turns the mini map to the born point's heading [deg].
  void resetMap(float) {}
};
