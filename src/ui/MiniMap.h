#pragma once
// The HUD's mini map: the hero at the centre, the pet and the enemies within
// WATCH_RADIO placed by their ground offset from the hero, the whole map
// turned to the level's fixed camera heading. The HUD refreshes it every
// 0.1 s and resets it when a level is entered. Also the two small health bars
// that float over world objects.
#include "platform/Math.h"
#include "platform/Node.h"

namespace eng {
class Image;
class Label;
}  // namespace eng

class MiniMap : public eng::Component {
 public:
  static constexpr float WATCH_RADIO = 25;  ///< display radius [wu]
  static constexpr float M_TO_PIX = 2.5f;   ///< UI units per world unit
  static constexpr float kFloorGap = 7;     ///< higher or lower than this: another floor [wu]
  static constexpr float kIconSize = 14;    ///< icon size when a sprite has no native size [UI units]

  eng::Ref<eng::Node> mapRoot;
  eng::Ref<eng::Node> actorIcon;
  float dx = 0, dy = 0;

  /// Empties the map, puts the hero's icon at the centre and turns it to `r` degrees.
  void reset(float r);
  void updateMap();

 private:
  eng::Node* makeIcon(const char* sprite);
  void place(eng::Node* icon, eng::Vec3 at, eng::Vec3 hero);
};

/// The bar over an enemy: always turned to face the camera.
class BossBloodView : public eng::Component {
 public:
  eng::Ref<eng::Label> name;
  eng::Ref<eng::Image> bloodSlider;
  void update();
};

/// A screen-space bar that follows a world object.
class BloodBarView : public eng::Component {
 public:
  eng::Ref<eng::Image> heart;
  eng::Ref<eng::Label> num;
  eng::Ref<eng::Node> bind;
  eng::Vec3 off;
  bool hide = false;
  float curent = 0, max = 0;
  void bindGameObj(eng::Node* g, float o, bool h);
  void updateValue(float c, float m);
  void update();
};
