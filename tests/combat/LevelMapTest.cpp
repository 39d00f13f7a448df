// Level map: spawning from the city row at the birth points, the pass states
// from the last kill to the next city, the dead-enemy pass, floor markers,
// trigger points, and the faults of bad scene or row data.
#include "CombatFixture.h"
#include "platform/Render.h"

namespace {

// Builds small levels by hand and checks what the map does with them. Helpers create the birth
// points and the exit marker, and tests write into the current city's row; both must be ready
// before spawning, which starts through initFightMap or in the first frame. Tests then kill
// enemies or move the hero, let simulated time pass, and read passState, enemyMap and the global
// state in SceneManager and StoreManager.
class LevelMap : public CombatTest {
 protected:
  /// Birth points under a root named "Births", each scaled and turned as given.
  eng::Node* births(std::vector<std::pair<eng::Vec3, float>> points, eng::Vec3 scale = {4, 1, 2}) {
    eng::Node* root = world->createNode("Births");
    for (auto& [pos, yaw] : points) {
      eng::Node* b = root->createChild("BornPoint");
      b->localPosition = pos;
      b->localScale = scale;
      b->setLocalEulerAngles({0, yaw, 0});
      b->addComponent<BornPoint>();
    }
    // The map takes its birth points from this one root, so a second call replaces the first set;
    // a test that loops destroys the old root itself.
    map->enemyBornRoot = root;
    return root;
  }
  // The cast lets a test change the const row the map reads. It must not be called while curCity
  // is null.
  ModelCity& city() { return const_cast<ModelCity&>(*SceneManager::curCity); }
  std::vector<Enemy*> enemies() {
    std::vector<Enemy*> out;
    for (auto& [k, r] : map->enemyMap)
      if (r) out.push_back(r.get());
    return out;
  }
  eng::Node* exitMarker(eng::Vec3 pos) {
    eng::Node* n = world->createNode("Exit");
    n->setPosition(pos);
    map->endPostion = n->addComponent<eng::MeshRenderer>();
    return n;
  }
};

TEST_F(LevelMap, EachBirthPointDrawsDenEnemyEntriesOfItsList) {
  births({{{0, 0, 0}, 0}, {{20, 0, 0}, 0}});
  // p1 belongs to the point at x 0 and p2 to the one at x 20, with three draws each. An entry
  // reads enemy row, attack mode, poison type, so 6,1,2 gives row 6 with mode 1 and poison 2.
  city().denEnemy = 3;
  city().p1 = "5,0,0#0,0,0";
  city().p2 = "6,1,2";
  map->initFightMap();
  int atFirst = 0, atSecond = 0;
  for (Enemy* e : enemies()) {
    if (e->getBornPoint().x == 0) {
      ++atFirst;
      EXPECT_EQ(e->enemyId, 5);
    } else {
      ++atSecond;
      EXPECT_EQ(e->enemyId, 6);
      EXPECT_EQ(e->atkMode, 1);
      EXPECT_EQ(e->poisonType, 2);
    }
    EXPECT_NE(e->lockRing.get(), nullptr);
    EXPECT_FALSE(e->lockRing->activeSelf());
  }
  // Only an upper bound, because a draw may land on the 0,0,0 entry, which spawns nobody; the
  // second list has no such entry and must yield all three.
  EXPECT_LE(atFirst, 3);
  EXPECT_EQ(atSecond, 3);
  EXPECT_EQ(SceneManager::caveBornPoint.size(), 2u);
}

TEST_F(LevelMap, EnemyIdOneSplitsIntoRowsOneAndTwo) {
  births({{{0, 0, 0}, 0}});
  city().denEnemy = 300;
  city().p1 = "1,0,0";
  DataTableManager::enemyTable.add(enemyRow(1), 1);
  DataTableManager::enemyTable.add(enemyRow(2), 2);
  map->initFightMap();
  int one = 0, two = 0;
  for (Enemy* e : enemies()) (e->enemyId == 1 ? one : two)++;
  EXPECT_EQ(one + two, 300);
  // Of 300 draws about 90 should be row 1. The standard deviation of that share is about 0.026, so
  // 0.08 allows roughly three of them, or 66 to 114 enemies.
  EXPECT_NEAR(one / 300.0, 0.3, 0.08);
}

TEST_F(LevelMap, TurnedBirthPointsSwapWidthAndDepth) {
  struct Case {
    float yaw;
    // The default scale of 4 by 2 gives half extents 2 and 1. They swap when the point is turned
    // far enough off a half turn: 9 degrees keeps them, 10 swaps them, and 185 counts as 5 past
    // 180 and keeps them.
    float xx, zz;
  } cases[] = {{0, 2, 1}, {90, 1, 2}, {185, 2, 1}, {9, 2, 1}, {10, 1, 2}};
  for (const Case& c : cases) {
    map->enemyMap.clear();
    eng::Node* root = births({{{0, 0, 0}, c.yaw}});
    Enemy* e = map->initEnemyPrefab(5, root->child(0)->getComponent<BornPoint>(), false, false, 0, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->xx, c.xx) << "yaw " << c.yaw;
    EXPECT_FLOAT_EQ(e->zz, c.zz) << "yaw " << c.yaw;
    EXPECT_LE(std::fabs(e->position().x), c.xx + 1e-4f);
    EXPECT_LE(std::fabs(e->position().z), c.zz + 1e-4f);
    world->destroy(root);
  }
}

TEST_F(LevelMap, ElitesAndBossesComeFromTheirLists) {
  births({{{0, 0, 0}, 0}, {{30, 0, 0}, 0}});
  city().elite = "1,2,1";
  // A boss entry begins with the birth point, counted from 1, then the enemy row: 2,7 puts row 7
  // at the point at x 30.
  city().boss = "2,7,3,2";
  map->initFightMap();
  auto all = enemies();
  ASSERT_EQ(all.size(), 2u);
  int elites = 0, bosses = 0;
  for (Enemy* e : all) {
    if (e->isElite) {
      ++elites;
      EXPECT_EQ(e->enemyId, 3) << "elites fight with row 3";
      EXPECT_EQ(e->atkMode, 2);
    }
    if (e->isBoss) {
      ++bosses;
      EXPECT_EQ(e->enemyId, 7);
      EXPECT_EQ(e->getBornPoint().x, 30) << "boss at birth point 2";
    }
  }
  EXPECT_EQ(elites, 1);
  EXPECT_EQ(bosses, 1);
}

TEST_F(LevelMap, BadSceneOrRowDataIsLoggedAndSkipped) {
  ModelEnemy noTemplate = enemyRow(8);  // model 8 has no object template
  DataTableManager::enemyTable.add(noTemplate, 8);
  eng::LogCapture logs;
  births({{{0, 0, 0}, 0}});
  city().denEnemy = 2;
  city().p1 = "8,0,0";
  city().boss = "4,7,0,0#1,77,0,0";  // birth point 4 of 1; unknown row 77
  map->initFightMap();
  EXPECT_TRUE(map->enemyMap.empty());
  EXPECT_TRUE(logs.contains("boss birth point 4 does not exist"));
  EXPECT_TRUE(logs.contains("Invalid enemy id 77"));
  EXPECT_TRUE(logs.contains("Prefabs/Monster/8"));
  // Nothing is left to kill: the level passes at its first check.
  map->initEnemy = true;
  // One direct call must move the state from 0 to 1, or a level whose spawns all failed could not
  // be finished.
  map->checkLevelPass();
  EXPECT_EQ(map->passState, 1);
}

TEST_F(LevelMap, ElitesWithoutBirthPointsAndAMapWithoutStartPointsDoNotCrash) {
  births({});
  city().elite = "1,0,0";
  eng::LogCapture logs;
  map->initFightMap();
  EXPECT_TRUE(map->enemyMap.empty());
  EXPECT_TRUE(logs.contains("no enemy birth point"));
  map->initActor();
  EXPECT_TRUE(logs.contains("no hero start point"));
}

// State 0 lasts while enemies live, 1 follows the last kill, 2 the clear panel, 3 the claimed
// reward and 4 the hero's arrival at the exit. Runs of 0.35 s are just longer than the 0.3 s
// between checks, so each covers at least one.
TEST_F(LevelMap, PassStatesRunFromTheLastKillToTheNextCity) {
  births({{{0, 0, 0}, 0}});
  city().p1 = "5,0,0";
  city().denEnemy = 1;
  eng::Node* exit = exitMarker({30, 0, 0});
  auto* exitColour = exit->getComponent<eng::MeshRenderer>();
  StoreManager::actorInfo.city = 1;
  // This is 70 units from the exit, so state 3 has to wait until the test moves the hero to 3
  // units from it.
  hero->node()->setPosition({-40, 0, 0});
  frames(1);  // the map starts: spawning, exit white
  ASSERT_EQ(map->enemyMap.size(), 1u);
  EXPECT_EQ(exitColour->material.color, eng::Color::white());
  run(1.0);
  EXPECT_EQ(map->passState, 0);
  Enemy* e = enemies()[0];
  e->underAttack(hero, 1e6f, false);
  run(0.35);
  EXPECT_EQ(map->passState, 1);
  EXPECT_EQ(exitColour->material.color, eng::Color(1, 0, 0, 1)) << "red at once, before the panel";
  EXPECT_EQ(StoreManager::actorInfo.city, 2) << "frontier raised";
  EXPECT_EQ(map->rewardMode, 0);
  EXPECT_EQ(combat::links.stageClearShown, 0);
  run(1.4);  // more than 1 s, seen by a check every 0.3 s
  EXPECT_EQ(map->passState, 2);
  EXPECT_EQ(combat::links.stageClearShown, 1);
  EXPECT_EQ(combat::links.tongGuanPlayed, 1);
  run(2.0);
  EXPECT_EQ(map->passState, 2) << "waits for the reward";
  map->rewarded = true;
  run(0.35);
  EXPECT_EQ(map->passState, 3);
  run(3.0);
  EXPECT_EQ(map->passState, 3) << "waits for the hero at the exit";
  hero->node()->setPosition({27, 0, 0});
  run(0.35);
  EXPECT_EQ(map->passState, 4);
  EXPECT_TRUE(map->passed);
  ASSERT_NE(SceneManager::curCity, nullptr);
  EXPECT_EQ(SceneManager::curCity->id, 2);
  EXPECT_EQ(StoreManager::actorInfo.city, 2) << "raised exactly once";
}

TEST_F(LevelMap, ReplayDoesNotRaiseTheFrontier) {
  // The frontier already lies past the current city, so clearing it counts as a replay, with
  // reward mode 1 and no raise. No births are set up, so the first check finds nobody left.
  StoreManager::actorInfo.city = 5;
  frames(1);
  run(0.35);
  EXPECT_EQ(map->passState, 1);
  EXPECT_EQ(map->rewardMode, 1);
  EXPECT_EQ(StoreManager::actorInfo.city, 5);
}

TEST_F(LevelMap, ExitStaysClosedInBossCitiesAndAfterTheLastCity) {
  struct Case {
    const char* what;
    int cityId;
    int isboss;
  } cases[] = {{"boss city", 1, 1}, {"last city", 2, 0}};
  for (const Case& c : cases) {
    SceneManager::curCity = DataTableManager::cityTable.find(c.cityId);
    city().isboss = c.isboss;
    exitMarker({0, 0, 0});
    map->passState = 3;
    map->passed = false;
    // The pass lies 10 s back and the hero stands 1 unit from the exit, so neither time nor
    // distance can be what keeps the state at 3.
    map->passedTime = eng::Time::time - 10;
    hero->node()->setPosition({1, 0, 0});
    map->checkLevelPass();
    EXPECT_EQ(map->passState, 3) << c.what;
    EXPECT_FALSE(map->passed) << c.what;
    EXPECT_EQ(SceneManager::curCity->id, c.cityId) << c.what;
  }
}

TEST_F(LevelMap, TheHallHasNoPassCheck) {
  SceneManager::curCity = nullptr;
  frames(1);
  // Long enough for three checks. A city without enemies passes within 0.35 s, so staying at 0
  // shows that the missing city stops the check.
  run(1.0);
  EXPECT_EQ(map->passState, 0);
}

TEST_F(LevelMap, DeadEnemiesStayUpdatedUntilTheirBlinkEnds) {
  Enemy* e = addEnemy(5, {0, 0, 0});
  eng::Ref<Enemy> ref = e;
  e->underAttack(hero, 1e6f, false);
  run(2.5);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->tstate, Enemy::STATE_FLASH);
  // A dead enemy stops counting as living while its object still plays out the blink, so the level
  // pass need not wait for it.
  EXPECT_EQ(map->livingCount(), 0);
  run(15);
  EXPECT_FALSE(ref);
}

TEST_F(LevelMap, FloorMarkerSendsOtherFloorsHomeAndBringsThePet) {
  hero->node()->setPosition({0, 10, 0});
  RecordingPet* pet = addPet({0, 0, 0});
  Enemy* below = addEnemy(5, {3, 0, 0});
  Enemy* same = addEnemy(5, {3, 10, 0});
  engage(below, hero);
  engage(same, hero);
  eng::Node* marker = world->createNode("Marker");
  marker->setPosition({1, 10.5f, 1});
  eng::Ref<eng::Node> markerRef = marker;
  marker->addComponent<DropedItem>()->isDrag = true;
  run(0.05);
  EXPECT_FALSE(below->hadEnemy) << "sent home (it is home already, so it idles)";
  EXPECT_TRUE(same->hadEnemy);
  EXPECT_EQ(pet->position(), eng::Vec3(1, 10.5f, 1));
  EXPECT_FALSE(markerRef);
}

TEST_F(LevelMap, TriggerPointToTheHallClearsTheCity) {
  eng::Node* n = world->createNode("Entry");
  auto* entry = n->addComponent<SceneEntry>();
  entry->mode = SceneEntry::MODE_TO_HALL;
  entry->trigerPoint = n;
  n->setPosition({10, 0, 0});
  run(0.1);
  EXPECT_NE(SceneManager::curCity, nullptr);
  hero->node()->setPosition({7, 0.2f, 0});
  run(0.05);
  EXPECT_EQ(SceneManager::curCity, nullptr);
  EXPECT_TRUE(SceneManager::levelPass);
  EXPECT_FALSE(entry->trigerPoint);
}

TEST_F(LevelMap, NpcFocusFollowsTheNearestActiveNpc) {
  eng::Node* a = world->createNode("NpcA");
  eng::Node* b = world->createNode("NpcB");
  a->setPosition({4, 0, 0});
  b->setPosition({20, 0, 0});
  map->npcList = {a, b};
  eng::Node* ring = world->createNode("Ring");
  sm->npcRing = ring;
  frames(1);
  run(0.35);
  EXPECT_EQ(map->npc.get(), a);
  EXPECT_EQ(ring->parent(), a);
  EXPECT_TRUE(ring->activeSelf());
  EXPECT_TRUE(map->pointNpc());
  hero->node()->setPosition({19, 0, 0});
  run(0.35);
  EXPECT_EQ(map->npc.get(), b);
  // NpcA is still active but 15 units off, so the focus empties instead of falling back to it: the
  // nearest must also be within a limit.
  b->setActive(false);
  run(0.35);
  EXPECT_EQ(map->npc.get(), nullptr);
  EXPECT_FALSE(ring->activeSelf());
  EXPECT_FALSE(map->pointNpc());
}

}  // namespace
