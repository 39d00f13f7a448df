// The lock pass and the line of fire, run by the level manager for the hero.
#include "ActorFixture.h"
#include "platform/Physics.h"

namespace {
// Checks which enemy the hero locks and what stops a shot. The lock cases place enemies around the
// hero, call testTarget directly and read back myEnemy together with the flags and rings left on
// the enemies. The line-of-fire case reuses that hero, puts a free tracer into the pool, calls
// shotEnemy and reads the tracer's enemy and endPos. Hero and world stay for the whole test, so
// targets and tracers of one step have to be removed before the next.
class LockPass : public ActorTest {
 protected:
  GameActor* hero = nullptr;
  void SetUp() override {
    ActorTest::SetUp();
    hero = makeHero();  // shot range 11
  }
  Enemy* enemyWithRing(eng::Vec3 pos) {
    Enemy* e = makeEnemy(pos);
    eng::Node* ring = world->createNode("ring");
    ring->setActive(false);
    e->lockRing = ring;
    return e;
  }
};
class LineOfFire : public LockPass {};
}  // namespace

TEST_F(LockPass, PicksTheNearestLivingEnemyInRange) {
  struct Case {
    const char* name;
    std::vector<std::pair<eng::Vec3, bool>> foes;  // position, dead
    int locked;                                    // index, -1 = none
  } cases[] = {
      {"nearest of three", {{{0, 0, 8}, false}, {{3, 0, 0}, false}, {{0, 0, -9}, false}}, 1},
      {"exactly at the range is in", {{{11, 0, 0}, false}}, 0},
      {"a hair beyond is out", {{{11.001f, 0, 0}, false}}, -1},
      {"the dead are skipped", {{{1, 0, 0}, true}, {{5, 0, 0}, false}}, 1},
      {"nobody in range", {{{20, 0, 0}, false}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Destroy goes through the map, so the map is cleared last; cleared first, the old enemies
    // would stay in the world with nothing here to find them by.
    for (auto& [k, r] : map->enemyMap)
      if (r.get()) world->destroy(r->node());
    world->flushDestroys();
    map->enemyMap.clear();
    std::vector<Enemy*> es;
    for (auto& [pos, dead] : c.foes) {
      Enemy* e = makeEnemy(pos);
      e->isDead = dead;
      es.push_back(e);
    }
    hero->testTarget();
    EXPECT_EQ(hero->myEnemy.get(), c.locked < 0 ? nullptr : es[size_t(c.locked)]);
  }
}

TEST_F(LockPass, EqualDistancesKeepTheEnemyMetFirst) {
  Enemy* a = makeEnemy({0, 0, 6});
  Enemy* b = makeEnemy({6, 0, 0});
  hero->testTarget();
  // The map walks enemies by identity: the one created first comes first.
  EXPECT_EQ(hero->myEnemy.get(), a->node()->id() < b->node()->id() ? a : b);
}

TEST_F(LockPass, RingsForEveryEnemyInRangeAndPetRangeFlags) {
  Enemy* near = enemyWithRing({5, 0, 0});
  Enemy* mid = enemyWithRing({12, 0, 0});
  // 1.5 x 11 = 16.5 exactly, so this enemy sits on the pet range limit and shows that the limit
  // itself is out.
  Enemy* far = enemyWithRing({16.5f, 0, 0});
  Enemy* dead = enemyWithRing({2, 0, 0});
  dead->isDead = true;
  dead->inShotRange = true;  // flags of its last pass
  hero->testTarget();
  EXPECT_TRUE(near->inShotRange);
  EXPECT_TRUE(near->lockRing->activeSelf());
  EXPECT_FLOAT_EQ(near->dis, 5);
  EXPECT_FALSE(mid->inShotRange);
  EXPECT_FALSE(mid->lockRing->activeSelf());
  EXPECT_TRUE(mid->inPetRange) << "within 1.5 ranges";
  EXPECT_FALSE(far->inPetRange) << "pet range is strictly below 1.5 ranges";
  EXPECT_TRUE(dead->inShotRange) << "the dead keep their last flags";
  EXPECT_FALSE(dead->lockRing->activeSelf());
  // 13 is beyond the shot range of 11, and no other living enemy is nearer than 12, so the lock
  // has to clear.
  near->node()->setPosition({13, 0, 0});
  hero->testTarget();
  EXPECT_FALSE(near->lockRing->activeSelf());
  EXPECT_EQ(hero->myEnemy.get(), nullptr);
}

TEST_F(LineOfFire, AWallStopsTheShotAnotherEnemyDoesNot) {
  Enemy* e = makeEnemy({0, 0, 6});
  // Another enemy right in the line of fire, with a body the ray meets first.
  Enemy* other = makeEnemy({0, 0, 3}, 0, "other");
  // Centred at z 3, the sphere spans z 1.5 to 4.5, well before the target at 6.
  other->node()->addComponent<eng::SphereCollider>()->radius = 1.5f;
  ActorBullet* t = freeTracer();
  sm->shotEnemy(e);
  EXPECT_EQ(t->enemy.get(), e) << "an enemy in the way still lets the shot reach the locked one";
  EXPECT_FLOAT_EQ(t->endPos.z, 6);

  world->destroy(other->node());
  // The id is still read from the node here, so this has to come before flushDestroys.
  map->enemyMap.erase(other->node()->id());
  world->flushDestroys();
  eng::Node* wall = world->createNode("wall");
  wall->setPosition({0, 1, 3});
  wall->localScale = {4, 4, 0.5f};  // a unit box scaled into a wall 0.5 thick
  wall->addComponent<eng::BoxCollider>();
  // With the used tracer dropped from the pool, the next shot has to take the new one.
  sm->actorBulletList.clear();
  t = freeTracer();
  sm->shotEnemy(e);
  EXPECT_EQ(t->enemy.get(), nullptr) << "the wall takes the shot";
  // The near face of the wall: 3 - 0.5 / 2 = 2.75.
  EXPECT_NEAR(t->endPos.z, 2.75f, 0.05f);

  sm->actorBulletList.clear();
  t = freeTracer();
  sm->shotEnemy(nullptr);
  EXPECT_EQ(t->enemy.get(), nullptr);
  EXPECT_NEAR(t->endPos.z, 2.75f, 0.05f) << "a free shot also ends at the wall";

  world->destroy(wall);
  world->flushDestroys();
  sm->actorBulletList.clear();
  t = freeTracer();
  sm->shotEnemy(nullptr);
  EXPECT_NEAR(t->endPos.z, 3 * hero->m_shotRange, 1e-3) << "nothing in the way: three ranges ahead";
}
