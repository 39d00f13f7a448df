// The shipped first city with the shipped data and templates: its enemies
// spawn at its birth points, walk its navigation mesh, fight a hero who
// shoots back, and nothing in the combat world logs an error.
#include "CombatFixture.h"
#include "platform/Navigation.h"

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

}  // namespace
