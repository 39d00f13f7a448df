#pragma once
// A small combat world per test: the level manager and popup manager on one
// node, a level map built in code, a hero (and optionally a pet) that record
// the hits they take, and a driver that runs the game's frame order (level
// manager every frame; lock pass, dead-enemy pass every 0.1 s).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "combat/CombatEvents.h"
#include "combat/Enemy.h"
#include "combat/HitEffect.h"
#include "combat/LevelProps.h"
#include "combat/LoseBlood.h"
#include "combat/MyAnimator.h"
#include "combat/Projectiles.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/Root.h"
#include "core/Wiring.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "profile/StoreHooks.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

/// The hero as the combat world sees it, counting the hits it takes.
class RecordingHero : public GameActor {
 public:
  int hits = 0;
  float taken = 0;
  std::vector<double> hitTimes;
  eng::Ref<GameObj> lastAttacker;
  void underAttack(GameObj* e, float atk, bool) override {
    ++hits;
    taken += atk;
    hitTimes.push_back(eng::Time::time);
    lastAttacker = e;
  }
};

class RecordingPet : public GamePet {
 public:
  int hits = 0;
  float taken = 0;
  void underAttack(GameObj*, float atk, bool) override {
    ++hits;
    taken += atk;
  }
};

/// Runs the game's combat frame order the way Root does.
class CombatDriver : public eng::Behaviour {
 public:
  bool lockPass = true;
  void start() override {
    every(0.1, [this] {
      if (!SceneManager::inst) return;
      if (lockPass) SceneManager::inst->testTarget();
      SceneManager::inst->updateDeadEnemy();
    }, false);
  }
  void update() override {
    if (SceneManager::inst) SceneManager::inst->update();
    if (PopupManager::inst) PopupManager::inst->update();
  }
};

inline ModelEnemy enemyRow(int id, int div = 0) {
  ModelEnemy r;
  r.id = id;
  r.model = id;
  r.div = div;
  r.cryRange = 8;
  r.atkDealy = 1;
  r.hp = 108;  // (108 - 8) * 0.75 = 75 hit points in a city with bossLife 1
  r.atk = 10;
  r.atkRadio = 1.3f;
  r.atkRadioFar = 9;
  r.radio = 0.4f;
  r.walkSpeed = 0.6f;
  r.runSpeed = 3;
  r.scope = 9;
  r.atkStTime = 0.5f;
  r.high = 1.5f;
  return r;
}

inline ModelCity cityRow(int id) {
  ModelCity c;
  c.id = id;
  c.scene = "city";
  c.coin = 10;
  c.denEnemy = 0;
  c.evd = 0;
  c.bossLife = 1;
  c.bossDamage = 1;
  return c;
}

class CombatTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    resetAll();
    Wiring::install();  // the seams as the boot installs them: numbers and rewards reach the popups
    StoreManager::actorInfo.sh = false;  // a new player's profile: potions may drop
    for (int id : {3, 5, 6, 7}) DataTableManager::enemyTable.add(enemyRow(id), id);
    DataTableManager::cityTable.add(cityRow(1), 1);
    DataTableManager::cityTable.add(cityRow(2), 2);
    SceneManager::curCity = DataTableManager::cityTable.find(1);

    gun.id = 1;
    gun.bullet = 1;
    gun.bulletSpeed = 40;

    eng::Node* mgr = world->createNode("Managers");
    sm = mgr->addComponent<SceneManager>();
    pm = mgr->addComponent<PopupManager>();
    sm->bulletPref = {"Prefabs/Combat/tracer"};
    sm->bulletHitPref = {"Prefabs/Combat/spark"};
    sm->bulletHitDealy = {0.3f};
    sm->bulletNormal = "Prefabs/Combat/spit";
    sm->autoObjRingPref = sm->autoObjRingElitePref = sm->autoObjRingBossPref = "Prefabs/Combat/ring";
    driver = world->createNode("Driver")->addComponent<CombatDriver>();

    eng::Node* mapNode = world->createNode("SceneMap");
    map = mapNode->addComponent<SceneMap>();
    sm->sceneMap = map;

    eng::Node* h = world->createNode("Hero");
    hero = h->addComponent<RecordingHero>();
    hero->isActor = true;
    hero->gm = &gun;
    hero->m_atk = 10;
    hero->m_hit_rate = 100;
    hero->m_crit_rate = 0;
    hero->m_shotRange = 10;
    hero->m_bulletSpeed = 40;
    Root::actor = hero;
  }
  void TearDown() override {
    world.reset();
    resetAll();
    EngineTest::TearDown();
  }
  static void resetAll() {
    Root::resetStatics();
    SceneManager::resetStatics();
    SceneMap::resetStatics();
    Enemy::resetStatics();
    StoreManager::reset();
    DataTableManager::reset();
    combat::links.reset();
    CombatEvents::reset();
    StoreHooks::reset();
    UIManager::resetLinks();
  }

  RecordingPet* addPet(eng::Vec3 pos) {
    eng::Node* n = world->createNode("Pet");
    auto* p = n->addComponent<RecordingPet>();
    p->init();
    p->radio = 0.3f;
    n->setPosition(pos);
    Root::pet = p;
    return p;
  }

  /// An enemy built in code (no template) with row `row`, registered in the map.
  Enemy* addEnemy(int row, eng::Vec3 pos, bool elite = false, bool boss = false, int poison = 0, int mode = 0) {
    eng::Node* n = world->createNode("Enemy");
    n->tag = "enemy";
    n->setPosition(pos);
    n->addComponent<MyAnimator>();
    auto* e = n->addComponent<Enemy>();
    e->init(row, elite, boss, poison, mode);
    e->setBornPoint(pos, 0, 0);
    map->enemyMap[n->id()] = e;
    sm->addEnemyRing(e);
    return e;
  }

  /// Engages `e` on `target` and puts it in chase (as a rally would).
  static void engage(Enemy* e, GameObj* target) {
    e->hadEnemy = true;
    e->myEnemy = target;
    e->changeStateCatch();
  }

  int countOf(const char* name) const {
    int n = 0;
    for (eng::Node* r : world->roots())
      if (r->name == name && !r->destroying()) ++n;
    return n;
  }

  ModelGun gun;
  SceneManager* sm = nullptr;
  PopupManager* pm = nullptr;
  SceneMap* map = nullptr;
  CombatDriver* driver = nullptr;
  RecordingHero* hero = nullptr;
};
