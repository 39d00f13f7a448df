// The lock pass and the line of fire.
#include "ActorFixture.h"
#include "actors/Aiming.h"

#if __has_include("platform/Physics.h")
#include "platform/Physics.h"
#define FC_TEST_PHYSICS 1
#endif

namespace {
class LockPass : public ActorTest {
 protected:
  std::vector<TestEnemy*> enemies;
  TestEnemy* pass(float range = 10) {
    return aim::lockPass(enemies, eng::Vec3::zero(), range, [](TestEnemy* e, bool on) {
      e->ringShown = on;
      ++e->ringChanges;
    });
  }
};
class LineOfFire : public ActorTest {};
}  // namespace

TEST_F(LockPass, PicksTheNearestLivingEnemyInRange) {
  struct Case {
    const char* name;
    std::vector<std::pair<eng::Vec3, bool>> foes;  // position, dead
    int locked;                                    // index, -1 = none
  } cases[] = {
      {"nearest of three", {{{0, 0, 8}, false}, {{3, 0, 0}, false}, {{0, 0, -9}, false}}, 1},
      {"exactly at the range is in", {{{10, 0, 0}, false}}, 0},
      {"a hair beyond is out", {{{10.001f, 0, 0}, false}}, -1},
      {"the dead are skipped", {{{1, 0, 0}, true}, {{5, 0, 0}, false}}, 1},
      {"equal distances keep the earlier", {{{0, 0, 6}, false}, {{6, 0, 0}, false}}, 0},
      {"nobody in range", {{{20, 0, 0}, false}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enemies.clear();
    for (auto& [pos, dead] : c.foes) {
      TestEnemy* e = makeEnemy(pos);
      e->isDead = dead;
      enemies.push_back(e);
    }
    EXPECT_EQ(pass(), c.locked < 0 ? nullptr : enemies[size_t(c.locked)]);
  }
}

TEST_F(LockPass, FlagsRingsAndPetRange) {
  enemies = {makeEnemy({5, 0, 0}), makeEnemy({10.5f, 0, 0}), makeEnemy({15, 0, 0}), makeEnemy({2, 0, 0})};
  enemies[3]->isDead = true;
  enemies[3]->inShotRange = true;  // flags of its last pass
  pass();
  pass();  // a second pass changes no ring
  EXPECT_TRUE(enemies[0]->inShotRange);
  EXPECT_TRUE(enemies[0]->ringShown);
  EXPECT_EQ(enemies[0]->ringChanges, 1);
  EXPECT_FLOAT_EQ(enemies[0]->dis, 5);
  EXPECT_FALSE(enemies[1]->inShotRange);
  EXPECT_TRUE(enemies[1]->inPetRange) << "within 1.5 ranges";
  EXPECT_EQ(enemies[1]->ringChanges, 0);
  EXPECT_FALSE(enemies[2]->inPetRange) << "pet range is strictly below 1.5 ranges";
  EXPECT_TRUE(enemies[3]->inShotRange) << "the dead keep their last flags";
  EXPECT_EQ(enemies[3]->ringChanges, 0);
  enemies[0]->node()->setPosition({12, 0, 0});
  pass();
  EXPECT_FALSE(enemies[0]->ringShown);
  EXPECT_EQ(enemies[0]->ringChanges, 2);
}

TEST_F(LineOfFire, ClearLineReachesTheEnemyAndNoEnemyFliesThreeRanges) {
  TestEnemy* e = makeEnemy({0, 0, 6});
  const eng::Vec3 m{0, 1, 0};
  aim::ShotLine s = aim::shotLine(e, m, {0, 0, 1}, 10);
  EXPECT_EQ(s.target, e);
  EXPECT_EQ(s.end, e->getLoseBloodPos());
  s = aim::shotLine(nullptr, m, {1, 0, 0}, 10);
  EXPECT_EQ(s.target, nullptr);
  EXPECT_EQ(s.end, (eng::Vec3{30, 1, 0}));
}

#ifdef FC_TEST_PHYSICS
TEST_F(LineOfFire, AWallStopsTheShotAnotherEnemyDoesNot) {
  eng::Node* wall = world->createNode("wall");
  wall->setPosition({0, 1, 3});
  wall->addComponent<eng::BoxCollider>()->size = {4, 4, 0.5f};
  TestEnemy* e = makeEnemy({0, 0, 6});
  const eng::Vec3 m{0, 1, 0};
  aim::ShotLine s = aim::shotLine(e, m, {0, 0, 1}, 10);
  EXPECT_EQ(s.target, nullptr);
  EXPECT_NEAR(s.end.z, 2.75f, 0.05f) << "ends on the near face of the wall";
  // Nothing locked: the wall ends the straight shot too.
  s = aim::shotLine(nullptr, m, {0, 0, 1}, 10);
  EXPECT_NEAR(s.end.z, 2.75f, 0.05f);
  // An enemy in the way instead of the wall lets the shot through to the locked one.
  world->destroy(wall);
  world->flushDestroys();
  TestEnemy* other = makeEnemy({0, 0, 3}, "other");
  other->node()->addComponent<eng::SphereCollider>()->radius = 1.5f;
  s = aim::shotLine(e, m, {0, 0, 1}, 10);
  EXPECT_EQ(s.target, e);
}
#endif
