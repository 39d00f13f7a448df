// Every city entered through the real game: the level map places the hero and
// the pet at a born point and spawns the city's enemies from the shipped
// templates, and the first second of play logs no error. Headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "actors/GameActor.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/Root.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "tables/DataTableManager.h"

namespace {

using CityEntry = GameTest;

TEST_F(CityEntry, EveryCitySpawnsTheHeroThePetAndItsEnemies) {
  ASSERT_NO_FATAL_FAILURE(start(options(11)));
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

    // On the city's navigation mesh every born and birth point, and the raised floor
    // with its marker, reach the exit; obstacles are carved out of it.
    eng::World& w = app->world();
    eng::NavWorld& nav = eng::NavWorld::of(w);
    ASSERT_TRUE(nav.hasMesh());
    eng::Node* exit = w.find("Markers/endPostion");
    ASSERT_NE(exit, nullptr);
    std::vector<eng::Node*> starts;
    for (eng::Node* root : {w.find("BornPoints"), w.find("EnemyBornRoot")}) {
      ASSERT_NE(root, nullptr);
      for (size_t i = 0; i < root->childCount(); ++i) starts.push_back(root->child(i));
    }
    eng::Node* buildings = w.find("Environment/Buildings");
    ASSERT_NE(buildings, nullptr);
    eng::Node* marker = buildings->findDeep("floorMarker");
    if (marker) starts.push_back(marker);   // gone once the hero has stood on it
    for (eng::Node* s : starts) {
      // Each end within 1.5 of the mesh: a point inside a building would not count.
      EXPECT_TRUE(nav.pathExists(s->position(), exit->position(), 1.5f))
          << s->parent()->name << "/" << s->name << " at (" << s->position().x << ", " << s->position().y << ", "
          << s->position().z << ") does not reach the exit";
    }
    eng::NavHit hit;
    if (eng::Node* wallN = w.find("Environment/Edge/wallN")) {
      EXPECT_FALSE(nav.samplePosition(wallN->position() + eng::Vec3{0, 5.2f, 0}, hit, 0.3f))
          << "the top of the back wall is walkable";
    }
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
