// Every city entered through the real game: the level map places the hero and
// the pet at a born point and spawns the city's enemies from the shipped
// templates, and the first second of play logs no error. Headless.
#include <gtest/gtest.h>

#include <memory>

#include "TempDir.h"
#include "actors/GameActor.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/EventManager.h"
#include "core/GameApp.h"
#include "core/Root.h"
#include "platform/Log.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"

namespace {

class CityEntry : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override {
    app.reset();
    resetAll();
  }
  static void resetAll() {
    Root::resetStatics();
    SceneManager::resetStatics();
    StoreManager::reset();
    EventManager::resetForTests();
    eng::SceneIO::clearCache();
    eng::clearFatal();
    eng::clearQuitRequest();
  }
  bool runUntilScene(const std::string& scene, double seconds) {
    double end = eng::Time::time + seconds;
    while (eng::Time::time < end) {
      if (!app->frame()) return false;
      if (app->world().sceneName() == scene) return true;
    }
    return false;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app->frame();
  }

  TempDir dir;
  std::unique_ptr<GameApp> app;
};

TEST_F(CityEntry, EveryCitySpawnsTheHeroThePetAndItsEnemies) {
  eng::AppOptions o;
  o.headless = true;
  o.seed = 11;
  o.dataDir = dir.path().string();
  o.quiet = true;
  app = std::make_unique<GameApp>(o);
  ASSERT_EQ(app->boot(), 0);
  ASSERT_TRUE(runUntilScene("story", 5));
  ASSERT_NE(Root::inst, nullptr);

  for (const ModelCity& c : DataTableManager::cityTable) {
    SCOPED_TRACE("city " + std::to_string(c.id) + " scene " + c.scene);
    eng::LogCapture log;
    // What the loading screen does at its end, without its seconds of fade.
    SceneManager::curCity = &c;
    Root::inst->nextScene = c.scene;
    Root::inst->showLoadingFinished();
    ASSERT_TRUE(runUntilScene(c.scene, 1));
    frames(30);

    ASSERT_NE(SceneMap::inst, nullptr);
    GameActor* hero = Root::actor.get();
    ASSERT_NE(hero, nullptr) << "no hero";
    EXPECT_NE(Root::pet.get(), nullptr) << "no pet";
    bool nearBorn = false;
    for (auto& b : SceneMap::inst->bornPoints)
      if (b && (b->position() - hero->node()->position()).length() < 3) nearBorn = true;
    EXPECT_TRUE(nearBorn) << "the hero is not at a born point";

    bool anyList = !c.elite.empty() || !c.boss.empty();
    for (int n = 1; n <= 7; ++n) anyList = anyList || !c.pList(n).empty();
    if (anyList) {
      EXPECT_GT(SceneMap::inst->enemyMap.size(), 0u) << "no enemy spawned";
    }
    for (const auto& l : log.lines())
      if (l.level == eng::LogLevel::Error) ADD_FAILURE() << l.text;
  }

  // Back to the hall: its creatures, boats and NPCs run for a few seconds without an error.
  eng::LogCapture log;
  SceneManager::curCity = nullptr;
  Root::inst->nextScene = "base";
  Root::inst->showLoadingFinished();
  ASSERT_TRUE(runUntilScene("base", 1));
  frames(3 * 55);
  ASSERT_NE(Root::actor.get(), nullptr);
  EXPECT_LT((Root::actor->node()->position() - eng::Vec3{-53, 1.787f, -28.54f}).length(), 3.0f) << "hero not at the hall's born point";
  for (const auto& l : log.lines())
    if (l.level == eng::LogLevel::Error) ADD_FAILURE() << "hall: " << l.text;
}

}  // namespace
