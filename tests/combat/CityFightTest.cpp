// A whole city fought headless: spawned from the city row and fixture
// templates, the hero firing at whatever the lock pass chose, the pet
// tagging along. A seeded fight replays identically; enemies with a mesh
// agent walk the navigation mesh.
#include <sstream>

#include "CombatFixture.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"

namespace {

// Plays a fight frame by frame and boils its outcome down to one string, so that two runs can be
// compared as text. buildCity() lays out the birth places and fills the city row before the first
// frame; after that the driver's lock pass picks hero->myEnemy and the loop in fight() shoots at
// it. The loop ends at an absolute reading of the game clock, so a second fight in the same test
// needs TearDown() and SetUp() first.
class CityFight : public CombatTest {
 protected:
  void buildCity() {
    eng::Node* root = world->createNode("Births");
    const eng::Vec3 at[] = {{0, 0, 12}, {12, 0, 0}, {-12, 0, -4}};
    for (eng::Vec3 p : at) {
      eng::Node* b = root->createChild("BornPoint");
      b->localPosition = p;
      b->localScale = {6, 1, 4};
      b->addComponent<BornPoint>();
    }
    map->enemyBornRoot = root;
    // Edits the row inside the city table; SetUp() adds fresh rows, so the change does not reach
    // the next fight.
    ModelCity& c = const_cast<ModelCity&>(*SceneManager::curCity);
    c.denEnemy = 4;
    c.p1 = "5,0,0#6,1,0";
    c.p2 = "5,2,0#0,0,0";
    c.p3 = "6,3,2";
    c.elite = "1,0,1";
    c.boss = "1,7,1,2";
    c.coin = 10;
  }

  /// Runs `seconds` of the fight and returns a digest of everything that moved.
  std::string fight(double seconds) {
    buildCity();
    RecordingPet* pet = addPet({1, 0, 1});
    pet->m_atk = 6;
    pet->m_hit = 90;
    gun.reflect = 2;
    hero->m_crit_rate = 20;
    hero->m_hit_rate = 90;
    frames(1);
    std::ostringstream out;
    double nextShot = 0;
    int petSwing = 0;
    while (eng::Time::time < seconds) {
      if (eng::Time::time >= nextShot) {
        sm->shotEnemy(hero->myEnemy.get());
        // Counts on from the planned time, not the current one, so frames that come late do not
        // slow the rate of four shots a second.
        nextShot += 0.25;
      }
      if (++petSwing % 40 == 0)
        if (Enemy* t = sm->getNearEnemy()) sm->bulletShot(pet, pet->getLoseBloodPos(), 1, t, 7, 6);
      frames(1);
    }
    for (auto& [k, r] : map->enemyMap) {
      Enemy* e = r.get();
      // A destroyed enemy can leave an empty reference in the map; it is skipped here but still
      // counted in the "left" figure.
      if (!e) continue;
      eng::Vec3 p = e->position();
      out << e->enemyId << ':' << e->tstate << ':' << e->hp << ':' << e->hate << '@' << p.x << ',' << p.z << ' ';
    }
    out << "| hero " << hero->hits << ' ' << hero->taken << " pet " << pet->hits << " coins "
        << StoreManager::actorInfo.coin << " stn " << StoreManager::actorInfo.stn << " left " << map->enemyMap.size()
        << " pass " << map->passState;
    return out.str();
  }
};

TEST_F(CityFight, ASeededFightReplaysIdentically) {
  std::string first = fight(40);
  EXPECT_GT(hero->hits, 0) << "the enemies fought back";
  TearDown();
  SetUp();
  std::string second = fight(40);
  EXPECT_EQ(first, second);
  TearDown();
  SetUp();
  // Comes after SetUp(), so that this is the seed the fight starts from.
  eng::Random::seed(999);
  EXPECT_NE(fight(40), first) << "another seed, another fight";
}

TEST_F(CityFight, TheHeroClearsTheCityAndTheFrontierMovesOn) {
  hero->m_atk = 60;
  // The city fought is row 1, so the frontier has to stand at 1 for the clear to move it to 2.
  StoreManager::actorInfo.city = 1;
  fight(120);
  EXPECT_EQ(map->livingCount(), 0);
  EXPECT_GE(map->passState, 1);
  EXPECT_EQ(StoreManager::actorInfo.city, 2);
}

TEST_F(CityFight, EnemiesWithAMeshAgentWalkTheMeshToTheHero) {
  eng::Node* ground = world->createNode("Ground");
  ground->setPosition({0, -0.1f, 0});
  ground->addComponent<eng::BoxCollider>()->size = {60, 0.2f, 60};
  ground->addComponent<eng::NavSurface>();
  eng::Node* wall = world->createNode("Wall");
  // The wall covers x from -5 to 5 at z 5, across the straight line from the walker at z 10 to the
  // hero at z 0, so only a path round one end arrives.
  wall->setPosition({0, 1, 5});
  wall->addComponent<eng::BoxCollider>()->size = {10, 2, 0.5f};
  // Built once ground and wall are in place, and before the agent that needs the mesh is created.
  ASSERT_TRUE(eng::NavWorld::of(*world).build());
  eng::Node* n = world->createNode("Walker");
  n->setPosition({0, 0, 10});
  n->addComponent<MyAnimator>();
  n->addComponent<eng::NavAgent>();
  auto* e = n->addComponent<Enemy>();
  e->init(5, false, false, 0, 0);
  e->setBornPoint(n->position(), 0, 0);
  map->enemyMap[n->id()] = e;
  // Stops the driver's target choice for the hero; the pass over dead enemies goes on.
  driver->lockPass = false;
  hero->node()->setPosition({0, 0, 0});
  frames(2);
  ASSERT_TRUE(e->agent.onMesh());
  engage(e, hero);
  run(8);
  EXPECT_GE(hero->hits, 1) << "reached the hero around the wall";
  EXPECT_LT(eng::distance(e->position(), hero->position()), 2.0f);
}

}  // namespace
