#pragma once
// The dialog player: dialog lines one at a time in a talk frame with the
// speaker's head, story events recorded in the profile, and the return to
// fight mode at the end. `talkMode` (a dialog is up) pauses the fight rules
// the combat code checks; `storyMode` marks the hall cutscene.
#include <functional>
#include <string>
#include <vector>

#include "platform/Node.h"
#include "story/Talk.h"

namespace eng {
class Label;
class Image;
}  // namespace eng

class StoryUIManager : public eng::Behaviour {
 public:
  static inline StoryUIManager* inst = nullptr;
  static inline bool talkMode = false;
  static inline bool storyMode = false;
  static void resetStatics() {
    inst = nullptr;
    talkMode = storyMode = false;
  }

  /// Told when a dialog closes (the hall refreshes its NPCs).
  static inline std::function<void()> closedHook;

  std::vector<Talk> t;
  int idx = -1;
  bool talkShown = false;  ///< the talk frame is on screen
  std::string shownText;   ///< text of the line on screen
  std::string shownHead;   ///< head sprite of the line on screen

  void awake() override;
  void onDestroy() override;

  /// Plays a dialog. An empty list is ignored.
  void setStoryList(const std::vector<Talk>& l);
  /// Advances one line.
  void showNext();
  /// A tap on the talk frame; ignored once the dialog has closed.
  void clickDialog();
  void closeTalk();
  /// Root of the talk frame (tests look inside).
  eng::Node* talkFrame() const { return talkFrame_.get(); }

 private:
  void build();
  void showFrame(bool on);
  eng::Ref<eng::Node> talkFrame_;
  eng::Ref<eng::Image> head_;
  eng::Ref<eng::Label> dialog_;
};
