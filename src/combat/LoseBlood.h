#pragma once
// A floating damage number: pops up over a world point, grows, shrinks,
// rises and vanishes. The popup manager keeps a pool of them and hands each
// request to the first idle one. Its label state (text, colour, font size,
// screen position) is kept here; the HUD label node is this component's node
// and is shown exactly while the number is on screen.
#include <string>

#include "platform/Math.h"
#include "platform/Node.h"

class LoseBlood : public eng::Component {
 public:
  static constexpr int STATE_GROW = 0, STATE_SHRINK = 1, STATE_HOLD = 2;
  static constexpr int kGrowFrames = 13;    ///< frames of growing
  static constexpr int kShrinkFrames = 10;  ///< frames of shrinking
  static constexpr float kStartDy = 30;     ///< first upward offset [px]
  static constexpr float kMinDepth = 0.1f;  ///< at or behind the camera below this [wu]

  bool onShow = false;
  eng::Vec3 opos;     ///< world point the number belongs to
  float dy = 0;       ///< upward screen offset [px]
  float upSpd = 1.2f; ///< rise per frame [px]
  int sizeSpd = 1;    ///< font-size step per frame
  int eft = 0;        ///< number kind
  int state = STATE_GROW;
  int lop = 0;        ///< frames in the current state
  int ll = 10;        ///< frames to hold

  // Label state.
  std::string text;
  eng::Color color = eng::Color::white();
  int fontSize = 20;
  eng::Vec2 screenPos;

  /// Starts a number of kind `id` showing `value` at world point `pos`;
  /// `isDeath` draws it in gray.
  void setEft(int id, int value, eng::Vec3 pos, bool isDeath = false);
  /// One animation step (called every frame by the popup manager while showing).
  void update();
  void hide();
};
