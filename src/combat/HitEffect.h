#pragma once
// A pooled particle object shown at an impact point for a fixed time. The
// level manager owns the pool and reuses an idle effect of the same index.
#include "platform/Math.h"
#include "platform/Node.h"

class HitEffect : public eng::Behaviour {
 public:
  int id = 0;            ///< hit-effect index (bullet id - 1)
  float delay = 0;       ///< display time [s]
  float startTime = 0;   ///< [s of game time]
  bool alive = false;

  /// Shows the effect at `pos` for `d` seconds.
  void start(eng::Vec3 pos, float d);
  void fixedUpdate() override;
};
