// The pet: following and wandering, target choice, attacks, command, hits, poison, death.
#include <fstream>
#include <set>
#include <sstream>

#include "ActorFixture.h"
#include "TempDir.h"
#include "platform/Services.h"
#include "services/SoundIds.h"

namespace {
// The hero is made in SetUp, before a test makes its pet, so that following, commands and
// regeneration have a hero to work with.
class Pet : public ActorTest {
 protected:
  GameActor* hero = nullptr;
  void SetUp() override {
    ActorTest::SetUp();
    hero = makeHero();
  }
  /// Frames in which `e` lost hit points, over `seconds`.
  int blowsOn(Enemy* e, double seconds) {
    int n = 0;
    const double end = eng::Time::time + seconds;
    while (eng::Time::time < end) {
      float before = e->hp;
      frames(1);
      // Hit points are compared around one frame, so two blows landing in the same frame count as
      // one.
      n += e->hp < before;
    }
    return n;
  }
  /// Steps frames while recording every state the pet passes through.
  std::set<int> runStates(GamePet* p, double seconds) {
    // States are sampled after each frame, so a state entered and left within one frame is not
    // recorded.
    std::set<int> seen;
    const double end = eng::Time::time + seconds;
    while (eng::Time::time < end) {
      frames(1);
      seen.insert(p->tstate);
    }
    return seen;
  }
};
}  // namespace

TEST_F(Pet, FarFromTheHeroItFollowsThenWandersNearIt) {
  GamePet* p = makePet({12, 0, 0});
  frames(1);
  EXPECT_EQ(p->tstate, GamePet::STATE_FOLLOWING);
  EXPECT_EQ(p->anim, "run");
  std::set<int> seen = runStates(p, 3);
  EXPECT_TRUE(seen.count(GamePet::STATE_WALK_RANDOM)) << "following ends in wandering within 3";
  EXPECT_LT(eng::distance(p->node()->position(), hero->node()->position()), 6.5f);
}

TEST_F(Pet, WhileFollowingCloseItNeverOutrunsTheHero) {
  GamePet* p = makePet({7, 0, 0});  // pet runs 8, hero 6
  p->changeStateFollowing();
  bool checked = false;
  // The cap of 200 frames keeps the loop from running on if the pet never stops following;
  // `checked` then proves that at least one frame reached the comparison.
  for (int i = 0; i < 200 && p->tstate == GamePet::STATE_FOLLOWING; ++i) {
    const float d = eng::distance(p->node()->position(), hero->node()->position());
    frames(1);
    // d was measured before the frame, so it is the gap the pet started the frame with. The state
    // is tested again because the frame may have ended the following, and the speed need not match
    // then.
    if (p->tstate == GamePet::STATE_FOLLOWING && d < 4) {
      EXPECT_FLOAT_EQ(p->aget.speed, hero->fs->runSpeed);
      checked = true;
    }
  }
  EXPECT_TRUE(checked);
}

TEST_F(Pet, EngagesAnEnemyInPetRangeAndStrikesOncePerSwing) {
  Enemy* e = makeEnemy({4, 0, 0});
  GamePet* p = makePet({0, 0, 1});
  p->m_hit = 1000;  // every blow lands
  run(0.15);  // the lock pass flags the enemy in pet range; the pet searches every 0.1 s
  EXPECT_NE(p->tstate, GamePet::STATE_IDLE);
  EXPECT_EQ(p->enemy.get(), e);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SoundIds::SOUND_WOLF_CRY), 1) << "the chase starts with a cry";
  // Letting the chase run out first keeps the approach out of the 3 s window below, which then
  // holds three swings of 1 s.
  std::set<int> seen = runStates(p, 1.5);
  ASSERT_TRUE(seen.count(GamePet::STATE_ATTACK));
  EXPECT_EQ(blowsOn(e, 3.0), 3) << "one blow per atkDealy (1 s)";
}

TEST_F(Pet, WithTheFightSwitchOffItIgnoresEnemiesNobodyFights) {
  Enemy* e = makeEnemy({2, 0, 0});
  profile().p = false;
  GamePet* p = makePet({0, 0, 1});
  std::set<int> seen = runStates(p, 1);
  // The enemy is flagged as in range, so the missing chase is not a matter of distance.
  EXPECT_TRUE(e->inPetRange);
  EXPECT_FALSE(seen.count(GamePet::STATE_CATCH_ENEMY));
  e->hadEnemy = true;  // now engaged in the fight
  frames(10);
  EXPECT_NE(p->tstate, GamePet::STATE_IDLE);
  EXPECT_EQ(p->enemy.get(), e);
}

TEST_F(Pet, CommandSendsItAtTheLockedEnemyOnce) {
  GamePet* p = makePet({0, 0, 1});
  EXPECT_FALSE(p->commandAttack()) << "nothing locked";
  Enemy* e = makeEnemy({5, 0, 0});
  // The hero's lock is run directly. No frame passes in this test, so the pet cannot pick the
  // enemy by itself and make the command return false.
  hero->testTarget();
  ASSERT_EQ(hero->myEnemy.get(), e);
  EXPECT_TRUE(p->commandAttack());
  EXPECT_EQ(p->tstate, GamePet::STATE_CATCH_ENEMY);
  EXPECT_FALSE(p->commandAttack()) << "it already has a target";
}

TEST_F(Pet, ReachOfRangedAndMeleePets) {
  // In mode 0 the reach grows with the target but stays at least 1: radius 0.5 gives 1 and radius
  // 3 gives 3. In mode 1 it is 1 for both radii.
  struct Case {
    int atkMode;
    float targetRadius, reach;
  } cases[] = {{0, 0.5f, 1}, {0, 3, 3}, {1, 0.5f, 1}, {1, 3, 1}};
  GamePet* p = makePet({0, 0, 1});
  Enemy* e = makeEnemy({5, 0, 0});
  for (const Case& c : cases) {
    ModelPet row = petRow(1, c.atkMode);
    p->mp = &row;
    e->radio = c.targetRadius;
    p->enemy = e;
    EXPECT_FLOAT_EQ(p->reach(), c.reach) << "mode " << c.atkMode << " radius " << c.targetRadius;
    // The row lives only for this pass of the loop, so the pet must let go of it before it goes
    // out of scope.
    p->mp = nullptr;
  }
}

TEST_F(Pet, TargetGoneMidSwingFinishesTheSwingFirst) {
  Enemy* e = makeEnemy({1.2f, 0, 1});
  GamePet* p = makePet({0.5f, 0, 1});
  p->enemy = e;
  p->changeStateAttack();
  // The target dies at 0.2 s, the pet is still in its 1 s swing at 0.7 s, and by 1.05 s the swing
  // is over.
  run(0.2);
  e->isDead = true;
  run(0.5);
  EXPECT_EQ(p->tstate, GamePet::STATE_ATTACK);
  run(0.35);
  EXPECT_EQ(p->tstate, GamePet::STATE_IDLE);
}

TEST_F(Pet, HitsGoThroughArmourAndAFatalOneKillsIt) {
  TempDir dir;
  eng::Services::openAnalytics(dir.file("events.jsonl"), true);
  GamePet* p = makePet({0, 0, 1});  // armour 2
  profile().m_pet_hp = 100;
  p->underAttack(nullptr, 10, false);
  EXPECT_DOUBLE_EQ(profile().m_pet_hp, 100 - 11);  // 3 + 8
  p->underAttack(nullptr, 1000, false);
  EXPECT_TRUE(p->isDead);
  EXPECT_EQ(p->tstate, GamePet::STATE_ON_DIE);
  EXPECT_EQ(p->anim, "dead");
  // Closed before reading, so that the file is complete when it is searched.
  eng::Services::closeAnalytics();
  std::ifstream in(dir.file("events.jsonl"));
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("\"petDead_0\""), std::string::npos);
  const eng::Vec3 pos = p->node()->position();
  // Hit points above zero make the check count: the pet must ignore the hit because it is dead,
  // not because it has nothing left to lose.
  profile().m_pet_hp = 50;
  p->underAttack(nullptr, 10, false);
  EXPECT_DOUBLE_EQ(profile().m_pet_hp, 50) << "a dead pet ignores hits";
  run(1);
  EXPECT_EQ(p->node()->position(), pos);
  EXPECT_EQ(p->tstate, GamePet::STATE_ON_DIE);
}

TEST_F(Pet, SlowingPoisonEndsAtTheDerivedSpeedWithItsTalent) {
  profile().pet.s1 = 2;  // run talent: +4
  GamePet* p = makePet({0, 0, 1});
  ASSERT_FLOAT_EQ(p->run_speed, 12);
  for (int i = 0; i < 10000 && p->posion == 0; ++i) p->setPosion(1, 5);
  ASSERT_EQ(p->posion, 1);
  // 0.75 x 8 gives 6; slowing the talent speed of 12 would give 9.
  EXPECT_FLOAT_EQ(p->run_speed, 0.75f * 8) << "slowed from the row speed";
  run(7.1);  // (5 + 5) x 0.7 s
  EXPECT_EQ(p->posion, 0);
  EXPECT_FLOAT_EQ(p->run_speed, 12) << "the talent bonus comes back with the speed";
}

TEST_F(Pet, PoisonFactorClampsAtZeroAndADamagingPoisonLiftsTheSlow) {
  GamePet* p = makePet({0, 0, 1});
  p->setPosion(1, 40);
  EXPECT_FLOAT_EQ(p->speedReduce, 0);
  EXPECT_FLOAT_EQ(p->run_speed, 0);
  // No frame runs between the two calls, so the speed must be restored by the call itself.
  p->setPosion(2, 41);
  EXPECT_FLOAT_EQ(p->run_speed, 8);  // its derived speed (no talent here)
}

TEST_F(Pet, HeroRegeneratesThePetOutsideFights) {
  GamePet* p = makePet({0, 0, 1});
  profile().m_pet_hp = 50;
  run(1.2);  // one tick (the 0.1 s routine steps in whole frames)
  EXPECT_DOUBLE_EQ(profile().m_pet_hp, 50 + p->m_rec);
  DEF::ON_FIGHT = true;
  // The same time with the fight flag up must add nothing, so the expected value is still that of
  // the first tick.
  run(1.2);
  EXPECT_DOUBLE_EQ(profile().m_pet_hp, 50 + p->m_rec);
}
