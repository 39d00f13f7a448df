#pragma once
// The pet companion. Root drives its frame update.
#include "platform/Node.h"

class GamePet : public eng::Component {
 public:
  /// The pet's icon on the mini map, if any.
  eng::Ref<eng::Node> minimapIcon;
  void init() {}
  void loadProperty() {}
  /// Frame update (called by Root).
  void update() {}
};
