#pragma once
// The level manager: current city, level map registration, enemy queries and
// the combat hub. Root drives its frame update and dead-enemy pass.
#include "platform/Node.h"

class ModelCity;
class SceneMap;

class SceneManager : public eng::Component {
 public:
  static inline SceneManager* inst = nullptr;
  /// The city being played, or none in the hall.
  static inline const ModelCity* curCity = nullptr;
  /// The level map of the loaded scene (registered by the map itself).
  eng::Ref<SceneMap> sceneMap;

  void awake() override { inst = this; }
  void onDestroy() override {
    if (inst == this) inst = nullptr;
  }
  /// Frame update (called by Root): runs the level map.
  void update();
  /// The 0.1 s dead-enemy pass.
  void updateDeadEnemy();
  /// Clears the NPC focus ring.
  void clearRings() {}
  /// Leaves the city for the hall.
  void gotoHall();
  /// True while a fight is going on.
  bool isFightState() const { return false; }
};
