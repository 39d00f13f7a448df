#pragma once
// The dialog player: dialog lines one at a time in a talk frame with the
// speaker's head, story events recorded in the profile, and the return to
// fight mode at the end. `talkMode` (a dialog is up) pauses the fight rules
// the combat code checks; `storyMode` marks the hall cutscene.
#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"
#include "story/Talk.h"

namespace eng {
class Label;
class Image;
class NavAgent;
}  // namespace eng

class StoryUIManager : public eng::Behaviour {
 public:
  // --- hall cutscene tunables (positions are those of the hall scene) ------------
  static constexpr float kNearPath = 3;        ///< step 0 ends below this path left [wu]
  static constexpr float kArrivedPath = 0.5f;  ///< step 1 ends below this path left [wu]
  /// The walk to the meeting point gives up after this long and places the hero
  /// there, so a blocked path never leaves the cutscene waiting [s].
  static constexpr double kWalkTimeout = 15;
  static constexpr float kHeldMove = 1e6f;     ///< controller moves below this are skipped [wu]
  static constexpr float kCamBlend = 0.03f;    ///< camera turn per frame, step 1
  static constexpr float kGrowBlend = 0.02f;   ///< creature growth per frame, step 2
  static constexpr int kStandUpFrame = 80, kShortWait = 16, kCrawlFrames = 200, kFadeWait = 50;
  static constexpr float kFadeStep = 0.02f, kFadeFull = 0.98f, kFadeGone = 0.1f;
  static constexpr int STORY_IDLE = -1;

  static inline StoryUIManager* inst = nullptr;
  static inline bool talkMode = false;
  static inline bool storyMode = false;
  /// The opening cinematic was shown in this run and no level has been entered
  /// since: the first hall arrival then plays the hall cutscene.
  static inline bool introPending = false;
  static void resetStatics() {
    inst = nullptr;
    talkMode = storyMode = introPending = false;
  }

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

  // --- hall cutscene ------------------------------------------------------------------
  int storyEventID = STORY_IDLE;  ///< cutscene step 0..7, -1 idle
  int delay = 0;                  ///< frames in the current step
  std::vector<Talk> story_1_1, story_1_2, story_1_3;
  eng::Ref<eng::NavAgent> aget, agetAss, agetViper;
  eng::Vec3 dest{-54.75f, 1.787f, -40.23f};
  eng::Ref<eng::Node> viper, assistant, mask;
  float maskAlpha = 0;
  eng::Quat camRest;              ///< the main camera's follow view when the cutscene began
  double walkStart = 0;           ///< [s] when the hero set off
  bool walkTimedOut = false;      ///< the hero was placed at dest by the timeout

  /// What starts the story beats by itself (see docs/story.md): the hall cutscene
  /// when the cinematic leads into the hall, a city's closing words once its reward is taken.
  void checkTriggers();
  /// The scripted dialog a cleared city earns (0 none): a boss trophy, else the first clear.
  static int cityStory(int bossId);
  /// Starts the hall cutscene (`id` is not used).
  void doStory(int id);
  /// Builds the cutscene's three dialogs.
  void initEventStory();
  /// True once the dialog being played has shown its last line.
  bool dialogOver() const { return idx >= int(t.size()); }
  void update() override;
  /// Root of the talk frame (tests look inside).
  eng::Node* talkFrame() const { return talkFrame_.get(); }

 private:
  void build();
  void showFrame(bool on);
  void playCutsceneStep();
  /// Path left to dest, or the straight distance when there is no path yet.
  float heroPathLeft() const;
  void placeHeroAtDest();
  /// The hero's navigation agent walks (true) or stops and hands the hero back to its controller.
  void heroWalks(bool on);
  float heroMinMove_ = 0;
  bool heroWalking_ = false;
  void endCutscene();
  uint64_t passedMap_ = 0;  ///< level map whose closing words were already considered
  eng::Ref<eng::Node> talkFrame_;
  eng::Ref<eng::Image> head_;
  eng::Ref<eng::Label> dialog_;
};
