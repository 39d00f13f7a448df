// The mini map's placement, radius, floors and icon reuse.
#include "support/EngineFixture.h"

#include "actors/GameActor.h"
#include "combat/Enemy.h"
#include "combat/SceneMap.h"
#include "core/Root.h"
#include "combat/SceneManager.h"
#include "platform/UI.h"
#include "ui/MiniMap.h"

class MiniMapTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto* canvas = world->createNode("hud");
    canvas->addComponent<eng::Canvas>();
    canvas->addComponent<eng::RectTransform>()->stretch();
    auto* frame = canvas->createChild("map");
    frame->addComponent<eng::RectTransform>();
    map = frame->addComponent<MiniMap>();
    auto* root = frame->createChild("mapRoot");
    root->addComponent<eng::RectTransform>();
    map->mapRoot = root;
    hero = world->createNode("hero")->addComponent<GameActor>();
    Root::actor = hero;
    level = world->createNode("level")->addComponent<SceneMap>();
    SceneMap::inst = level;
    map->reset(30);
    frames(1);
  }
  void TearDown() override {
    Root::actor = nullptr;
    SceneMap::inst = nullptr;
    SceneManager::isForgetTemple = 0;
    EngineTest::TearDown();
  }
  Enemy* enemyAt(eng::Vec3 p) {
    auto* n = world->createNode("enemy");
    n->setPosition(p);
    auto* e = n->addComponent<Enemy>();
    level->enemyMap[n->id()] = e;
    return e;
  }
  bool iconShown(Enemy* e) { return e->mapIcon && e->mapIcon->activeSelf(); }
  MiniMap* map = nullptr;
  GameActor* hero = nullptr;
  SceneMap* level = nullptr;
};

TEST_F(MiniMapTest, EnemiesShowWithinTheRadiusAtTheirGroundOffset) {
  Enemy* near = enemyAt({25, 0, 0});
  Enemy* far = enemyAt({25.01f, 0, 0});
  Enemy* side = enemyAt({-4, 0, 6});
  map->updateMap();
  EXPECT_TRUE(iconShown(near)) << "exactly 25 units away is shown";
  EXPECT_FALSE(iconShown(far));
  ASSERT_TRUE(iconShown(side));
  const auto pos = side->mapIcon->getComponent<eng::RectTransform>()->anchoredPosition;
  EXPECT_FLOAT_EQ(pos.x, -4 * MiniMap::M_TO_PIX);
  EXPECT_FLOAT_EQ(pos.y, 6 * MiniMap::M_TO_PIX);
  EXPECT_NEAR(map->mapRoot->localEulerAngles().z, 30, 1e-3);
}

TEST_F(MiniMapTest, EnemiesOnAnotherFloorAreHiddenOutsideTheTemple) {
  Enemy* above = enemyAt({3, 8, 0});
  map->updateMap();
  EXPECT_FALSE(iconShown(above));
  SceneManager::isForgetTemple = 1;
  map->updateMap();
  EXPECT_TRUE(iconShown(above));
}

TEST_F(MiniMapTest, AnIconIsMadeOncePerEnemyAndReused) {
  Enemy* e = enemyAt({5, 0, 0});
  map->updateMap();
  eng::Node* first = e->mapIcon.get();
  e->node()->setPosition({40, 0, 0});
  map->updateMap();
  EXPECT_FALSE(iconShown(e));
  e->node()->setPosition({6, 0, 0});
  map->updateMap();
  EXPECT_EQ(e->mapIcon.get(), first);
  EXPECT_TRUE(iconShown(e));
}
