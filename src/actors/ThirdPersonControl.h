#pragma once
// Movement and camera of the hero.
#include "platform/Node.h"

class ThirdPersonControl : public eng::Behaviour {
 public:
  /// Re-anchors the camera on `bp` (at once or easing).
  void resetCamera(eng::Node* /*bp*/, bool /*atonce*/) {}
};
