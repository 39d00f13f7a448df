#pragma once
// Sound effects and music. (The full manager grows from here; Root drives its
// 0.1 s step.)
#include "platform/Node.h"

class SoundManager : public eng::Component {
 public:
  static inline SoundManager* inst = nullptr;
  void awake() override { inst = this; }
  void onDestroy() override {
    if (inst == this) inst = nullptr;
  }
  /// The 0.1 s music step (called by Root).
  void update() {}
  static void playButton() {}
  static void playSuccess() {}
  static void playError() {}
  static void playTongGuan() {}
};
