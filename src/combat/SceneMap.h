#pragma once
// The level map of a playable scene (the hall or a city). It registers with
// the level manager and, once set up, hands the hero's born point to Root.
#include <vector>

#include "platform/Node.h"

class SceneMap : public eng::Behaviour {
 public:
  static inline SceneMap* inst = nullptr;
  /// Where the hero may appear; one is drawn at random.
  std::vector<eng::Ref<eng::Node>> bornPoint;
  /// Facing of the hero at spawn (optional).
  eng::Ref<eng::Node> startArraw;

  void awake() override;
  void start() override;
  void onDestroy() override;
  /// Frame update of the map (called through the level manager).
  void tick() {}
  void updateDeadEnemy() {}
  /// Relocalizes the NPC name labels after a language change.
  void resetNpcName() {}
};
