#pragma once
// Tips, boxes, flying rewards and damage numbers. Root drives its frame update.
#include "platform/Node.h"

class PopupManager : public eng::Component {
 public:
  static inline PopupManager* inst = nullptr;
  void awake() override { inst = this; }
  void onDestroy() override {
    if (inst == this) inst = nullptr;
  }
  /// Frame update (called by Root).
  void update() {}
};
