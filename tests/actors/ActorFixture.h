#pragma once
// A headless world with a hero (and optionally a pet) built in code, small
// data rows, a driver that runs the hero and pet the way Root does (frame
// step, 0.1 s lock pass and regeneration), and recording hooks for the
// subsystems the hero reaches. Every class-wide instance is reset.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "actors/GameActor.h"
#include "actors/GamePet.h"
#include "actors/ThirdPersonControl.h"
#include "actors/UIJoyStick.h"
#include "combat/CombatEvents.h"
#include "combat/Enemy.h"
#include "combat/Projectiles.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/DEF.h"
#include "core/Root.h"
#include "core/Wiring.h"
#include "profile/StoreHooks.h"
#include "profile/StoreManager.h"
#include "story/StoryUIManager.h"
#include "tables/DataTableManager.h"
#include "ui/SkillPanelView.h"

/// Runs the hero and the pet as Root's frame and 0.1 s routine do.
class ActorDriver : public eng::Behaviour {
 public:
  bool lockPass = true;
  void start() override {
    every(0.1, [this] {
      if (GameActor* a = Root::actor.get()) {
        if (lockPass) a->testTarget();
        a->recHp();
      }
    });
  }
  void update() override {
    if (GameActor* a = Root::actor.get()) a->update();
    if (GamePet* p = Root::pet.get()) p->update();
  }
};

class ActorTest : public EngineTest {
 protected:
  std::vector<int> tips;
  std::vector<int> sounds;
  std::vector<std::pair<int, int>> damages;  // (kind, value)
  std::vector<bool> skillLocks;
  int hits = 0;

  void SetUp() override {
    EngineTest::SetUp();
    resetStatics();
    addRows();
    // The game's seams, then recorders for the ones the tests read.
    Wiring::install();
    CombatEvents::showTips = [this](int id) { tips.push_back(id); };
    CombatEvents::playSound = [this](int id, eng::Node*) { sounds.push_back(id); };
    CombatEvents::showDamage = [this](eng::Vec3, int kind, int v) { damages.push_back({kind, v}); };
    CombatEvents::lockSkillPanel = [this](bool on) { skillLocks.push_back(on); };
    CombatEvents::onHit = [this] { ++hits; };
    world->createNode("driver")->addComponent<ActorDriver>();
    // The level manager and a level map (kept inactive: the tests place enemies themselves).
    sm = world->createNode("level")->addComponent<SceneManager>();
    eng::Node* mapNode = world->createNode("map");
    mapNode->setActive(false);
    map = mapNode->addComponent<SceneMap>();
    sm->sceneMap = map;
  }
  SceneManager* sm = nullptr;
  SceneMap* map = nullptr;
  void TearDown() override {
    resetStatics();
    EngineTest::TearDown();
  }
  void resetStatics() {
    StoreHooks::reset();
    CombatEvents::reset();
    SkillPanelView::castSkill = nullptr;
    StoreManager::reset();
    DataTableManager::reset();
    Root::resetStatics();
    UIJoyStick::resetStatics();
    ThirdPersonControl::resetStatics();
    SceneManager::resetStatics();
    SceneMap::resetStatics();
    Enemy::resetStatics();
    StoryUIManager::resetStatics();
    DEF::ON_FIGHT = false;
  }

  // --- rows ------------------------------------------------------------------------
  /// Gun stage 1: 2 shots/s, cost 1; stage 2: 4 shots/s, cost 2.
  static ModelGun gunRow(int id) {
    ModelGun g;
    g.id = id;
    g.modelID = id;
    g.type = 1;
    g.sound = 0;
    g.cost = float(id);
    g.energy = 100 * id;
    g.energyRec = 2.0f * id;
    g.shotDist = 10.0f + id;
    g.shotSpd = 2.0f * id;
    g.atk = 10.0f * id;
    g.dmg = 20.0f * id;
    g.hit = 90;
    g.crit = 5.0f * id;
    g.bulletSpeed = 30;
    g.bullet = 1;
    return g;
  }
  static ModelHero heroRow(int id) {
    ModelHero h;
    h.id = id;
    h.hp = 100.0f * id;
    h.armor = 5.0f * id;
    h.recovery = 3.0f * id;
    h.speed = 5.0f + id;
    h.strminaRec = 1.0f * id;
    return h;
  }
  static ModelPet petRow(int id, int atkMode = 0) {
    ModelPet p;
    p.id = id;
    p.type = 1;
    p.atkMode = atkMode;
    p.hp = 200 * id;
    p.armor = 2.0f * id;
    p.recovery = 2;
    p.hit = 80;
    p.atk = 8.0f * id;
    p.atkRadio = 1;
    p.radio = 0.5f;
    p.atkDealy = 1;
    p.walkSpeed = 2;
    p.runSpeed = 8;
    p.dmgTime = 0.4f;
    return p;
  }
  /// Talent rows for ranks 0..3 of each talent: gun inc = tid x rank, hero
  /// 0.5 x tid x rank, pet 2 x tid x rank (rank 0 has no row: bonus 0).
  static void addTalents() {
    int id = 1;
    for (int tid = 1; tid <= 5; ++tid)
      for (int lv = 1; lv <= 3; ++lv, ++id) {
        ModelTalentGun g;
        g.id = id, g.tid = tid, g.level = lv, g.inc = float(tid * lv);
        DataTableManager::talentGunTable.add(g, id);
        ModelTalentHero h;
        h.id = id, h.tid = tid, h.level = lv, h.inc = 0.5f * tid * lv;
        DataTableManager::talentHeroTable.add(h, id);
        ModelTalentPet p;
        p.id = id, p.tid = tid, p.level = lv, p.inc = 2.0f * tid * lv;
        DataTableManager::talentPetTable.add(p, id);
      }
  }
  /// Enemy row 1: a sturdy target 1 unit high; row 2 the same carrying poison of rank 40.
  static ModelEnemy enemyRow(int id, int poisonRank) {
    ModelEnemy e;
    e.id = id;
    e.hp = 1e6f;
    e.high = 1;
    e.radio = 0.5f;
    e.scope = 5;
    e.walkSpeed = 1;
    e.runSpeed = 2;
    e.atkDealy = 1;
    e.poisonRank = poisonRank;
    return e;
  }
  void addRows() {
    DataTableManager::enemyTable.add(enemyRow(1, 0), 1);
    DataTableManager::enemyTable.add(enemyRow(2, 40), 2);
    for (int i = 1; i <= 3; ++i) {
      DataTableManager::gunTable.add(gunRow(i), i);
      DataTableManager::heroTable.add(heroRow(i), i);
      DataTableManager::petTable.add(petRow(i), i);
    }
    addTalents();
  }

  // --- objects ---------------------------------------------------------------------
  GameActor* makeHero(eng::Vec3 pos = {}) {
    eng::Node* n = world->createNode("hero");
    n->setPosition(pos);
    n->addComponent<ThirdPersonControl>();
    GameActor* a = n->addComponent<GameActor>();
    Root::actor = a;
    a->initGun();
    return a;
  }
  GamePet* makePet(eng::Vec3 pos) {
    eng::Node* n = world->createNode("pet");
    n->setPosition(pos);
    GamePet* p = n->addComponent<GamePet>();
    p->init();
    p->loadProperty();
    Root::pet = p;
    return p;
  }
  /// An enemy of the level map (its frame step is not run: it stands still).
  Enemy* makeEnemy(eng::Vec3 pos, int poisonType = 0, const std::string& name = "enemy") {
    eng::Node* n = world->createNode(name);
    n->tag = "enemy";
    n->setPosition(pos);
    Enemy* e = n->addComponent<Enemy>();
    e->init(poisonType ? 2 : 1, false, false, poisonType, 0);
    e->setBornPoint(pos, 0, 0);
    map->enemyMap[n->id()] = e;
    return e;
  }
  /// A free tracer in the level manager's pool, to read where the next shot goes.
  ActorBullet* freeTracer() {
    eng::Node* n = world->createNode("tracer");
    n->setActive(false);
    ActorBullet* b = n->addComponent<ActorBullet>();
    b->mode = 1;
    b->isFree = true;
    sm->actorBulletList.push_back(b);
    return b;
  }
  static ActorInfo& profile() { return StoreManager::actorInfo; }
  /// Holds the joystick at moveDis (x, y).
  static void holdStick(eng::Vec3 dis, UIJoyStick* js) {
    UIJoyStick::onMove = true;
    js->moveDis = dis;
  }
};
