// Derived stats of hero and pet from their rows and talent ranks.
#include "ActorFixture.h"

namespace {
// The row ids and talent ranks come first, then the stats expected from them. shotDelay is
// compared with both m_shot_delay and m_str.
struct HeroCase {
  const char* name;
  int gun, hero;
  Hero gunRanks, heroRanks;  // only s1..s5 are read
  int maxEngry;
  float engryRec, shotRange, crit, shotDelay, atk, walk, maxHp, rec, armor, strRec, roll;
};

// The id is left for the caller to set, since the same ranks can go with any row.
Hero ranks(int a, int b, int c, int d, int e) {
  Hero h;
  h.s1 = a, h.s2 = b, h.s3 = c, h.s4 = d, h.s5 = e;
  return h;
}

class HeroStats : public ActorTest {};
}  // namespace

TEST_F(HeroStats, FromRowsAndTalentRanks) {
  // The attack bonus is shared out over the shots of one second. Gun 2 fires every 0.25 s, so a
  // bonus of 15 adds 3.75 to 20 and gives 23.75; gun 3 fires six shots, so a bonus of 10 adds 10 /
  // 6 to 30.
  const HeroCase cases[] = {
      {"stage 1, no talents", 1, 1, ranks(0, 0, 0, 0, 0), ranks(0, 0, 0, 0, 0),
       100, 2, 11, 5, 0.5f, 10, 6, 100, 3, 5, 1, 7},
      {"gun 2 hero 3, mixed ranks", 2, 3, ranks(3, 1, 2, 2, 3), ranks(2, 3, 1, 0, 1),
       203, 6, 12.72f, 18, 0.25f, 23.75f, 9, 303, 10.5f, 15, 5.5f, 8.8f},
      {"gun 3 hero 2, talent spread over 6 shots", 3, 2, ranks(1, 0, 3, 0, 2), ranks(3, 0, 0, 3, 0),
       301, 6, 14.17f, 15, 1.0f / 6, 30 + 10.0f / 6, 8.5f, 200, 6, 16, 2, 9.7f},
  };
  for (const HeroCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One test runs through several heroes, so the profile left by the one before has to go first.
    StoreManager::reset();
    Hero g = c.gunRanks, h = c.heroRanks;
    g.id = c.gun;
    h.id = c.hero;
    profile().gun = g;
    profile().hero = h;
    profile().m_eng = 1e6;  // both are clamped to the new maxima
    profile().m_hp = 1e6;
    GameActor* a = makeHero();
    EXPECT_EQ(a->m_max_engry, c.maxEngry);
    EXPECT_FLOAT_EQ(a->m_engry_rec, c.engryRec);
    EXPECT_NEAR(a->m_shotRange, c.shotRange, 1e-4);
    EXPECT_FLOAT_EQ(a->m_crit_rate, c.crit);
    EXPECT_FLOAT_EQ(a->m_shot_delay, c.shotDelay);
    EXPECT_FLOAT_EQ(a->m_str, c.shotDelay);
    EXPECT_NEAR(a->m_atk, c.atk, 1e-4);
    EXPECT_FLOAT_EQ(a->m_atk_pct, 1);
    EXPECT_FLOAT_EQ(a->m_hit_rate, 90);
    EXPECT_FLOAT_EQ(a->m_bulletSpeed, 30);
    EXPECT_FLOAT_EQ(a->m_walk_speed, c.walk);
    EXPECT_FLOAT_EQ(a->maxHp, c.maxHp);
    EXPECT_FLOAT_EQ(a->m_rec, c.rec);
    EXPECT_FLOAT_EQ(a->m_armor, c.armor);
    EXPECT_FLOAT_EQ(a->m_str_rec, c.strRec);
    EXPECT_FLOAT_EQ(a->fs->runSpeed, c.walk);
    EXPECT_NEAR(a->fs->rollSpeed, c.roll, 1e-5);
    EXPECT_DOUBLE_EQ(profile().m_eng, c.maxEngry);
    EXPECT_DOUBLE_EQ(profile().m_hp, c.maxHp);
    // The destroy is carried out by the flush; without it the old hero would still be in the world
    // when the next one is made.
    world->destroy(a->node());
    world->flushDestroys();
  }
}

TEST_F(HeroStats, StoreCapsFollowTheLiveHero) {
  profile().gun.id = 2;
  GameActor* a = makeHero();
  profile().m_eng = 150;
  StoreManager::addEngry(1000);
  EXPECT_DOUBLE_EQ(profile().m_eng, a->m_max_engry);  // 200, not the profile default
  profile().m_hp = 10;
  // Both additions overshoot by far, so the result is the cap itself: 150 + 1000 energy stops at
  // 200.
  StoreManager::addHp(1000);
  EXPECT_DOUBLE_EQ(profile().m_hp, a->maxHp);
}

TEST_F(HeroStats, PetFromRowAndTalents) {
  ModelPet slowSwing = petRow(3);
  slowSwing.atkDealy = 0.5f;  // the attack talent is spread over the swings of one second
  // The table is refilled by hand so that stage 3 finds the changed row; the second argument of
  // add is the id that the profile's pet refers to.
  DataTableManager::petTable.clear();
  DataTableManager::petTable.add(petRow(2), 2);
  DataTableManager::petTable.add(slowSwing, 3);
  // In the stage 2 case, s1 = 1 adds 2 to a run speed of 8, s2 = 2 adds 8 to 400 hit points, and
  // s4 = 3 adds 24 to an attack of 16.
  struct Case {
    int stage;
    Hero r;
    float run, maxHp, rec, atk, armor;
  } cases[] = {
      {2, ranks(1, 2, 0, 3, 1), 10, 408, 2, 16 + 24, 4 + 10},
      {3, ranks(0, 0, 0, 1, 0), 8, 600, 2, 24 + 8 / 0.5f, 6},
  };
  // The hero is made once and outlives the loop; only the pet is replaced between the cases.
  makeHero();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    Hero r = c.r;
    r.id = c.stage;
    profile().pet = r;
    profile().m_pet_hp = 1e6;
    // The profile must be filled in before this, because the stats checked below are derived as
    // the pet is made.
    GamePet* p = makePet({});
    EXPECT_TRUE(p->isPet);
    EXPECT_FLOAT_EQ(p->run_speed, c.run);
    EXPECT_FLOAT_EQ(p->move_speed, 2);
    EXPECT_FLOAT_EQ(p->maxHp, c.maxHp);
    EXPECT_FLOAT_EQ(p->m_rec, c.rec);
    EXPECT_FLOAT_EQ(p->m_atk, c.atk);
    EXPECT_FLOAT_EQ(p->m_armor, c.armor);
    EXPECT_FLOAT_EQ(p->m_crit, 0);
    EXPECT_FLOAT_EQ(p->m_hit, 80);
    EXPECT_DOUBLE_EQ(profile().m_pet_hp, c.maxHp);
    world->destroy(p->node());
    world->flushDestroys();
  }
}
