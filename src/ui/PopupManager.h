#pragma once
// Tips, boxes, flying rewards and damage numbers. Root drives its frame update.
// This holds the rules every caller relies on (tip texts and their four
// seconds, crediting of rewards); the widgets that show them bind to it.
#include <string>

#include "platform/Math.h"
#include "platform/Node.h"

class PopupManager : public eng::Component {
 public:
  static inline PopupManager* inst = nullptr;

  static constexpr double kTipSeconds = 4;  ///< a tip hides after this [s of game time]

  /// One tip line (`tips` lower, `tipsTop` upper).
  struct Tips {
    std::string msgTxt;
    double startTime = 0;  ///< seconds shown so far
    bool shown = false;
    void setTips(const std::string& str) {
      msgTxt = str;
      startTime = 0;
      shown = true;
    }
  };
  Tips tips, tipsTop;
  std::string msgText;  ///< text of the message box
  bool msgShown = false;

  void awake() override { inst = this; }
  void onDestroy() override {
    if (inst == this) inst = nullptr;
  }

  void showTips(const std::string& msg);
  void showRedTips(const std::string& msg);  ///< with the error sound
  void showRedTipsNoError(const std::string& msg);
  void showTipsTop(const std::string& msg);
  void showRedTipsTop(const std::string& msg);  ///< with the error sound
  void showMsg(const std::string& msg);

  /// Credits count + addition by mode (0 coins, 1 diamonds, 2 gun energy,
  /// 3 stamina potions; other modes credit nothing) and flies a label from the
  /// world position `pos`, raised by `offx` pixels. A full label pool drops only
  /// the animation, never the credit.
  void addMoney(eng::Vec3 pos, int count, int mode, int addition, int offx = 0);

  /// Frame update (called by Root).
  void update();
};
