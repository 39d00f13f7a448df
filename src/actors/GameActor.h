#pragma once
// The hero. Root drives its frame update; the 0.1 s routine runs its lock
// pass and regeneration.
#include "platform/Node.h"

class GameActor : public eng::Component {
 public:
  void initGun() {}
  void updateHp() {}
  void updatePetHp() {}
  void shotBtnUp() {}
  /// Frame update (called by Root).
  void update() {}
  void testTarget() {}
  void recHp() {}
};
