// The shipped first city with the shipped data and templates: its enemies
// spawn at its birth points, walk its navigation mesh, fight a hero who
// shoots back, and nothing in the combat world logs an error.
#include "CombatFixture.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"

namespace {

class ShippedCity : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    eng::Resources::useDefaultRoots();
    DataTableManager::reset();
    DataTableManager::init();
    SceneManager::curCity = DataTableManager::cityTable.find(1);
    sm->bulletPref.clear();
    for (int i = 1; i <= 10; ++i) sm->bulletPref.push_back("Prefabs/Bullet/" + std::to_string(i));
    sm->bulletHitPref.clear();
    for (int i = 1; i <= 13; ++i) sm->bulletHitPref.push_back("Prefabs/Effect/Hit/" + std::to_string(i));
    sm->bulletHitDealy.assign(13, 0.4f);
    sm->bulletNormal = "Prefabs/Bullet/EnemyNormal";
    sm->bulletIce = "Prefabs/Bullet/EnemyIce";
    sm->bulletPoison = "Prefabs/Bullet/EnemyPoison";
    sm->autoObjRingPref = "Prefabs/Effect/RingNormal";
    sm->autoObjRingElitePref = "Prefabs/Effect/RingElite";
    sm->autoObjRingBossPref = "Prefabs/Effect/RingBoss";
    gun = *DataTableManager::gunTable.find(1);
    hero->m_bulletSpeed = gun.bulletSpeed;
    // The level manager and hero outlive the scene load, as in the game.
    world->dontDestroyOnLoad(sm->node());
    world->dontDestroyOnLoad(hero->node());
    world->dontDestroyOnLoad(driver->node());
  }
};

TEST_F(ShippedCity, City01SpawnsWalksAndFights) {
  eng::LogCapture logs;
  world->loadSceneNow(SceneManager::curCity->scene);
  SceneMap* m = world->findObjectOfType<SceneMap>();
  ASSERT_NE(m, nullptr);
  ASSERT_FALSE(m->bornPoints.empty());
  frames(1);
  // The hero stands in the open ground of the first enemy group.
  hero->node()->setPosition(m->enemyGroupBornPoints.at(0)->node()->position() + eng::Vec3(0, 0, 6));
  EXPECT_EQ(sm->sceneMap.get(), m);
  ASSERT_GT(m->enemyMap.size(), 0u);
  int onMesh = 0;
  for (auto& [k, r] : m->enemyMap) onMesh += r->agent.onMesh() ? 1 : 0;
  EXPECT_GT(onMesh, 0) << "the city's enemies carry mesh agents";
  size_t spawned = m->enemyMap.size();
  hero->m_atk = 2;
  int mostEngaged = 0;
  double nextShot = 0;
  while (eng::Time::time < 40) {
    int engaged = 0;
    for (auto& [k, r] : m->enemyMap) engaged += r && r->hadEnemy ? 1 : 0;
    mostEngaged = std::max(mostEngaged, engaged);
    if (eng::Time::time >= nextShot) {
      sm->shotEnemy(hero->myEnemy.get());
      nextShot += 0.3;
    }
    frames(1);
  }
  EXPECT_GT(mostEngaged, 0);
  EXPECT_GT(hero->hits, 0) << "someone reached the hero";
  EXPECT_LT(m->enemyMap.size(), spawned) << "the hero killed some";
  for (const eng::LogLine& l : logs.lines())
    if (l.level == eng::LogLevel::Error) ADD_FAILURE() << l.subsystem << ": " << l.text;
}

// Two melee enemies of the seventh city run at a hero standing against its
// walls, at a sample of spots along the mesh's edges beside a wall. Both must
// close in to their reach and strike - the second used to be held off just
// outside it by the crowd's push apart, in half the room a wall leaves - and
// neither may strike from farther than its reach.
TEST_F(ShippedCity, MeleeEnemiesCloseInOnAHeroStandingAgainstAWall) {
  constexpr int kSpots = 12;
  constexpr float kWallWithin = 0.8f;   ///< a collider this near outside the edge is a wall [wu]
  constexpr float kHeroFromWall = 0.37f;  ///< the hero's capsule and skin [wu]
  constexpr float kStartOut = 6;        ///< the enemies start this far onto the mesh [wu]
  constexpr int kChaseFrames = 55 * 3, kWatchFrames = 55 * 3;
  constexpr int kMostShortSpots = 3;    ///< of kSpots, spots where one never struck (9 before)
  SceneManager::curCity = DataTableManager::cityTable.find(7);
  ASSERT_NE(SceneManager::curCity, nullptr);
  world->loadSceneNow(SceneManager::curCity->scene);
  SceneMap* m = world->findObjectOfType<SceneMap>();
  ASSERT_NE(m, nullptr);
  frames(2);
  std::vector<Enemy*> melee;
  for (auto& [k, r] : m->enemyMap)
    if (Enemy* e = r.get()) {
      if (e->atkMode == 0 && !e->isBoss && melee.size() < 2) melee.push_back(e);
      else e->node()->setActive(false);
    }
  ASSERT_EQ(melee.size(), 2u);
  auto& nav = eng::NavWorld::of(*world);
  struct Spot {
    eng::Vec3 hero, start;
  };
  std::vector<Spot> spots;
  for (const eng::NavEdge& e : nav.boundaryEdges()) {
    if ((e.b - e.a).length() < 1) continue;
    const eng::Vec3 mid = (e.a + e.b) * 0.5f;
    eng::RaycastHit wall;
    if (!eng::Physics::raycast(mid + eng::Vec3{0, 1, 0}, -e.inward, wall, kWallWithin)) continue;
    const eng::Vec3 at = eng::Vec3{wall.point.x, mid.y, wall.point.z} + e.inward * kHeroFromWall;
    eng::NavHit start;
    if (!nav.samplePosition(at + e.inward * kStartOut, start, 2) || !nav.pathExists(start.position, at, 1)) continue;
    spots.push_back({at, start.position});
  }
  ASSERT_GE(spots.size(), size_t(kSpots));
  int shortSpots = 0;
  std::string where;
  for (size_t i = 0; i < size_t(kSpots); ++i) {
    const Spot& s = spots[i * spots.size() / kSpots];
    hero->node()->setPosition(s.hero);
    for (size_t q = 0; q < melee.size(); ++q) {
      eng::NavHit p;
      ASSERT_TRUE(nav.samplePosition(s.start + eng::Vec3{float(q) * 1.5f - 0.75f, 0, 0}, p, 2));
      ASSERT_TRUE(melee[q]->agent.onMesh());
      melee[q]->agent.nav->warp(p.position);
      engage(melee[q], hero);
    }
    frames(kChaseFrames);
    std::vector<int> struck(melee.size(), 0);
    for (int f = 0; f < kWatchFrames; ++f) {
      frames(1);
      for (size_t q = 0; q < melee.size(); ++q) {
        Enemy* e = melee[q];
        if (e->tstate != Enemy::STATE_ATTACK) continue;
        ++struck[q];
        const eng::Vec3 d = e->position() - hero->position();
        const float over = std::hypot(d.x, d.z) - e->atk_radio;
        if (over > 0.05f) {
          ADD_FAILURE() << "strikes from " << over << " beyond its reach at (" << s.hero.x << ", " << s.hero.z << ")";
          return;
        }
      }
    }
    if (std::count(struck.begin(), struck.end(), 0) > 0) {
      ++shortSpots;
      where += " (" + std::to_string(s.hero.x) + ", " + std::to_string(s.hero.z) + ")";
    }
  }
  EXPECT_LE(shortSpots, kMostShortSpots) << "held off short of its reach beside the wall at" << where;
}

}  // namespace
