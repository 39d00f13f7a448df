#pragma once
// A whole game booted in process on a fresh data directory, with the game's
// class-wide state reset around each test, so tests run in any order.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "combat/CombatEvents.h"
#include "combat/SceneManager.h"
#include "core/DEF.h"
#include "core/EventManager.h"
#include "core/GameApp.h"
#include "core/Root.h"
#include "platform/App.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "profile/StoreHooks.h"
#include "profile/StoreManager.h"
#include "services/RewardVedio.h"
#include "story/StoryUIManager.h"
#include "ui/UIManager.h"

/// Clears what a running game leaves in statics: managers' instances, the
/// profile, event listeners, the advert cycle, cached scenes, a reported fatal
/// error and the quit flag. Call it with no game running.
inline void resetGame() {
  Root::resetStatics();
  SceneManager::resetStatics();
  StoreManager::reset();
  StoryUIManager::resetStatics();
  RewardVedio::resetStatics();
  EventManager::resetForTests();
  // The seams, so a test sees only what its own boot installs.
  UIManager::resetLinks();
  StoreHooks::reset();
  CombatEvents::reset();
  DEF::ON_FIGHT = false;
  eng::SceneIO::clearCache();
  eng::clearFatal();
  eng::clearQuitRequest();
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { resetGame(); }
  void TearDown() override {
    app.reset();
    resetGame();
  }

  /// Headless, quiet options on this test's data directory.
  eng::AppOptions options(uint64_t seed) const {
    eng::AppOptions o;
    o.headless = true;
    o.seed = seed;
    o.dataDir = dir.path().string();
    o.quiet = true;
    return o;
  }
  /// Boots a game with `o` and records the scenes it loads from then on. A
  /// game already running is dropped first and the state reset, as a relaunch
  /// on the same data directory. A failed boot is a fatal failure (wrap the
  /// call in ASSERT_NO_FATAL_FAILURE to stop the test there).
  void start(const eng::AppOptions& o) {
    if (app) {
      app.reset();
      resetGame();
    }
    app = std::make_unique<GameApp>(o);
    ASSERT_EQ(app->boot(), 0);
    scenes.clear();
    app->world().onSceneLoaded([this](const std::string& n) { scenes.push_back(n); });
  }

  /// Runs frames until `done` holds or `seconds` of game time pass; false
  /// also when the game stops.
  template <class F>
  bool runUntil(F done, double seconds) {
    const double end = eng::Time::time + seconds;
    while (eng::Time::time < end) {
      if (!app->frame()) return false;
      if (done()) return true;
    }
    return false;
  }
  bool runUntilScene(const std::string& scene, double seconds) {
    return runUntil([&] { return app->world().sceneName() == scene; }, seconds);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app->frame();
  }

  TempDir dir;
  std::unique_ptr<GameApp> app;
  std::vector<std::string> scenes;  ///< scene names loaded since the last start, in order
};
