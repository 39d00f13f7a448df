#pragma once
// Touch-drag handler of the level (taps on characters, drags).
#include "platform/Node.h"

class MouseControl : public eng::Behaviour {
 public:
  static inline MouseControl* inst = nullptr;
  void awake() override { inst = this; }
  void onDestroy() override {
    if (inst == this) inst = nullptr;
  }
  void Reset() {}
};
