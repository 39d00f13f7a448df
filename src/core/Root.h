#pragma once
// The application root: boot sequence, scene flow, spawning of hero and pet,
// and the frame driver of the game (frame tick plus the 0.3 s and 0.1 s
// routines). One instance lives in the first scene and survives every load.
#include <string>

#include "combat/GameSession.h"
#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/Render.h"

class GameActor;
class GamePet;

class Root : public eng::Behaviour {
 public:
  static constexpr int STATE_LOADING = 0;
  static constexpr int STATE_MENU = 1;
  static constexpr int STATE_LOADING_LEVEL = 2;
  static constexpr int STATE_GAME = 3;
  static constexpr int STATE_LOADING_GAME = 4;

  static constexpr double kLogoSeconds = 2.5;     ///< boot waits more than this [s]
  static constexpr double kMinorPeriod = 0.3;     ///< HUD slow refresh [s]
  static constexpr double kFixedPeriod = 0.1;     ///< save, targeting, regeneration [s]
  static constexpr int kTargetFrameRate = 55;

  // --- class-wide ---------------------------------------------------------
  static inline Root* inst = nullptr;
  // The hero, the pet and the main camera live in the game session, which the combat
  // world reads; these names are the same values.
  static inline eng::Ref<GameActor>& actor = GameSession::actor;
  static inline eng::Ref<GamePet>& pet = GameSession::pet;
  static inline eng::Ref<eng::Camera>& mainCamera = GameSession::mainCamera;

  // --- fields (references placed in the first scene) ----------------------
  int state = STATE_LOADING;
  eng::Ref<eng::Node> gameUI;
  eng::Ref<eng::Node> gunCamera;
  eng::Ref<eng::Camera> camera;
  eng::Ref<eng::Node> loadingRoot;
  bool showLogo = true;
  float logoTime = 3;      ///< [s] overwritten with the time boot starts
  std::string nextScene;
  eng::Ref<eng::Node> bp;  ///< born point of the current level

  // --- lifecycle ----------------------------------------------------------
  void onEnable() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // --- operations -----------------------------------------------------------
  void changeLevel();
  void changeStateLoading(const std::string& next);
  void showLoadingFinished();
  void loadingSceneEntryFinish(eng::Node* bornPoint, eng::Node* startArraw);
  void initActor(eng::Vec3 pos, eng::Quat rot);
  void initPet();
  void delPet();
  void loadPetProp();
  void showFightItem();
  void hideFightItem();
  void showGunCamera() {}
  void hideGunCamera() {}
  void resetCarema(eng::Vec3 pos, bool atonce);
  float disFromActor(eng::Node* g) const;
  eng::Node* initObj(const std::string& path);
  void delChilds(eng::Node* g);
  void setQuality();
  void quit(float s);

  /// Clears the class-wide state (tests).
  static void resetStatics();

 private:
  void bootSteps();
  void initData();
  void minorRoutine();
  void fixedRoutine();
  void frameTick();
};
