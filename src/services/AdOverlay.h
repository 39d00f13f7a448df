#pragma once
// The house advert on screen: while the advert service shows a video, a
// full-screen picture with a countdown and a close button covers the game.
// Closing before the countdown ends is a skip. The same widgets exist headless,
// so tests (and the autoplay) close adverts through the button like a player.
#include "platform/Node.h"

namespace eng {
class Label;
class Button;
}  // namespace eng

class AdOverlay : public eng::Behaviour {
 public:
  static constexpr int kSortOrder = 1000;  ///< above every game canvas
  void update() override;
  /// The overlay's root while shown (null otherwise).
  eng::Node* overlay() const { return root_.get(); }
  /// Presses the close button (as a tap on it would).
  void clickClose();

 private:
  void build();
  eng::Ref<eng::Node> root_;
  eng::Ref<eng::Label> countdown_;
  eng::Ref<eng::Button> close_;
  int picture_ = 0;
};
