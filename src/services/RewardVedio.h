#pragma once
// Rewarded video: the class-wide advert cycle and the advert loading panel.
//
// Cycle: not asked -> asked to initialise (adServiceInited) -> initialised ->
// ready (rewardLoaded) -> shown -> result; every result resets rewardLoaded and
// adServiceInited, so each video starts a new cycle. The count `adtime` and the
// cooldown `addelay` live in the profile.
#include <string>

#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/Adverts.h"
#include "platform/UI.h"

class RewardVedio : public eng::Behaviour {
 public:
  static inline RewardVedio* inst = nullptr;

  // --- class-wide state ----------------------------------------------------
  static inline bool rewardLoaded = false;       ///< "rewardedVideo" ready to show
  static inline bool shortRewardLoaded = false;  ///< "video" ready to show
  static inline bool adServiceInited = false;    ///< service asked to initialise since the last reset

  static constexpr int kMaxRewardCoin = 300;        ///< coin reward cap
  static constexpr double kCooldownSeconds = 180;   ///< after every third video
  static constexpr int kCooldownEvery = 3;
  static constexpr double kStepDelay = 0.3;         ///< wait after each progress step [s]
  static constexpr double kDotsPeriod = 0.3;        ///< "Loading..." dot period [s]
  static constexpr double kNoNetTipPeriod = 1;      ///< no-connection tip repeat [s]
  static constexpr double kShowAfterFull = 0.5;     ///< full bar shown this long before the advert [s]
  /// The panel gives up after this long without an advert [s]: a tip tells the
  /// player and the panel closes, so it can never hang on screen.
  static constexpr double kLoadingTimeout = 20;
  static constexpr int kNoConnectionText = 20;
  static constexpr int kTimeoutText = 20;

  static void initAdService();
  static bool loadRewardAd();
  static bool loadShortAd();
  /// Clears the class-wide state (scene reset and tests).
  static void resetStatics();
  /// Pays the reward of a watched rewarded video at world position `at`.
  static void grantReward(eng::Vec3 at);

  // --- the loading panel -----------------------------------------------------
  // Scene fields: `panel` (shown while loading; hidden at start), `degree` (the
  // progress bar, a filled image) and `txtLoading` (the label). Any may be absent.
  eng::Ref<eng::Node> panel;
  eng::Ref<eng::Image> degree;
  eng::Ref<eng::Label> txtLoading;
  float baseV = 0.15f;   ///< progress shown [0, 1]
  int ct = 0;            ///< dots of the label [0, 3]
  double tc = 0;         ///< time of the last label change [s]
  double okTime = 0;     ///< time of the last progress step [s]
  double delayTIme = 0;  ///< the panel waits until this time [s]
  bool act = false;      ///< the panel is active
  bool visible = false;  ///< the panel is on screen
  double shownAt = 0;    ///< when the panel was shown [s]

  void awake() override { inst = this; }
  void onDestroy() override {
    if (inst == this) inst = nullptr;
  }
  /// Shows the panel and starts asking the service again.
  void show();
  void hide();
  /// "Loading" followed by `ct` dots.
  std::string loadingText() const;
  void fixedUpdate() override;
  void clickRequstReward();
  void HandleShowResult(eng::AdResult result);

 private:
  void progressStep(float v, double now);
  /// Mirrors the state onto the widgets.
  void refreshWidgets();
  /// One step of the loading cycle (while shown and active).
  void step();
};
