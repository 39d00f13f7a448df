#pragma once
// The guided tour's spotlight: dark panels around one UI element at a time,
// a frame over it and a hand pointing at it from the side of the screen
// centre. `guide0` lists the elements in order; nextGuide() moves on.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

class MaskManager : public eng::Behaviour {
 public:
  static inline MaskManager* inst = nullptr;
  static inline int gid = 0;
  static inline bool onHint = false;
  static void resetStatics() {
    inst = nullptr;
    gid = 0;
    onHint = false;
  }

  std::vector<eng::Ref<eng::Node>> guide0;
  /// The tour's steps as node paths from the world's roots (scene field "guide0"):
  /// the widgets are built in code, so startGuide() finds them when the tour starts
  /// and fills guide0 from them. Empty: guide0 is used as set.
  std::vector<std::string> guidePaths;
  eng::Ref<eng::Node> mask, top, bot, left, right, imgFrame, handLT, handRT, handLB, handRB, desc, npcImage,
      uiItemRoot, popItemRoot;
  float handsW = 45, handsH = 45;
  eng::Ref<eng::Node> item;

  void awake() override;
  void onDestroy() override;
  void fixedUpdate() override;
  /// Lays the spotlight out again at once when the screen changes size (a resize, F11).
  void lateUpdate() override;

  void startGuide();
  void nextGuide();
  void maskItem(eng::Node* element);
  void maskNPC(const std::string& text);
  void clear();
  void hidePanels();
  /// The hand shown now (null when none).
  eng::Node* shownHand() const;

 private:
  void build();
  void layout();
  void resolveGuide();
  int laidW_ = 0, laidH_ = 0;  ///< screen size of the last layout [px]
};
