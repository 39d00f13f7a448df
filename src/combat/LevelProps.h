#pragma once
// Small scene markers and props of a level: enemy birth points, trigger
// points, floor markers, the rising iron door, turning props and pure scene
// data holders.
#include "platform/Node.h"

/// An enemy birth point: its position, local scale x/z (full width and depth of
/// the spawn rectangle) and yaw are used; the other fields are scene data.
class BornPoint : public eng::Component {
 public:
  int id = 0;
  float dentist = 1;
  int bigBoss = 0, smallBoss = 0, fly = 0;
  float high = 0;
};

/// A trigger point: mode 1 consumes itself, mode 3 returns to the hall.
class SceneEntry : public eng::Behaviour {
 public:
  static constexpr int MODE_ONE_SHOT = 1, MODE_TO_HALL = 3;
  static constexpr float kHeightTolerance = 0.5f;  ///< [wu]
  int mode = 0;
  eng::Ref<eng::Node> trigerPoint;
  int range = 4;  ///< [wu]
  bool close = false;
  // Scene data without effect.
  eng::Ref<eng::Node> bornPoint, door;
  bool isDeathCave = false;
  int level = 0, DCBossMin = 0, DCBossMax = 0;

  void fixedUpdate() override;
};

/// A floor marker (isDrag set): when the hero reaches its floor, enemies of
/// other floors go home and the pet is brought along; it acts once.
class DropedItem : public eng::Behaviour {
 public:
  static constexpr float kFloorHeight = 1.3f;  ///< hero within this height [wu]
  static constexpr int kOtherFloor = 5;        ///< enemies farther in height go home [wu]
  bool isDrag = false;
  void fixedUpdate() override;
};

/// A door that rises faster and faster once open, then goes.
class IronDoor : public eng::Behaviour {
 public:
  static constexpr float kLift = 0.008f;  ///< lift growth per tick [wu]
  static constexpr float kGone = 8;       ///< accumulated lift at which it is removed
  bool open = false;
  float offy = 0;
  void fixedUpdate() override;
};

/// A prop turning every frame about the vertical axis (or its x axis when mode != 0).
class RotItem : public eng::Behaviour {
 public:
  float turnspeed = 2.5f;  ///< [deg per frame]
  int mode = 0;
  void update() override;
};

class RoomItem : public eng::Component {
 public:
  float hp = 0;
  eng::Ref<eng::Node> destroyItem;
};

class FlagItem : public eng::Component {
 public:
  int flag = 0;
};

/// The muzzle marker of a gun model (read by the hero).
class ShotPoint : public eng::Component {
 public:
  eng::Ref<eng::Node> shotPos;
};
