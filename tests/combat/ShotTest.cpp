// The hero's shot pipeline and the pet's hits: hit roll, criticals, splash,
// ricochet, tracers with their pool, thrown skills, pet projectiles, lock
// pass and the enemy queries.
#include <cmath>

#include "CombatFixture.h"
#include "platform/Physics.h"
#include "support/ShippedTexts.h"

namespace {

// Follows a shot from lock to damage. The lock pass or the test picks the target, a tracer flies
// to it, and on arrival a hit roll decides between a miss and damage, with splash and ricochet
// coming after. Every fixture but LockPass switches the per-frame lock pass off so that the test's
// own choice of target stands; the lock tests mostly call testTarget themselves. Damage is random,
// so many checks are ranges. Tracers, hit effects and damage numbers sit in shared lists that
// tests read by index, which relies on those lists starting empty.
class HeroHit : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    loadShippedTexts();  // the wording of a critical hit's number
    driver->lockPass = false;
    // Out of the enemies' sight, so none engages before it is hit.
    hero->node()->setPosition({0, 0, -20});
  }
};

TEST_F(HeroHit, EvasionAtTheHitRateMissesButStillEngages) {
  const_cast<ModelCity*>(SceneManager::curCity)->evd = 100;
  Enemy* e = addEnemy(5, {0, 0, 0});
  for (int i = 0; i < 20; ++i) sm->shotTarget(e, 1);
  // A miss still costs 0.001 health, so twenty shots take 0.02 in all; a single real hit would
  // take at least 1.
  EXPECT_NEAR(e->hp, e->maxHp - 20 * 0.001f, 1e-3);
  EXPECT_TRUE(e->hadEnemy);
  EXPECT_EQ(e->myEnemy.get(), hero);
  ASSERT_FALSE(pm->loseBloodEfts.empty());
  EXPECT_EQ(pm->loseBloodEfts[0]->text, "Miss");
}

// Base damage spreads over 9 to 11. A critical multiplies it by 1.5, giving 13.5 to 16.5, and a
// first bounce by 0.7, giving 6.3 to 7.7. A full shot also adds the hero's m_str of 5 to the
// stored 50; the bounce does not.
TEST_F(HeroHit, DamageRangesOfNormalCriticalAndRicochetHits) {
  struct Case {
    const char* what;
    float crit;
    float pct;
    float lo, hi;
    bool stamina;
    const char* prefix;
  } cases[] = {
      {"normal", 0, 1, 9, 11, true, ""},
      {"critical", 100, 1, 13.5f, 16.5f, true, "Crit "},
      {"ricochet", 0, 0.7f, 6.3f, 7.7f, false, ""},
  };
  for (const Case& c : cases) {
    hero->m_crit_rate = c.crit;
    hero->m_str = 5;
    for (int i = 0; i < 30; ++i) {
      Enemy* e = addEnemy(5, {0, 0, 0});
      StoreManager::actorInfo.m_str = 50;
      // Hiding the old numbers frees them for reuse, which puts this hit's text back at index 0.
      for (auto& r : pm->loseBloodEfts) r->hide();
      sm->shotTarget(e, c.pct);
      float dmg = e->maxHp - e->hp;
      EXPECT_GE(dmg, c.lo - 1e-3f) << c.what;
      EXPECT_LE(dmg, c.hi + 1e-3f) << c.what;
      EXPECT_EQ(StoreManager::actorInfo.m_str, c.stamina ? 55 : 50) << c.what;
      EXPECT_EQ(pm->loseBloodEfts[0]->text.rfind(c.prefix, 0), 0u) << c.what;
      world->destroy(e->node());
    }
  }
}

TEST_F(HeroHit, AHitNeverDealsLessThanOne) {
  hero->m_atk = 0.01f;
  Enemy* e = addEnemy(5, {0, 0, 0});
  sm->shotTarget(e, 0.49f);
  EXPECT_FLOAT_EQ(e->maxHp - e->hp, 1);
}

TEST_F(HeroHit, SplashSparesTheTargetAndOtherFloors) {
  Enemy* target = addEnemy(5, {0, 0, 0});
  Enemy* inside = addEnemy(5, {2.9f, 0, 0});
  Enemy* outside = addEnemy(5, {3.1f, 0, 0});
  // Only 1 unit away across the floor, but 4 up, which counts as another floor. The next enemy,
  // 3.9 up, is about 4.03 away in a straight line and is still hit, so the radius of 3 is measured
  // across the floor and height has its own limit.
  Enemy* above = addEnemy(5, {0, 4, 1});
  Enemy* slightlyUp = addEnemy(5, {1, 3.9f, 0});
  sm->attackRangeTarget(hero, {0, 0, 0}, 3, 20, false, target);
  EXPECT_FLOAT_EQ(target->hp, target->maxHp);
  EXPECT_LT(inside->hp, inside->maxHp);
  EXPECT_GE(inside->hp, inside->maxHp - 20);
  EXPECT_FLOAT_EQ(outside->hp, outside->maxHp);
  EXPECT_FLOAT_EQ(above->hp, above->maxHp);
  EXPECT_LT(slightlyUp->hp, slightlyUp->maxHp);
}

TEST_F(HeroHit, BlastGunSplashesAroundTheTargetOnArrival) {
  gun.blast = 3;
  Enemy* target = addEnemy(5, {0, 0, 0});
  Enemy* neighbour = addEnemy(5, {2, 0, 0});
  sm->gunShotBullet(target, {0, 1.2f, -8}, target->getLoseBloodPos());
  run(0.5);
  EXPECT_LT(target->hp, target->maxHp);
  EXPECT_LT(neighbour->hp, neighbour->maxHp);
  EXPECT_GE(neighbour->hp, neighbour->maxHp - hero->m_atk * 0.5f);
}

TEST_F(HeroHit, RicochetHitsAtMostReflectEnemiesWithShrinkingShares) {
  // The count includes the first hit, so three of the four enemies are struck. They stand 3 apart,
  // inside the bounce reach of 6, and each bounce carries 0.7 of the hit before it.
  gun.reflect = 3;
  std::vector<Enemy*> row;
  for (int i = 0; i < 4; ++i) row.push_back(addEnemy(5, {float(i) * 3, 0, 0}));
  sm->gunShotBullet(row[0], {0, 1.2f, -8}, row[0]->getLoseBloodPos());
  run(1.5);
  const float shares[] = {1, 0.7f, 0.49f};
  for (int i = 0; i < 3; ++i) {
    float dmg = row[size_t(i)]->maxHp - row[size_t(i)]->hp;
    EXPECT_GE(dmg, 9 * shares[i] - 1e-3f) << "enemy " << i;
    EXPECT_LE(dmg, 11 * shares[i] + 1e-3f) << "enemy " << i;
  }
  EXPECT_FLOAT_EQ(row[3]->hp, row[3]->maxHp);
  ASSERT_EQ(sm->actorBulletList.size(), 1u);
  ActorBullet* t = sm->actorBulletList[0].get();
  EXPECT_TRUE(t->isFree);
  // The bounce counter has to be back at 1 on release, or the reused tracer would start its next
  // shot with bounces already spent.
  EXPECT_EQ(t->refTime, 1);
  // The pooled tracer bounces again on its next shot.
  float hp3 = row[3]->hp;
  sm->gunShotBullet(row[3], {9, 1.2f, -8}, row[3]->getLoseBloodPos());
  run(1.5);
  EXPECT_EQ(sm->actorBulletList.size(), 1u) << "reused, not a new tracer";
  EXPECT_LT(row[3]->hp, hp3);
  // Enemy 2 lost at least 4.41 to the first shot's second bounce. A further 6.3 at the least,
  // 10.71 in all, shows that the reused tracer bounced.
  EXPECT_LT(row[2]->hp, row[2]->maxHp - 9 * 0.49f - 6.3f + 1e-3f) << "bounced onto its neighbour";
}

TEST_F(HeroHit, RicochetWithNoOtherEnemyEndsTheTracer) {
  gun.reflect = 3;
  Enemy* e = addEnemy(5, {0, 0, 0});
  addEnemy(5, {7, 0, 0});  // beyond 6
  sm->gunShotBullet(e, {0, 1.2f, -8}, e->getLoseBloodPos());
  run(1.0);
  EXPECT_TRUE(sm->actorBulletList[0]->isFree);
}

// --- tracers --------------------------------------------------------------------------

class Tracer : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    driver->lockPass = false;
  }
  static bool finite(eng::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

TEST_F(Tracer, ACloseTargetIsHitInTheSameFrame) {
  Enemy* e = addEnemy(5, {0.5f, 0, 0});
  // No frame runs between the shot and the checks, so the hit has to happen inside this call.
  sm->gunShotBullet(e, {0, 1.2f, 0}, e->getLoseBloodPos());
  EXPECT_LT(e->hp, e->maxHp);
  EXPECT_TRUE(sm->actorBulletList[0]->isFree);
}

// In the first row muzzle and target share x and z, and in the second the speed is 0. Neither
// gives a usable flight time, so the tracer must arrive at once and keep finite coordinates.
TEST_F(Tracer, NoFlightTimeArrivesAtOnceWithoutNaN) {
  struct Case {
    const char* what;
    eng::Vec3 enemyAt;
    float speed;
  } cases[] = {{"target straight below", {0, -3, 0}, 40}, {"no speed", {6, 0, 0}, 0}};
  for (const Case& c : cases) {
    hero->m_bulletSpeed = c.speed;
    Enemy* e = addEnemy(5, c.enemyAt);
    sm->gunShotBullet(e, {0, 1.2f, 0}, e->getLoseBloodPos());
    frames(3);
    ActorBullet* t = sm->actorBulletList.back().get();
    EXPECT_TRUE(t->isFree) << c.what;
    EXPECT_TRUE(finite(t->node()->position())) << c.what;
    EXPECT_LT(e->hp, e->maxHp) << c.what;
    world->destroy(e->node());
    frames(1);
  }
}

TEST_F(Tracer, ATargetThatDiesAndIsMovedAwayIsNotFollowed) {
  Enemy* e = addEnemy(5, {10, 0, 0});
  eng::Vec3 aimed = e->getLoseBloodPos();
  sm->gunShotBullet(e, {0, 1.2f, 0}, aimed);
  frames(2);
  e->underAttack(hero, 1e6f, false);
  e->node()->setPosition(Enemy::kHiddenPos);  // as during its blink
  ActorBullet* t = sm->actorBulletList[0].get();
  for (int i = 0; i < 40 && !t->isFree; ++i) {
    frames(1);
    // The shot starts about 10 units from the aimed point, so a limit of 12 allows the normal
    // flight and fails if the tracer turns toward the hidden position.
    EXPECT_LT(eng::distance(t->node()->position(), aimed), 12.0f);
  }
  EXPECT_TRUE(t->isFree);
}

TEST_F(Tracer, ATargetDestroyedInFlightEndsAtItsLastPoint) {
  Enemy* e = addEnemy(5, {10, 0, 0});
  sm->gunShotBullet(e, {0, 1.2f, 0}, e->getLoseBloodPos());
  frames(2);
  world->destroy(e->node());
  map->enemyMap.clear();
  run(1.0);
  ActorBullet* t = sm->actorBulletList[0].get();
  EXPECT_TRUE(t->isFree);
  EXPECT_LT(std::fabs(t->node()->position().x - 10), 1.0f);
}

TEST_F(Tracer, ASingleUseTracerShowsItsHitEffectWhereItEnded) {
  gun.lizi = 1;
  Enemy* e = addEnemy(5, {6, 0, 0});
  sm->gunShotBullet(e, {0, 1.2f, 0}, e->getLoseBloodPos());
  EXPECT_TRUE(sm->actorBulletList.empty()) << "single-use tracers stay out of the pool";
  run(0.5);
  EXPECT_LT(e->hp, e->maxHp);
  ASSERT_EQ(SceneManager::effectList.size(), 1u);
  eng::Vec3 at = SceneManager::effectList[0]->node()->position();
  EXPECT_NEAR(at.x, 6, 1.0);  // within one frame of flight
  EXPECT_TRUE(world->findObjectsOfType<ActorBullet>().empty()) << "destroyed on release";
}

TEST_F(Tracer, AShotAtAPointShowsTheEffectThereAndHurtsNobody) {
  Enemy* e = addEnemy(5, {5, 0, 5});
  sm->gunShotBullet(nullptr, {0, 1.2f, 0}, {8, 1.2f, 0});
  run(0.5);
  EXPECT_FLOAT_EQ(e->hp, e->maxHp);
  ASSERT_EQ(SceneManager::effectList.size(), 1u);
  EXPECT_NEAR(SceneManager::effectList[0]->node()->position().x, 8, 1e-3);
}

TEST_F(Tracer, ABulletIdWithoutATemplateIsSkipped) {
  gun.bullet = 4;  // only one tracer template is set
  Enemy* e = addEnemy(5, {6, 0, 0});
  eng::LogCapture logs;
  sm->gunShotBullet(e, {0, 1.2f, 0}, e->getLoseBloodPos());
  run(0.5);
  EXPECT_TRUE(sm->actorBulletList.empty());
  EXPECT_TRUE(logs.contains("fires bullet 4"));
  sm->playHitEft(4, {0, 0, 0});
  sm->playHitEft(0, {0, 0, 0});
  EXPECT_TRUE(SceneManager::effectList.empty());
}

TEST_F(Tracer, HitEffectsArePooledByIndexAndHideAfterTheirTime) {
  sm->playHitEft(1, {1, 0, 0});
  ASSERT_EQ(SceneManager::effectList.size(), 1u);
  HitEffect* fx = SceneManager::effectList[0].get();
  EXPECT_TRUE(fx->alive);
  // Reuse needs an idle effect of the same index. The first is still alive, so this call adds a
  // second; after 0.4 s the first is hidden and the third call adds none.
  sm->playHitEft(1, {2, 0, 0});
  EXPECT_EQ(SceneManager::effectList.size(), 2u) << "the first is still showing";
  run(0.4);
  EXPECT_FALSE(fx->alive);
  EXPECT_FALSE(fx->node()->activeSelf());
  sm->playHitEft(1, {3, 0, 0});
  EXPECT_EQ(SceneManager::effectList.size(), 2u) << "an idle effect is reused";
}

// --- thrown skills -----------------------------------------------------------------------------

class ThrownSkill : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    driver->lockPass = false;
    eng::Node* g = world->createNode("Grenade");
    sm->grenade = g->addComponent<ActorGrenade>();
  }
};

// Skill 2 poisons, 3 chills and 5 does damage. The enemy 5 units from the landing point is reached
// and the one 6.5 away is not.
TEST_F(ThrownSkill, EachSkillActsAroundWhereItLands) {
  struct Case {
    int skill;
    bool poisoned, cold, hurt;
  } cases[] = {{2, true, false, false}, {3, false, true, false}, {5, false, false, true}};
  for (const Case& c : cases) {
    map->enemyMap.clear();
    Enemy* target = addEnemy(5, {0, 0, 16});  // beyond sight: nobody moves before landing
    Enemy* near = addEnemy(5, {5, 0, 16});
    Enemy* far = addEnemy(5, {6.5f, 0, 16});
    sm->throwGrenade(target, c.skill);
    run(3.0);
    for (Enemy* e : {target, near}) {
      EXPECT_EQ(e->onPosion, c.poisoned) << "skill " << c.skill;
      EXPECT_EQ(e->onFraze, c.cold) << "skill " << c.skill;
      if (c.hurt) {
        // Skill 5 takes at least 15 percent of maximum health plus 30: an enemy with 200 would
        // lose 60 or more.
        EXPECT_LE(e->hp, e->maxHp - e->maxHp * 0.15f - 30 + 1e-3f) << "skill " << c.skill;
      }
    }
    EXPECT_FALSE(far->onPosion) << "skill " << c.skill;
    EXPECT_FALSE(far->onFraze) << "skill " << c.skill;
    EXPECT_FLOAT_EQ(far->hp, far->maxHp) << "skill " << c.skill << " pos " << far->position().x << "," << far->position().z;
    // The manager holds one grenade, so it has to be at rest before the next row throws it again.
    EXPECT_FALSE(sm->grenade->flying);
    for (Enemy* e : {target, near, far}) world->destroy(e->node());
    frames(1);
  }
}

TEST_F(ThrownSkill, WithoutATargetItFliesTheShotRangeForward) {
  Enemy* e = addEnemy(5, {0, 0, 10});  // straight ahead at the shot range
  sm->throwGrenade(nullptr, 5);
  run(3.0);
  EXPECT_LT(e->hp, e->maxHp);
}

// --- creature projectiles and pet hits ------------------------------------------------------------

class PetHit : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    driver->lockPass = false;
    hero->node()->setPosition({40, 0, 0});
    pet = addPet({0, 0, -6});
    pet->m_atk = 1;
    pet->m_hit = 100;
  }
  RecordingPet* pet = nullptr;
};

TEST_F(PetHit, AMeleePetHitDealsAtLeastOne) {
  Enemy* e = addEnemy(5, {0, 0, 0});
  sm->enemyUnderPetAttack(e, pet);
  EXPECT_FLOAT_EQ(e->maxHp - e->hp, 1);
  EXPECT_EQ(e->myEnemy.get(), pet);
}

TEST_F(PetHit, AMissIsCreditedToThePetThatAttacked) {
  eng::Node* n = world->createNode("OtherPet");
  auto* other = n->addComponent<RecordingPet>();
  other->init();
  // A hit rate this low forces the miss. The fixture's own pet is present too, so the credit must
  // follow the argument and not the pet the hero has.
  other->m_hit = -1000;
  Enemy* e = addEnemy(5, {0, 0, 0});
  sm->enemyUnderPetAttack(e, other);
  EXPECT_EQ(e->myEnemy.get(), other);
}

TEST_F(PetHit, AProjectileCarriesThePetsFiguresFromItsLaunch) {
  pet->m_atk = 20;
  Enemy* e = addEnemy(5, {0, 0, 3});
  sm->bulletShot(pet, pet->position(), 1, e, 7, 5);
  pet->m_hit = -1000;  // changed after launch: must not turn the shot into a miss
  run(1.5);
  EXPECT_GE(e->maxHp - e->hp, 20 * 0.7f - 1e-3f);
}

TEST_F(PetHit, AProjectileOfAPetThatWasReplacedIsDropped) {
  Enemy* e = addEnemy(5, {0, 0, 3});
  sm->bulletShot(pet, pet->position(), 1, e, 7, 5);
  frames(2);
  world->destroy(pet->node());
  // The new pet stands where the old one did, so a projectile that looked up the current pet could
  // still strike and engage; it has to be dropped with its owner.
  addPet({0, 0, -6});
  run(1.5);
  EXPECT_FLOAT_EQ(e->hp, e->maxHp);
  EXPECT_FALSE(e->hadEnemy);
  EXPECT_TRUE(world->findObjectsOfType<Bullet>().empty());
}

TEST_F(PetHit, ProjectilesExpireAfterTheirRange) {
  Enemy* e = addEnemy(5, {0, 0, 0});
  hero->node()->setPosition({30, 0, 0});
  sm->bulletShot(e, {0, 1.5f, 0}, 5, hero, 6, 1);  // range 5 at speed 6: gone after 0.83 s
  // At 0.7 s the projectile has flown 4.2 of its 5 units; at 1.0 s it is past the end. The hero,
  // 30 away, is out of its range.
  run(0.7);
  EXPECT_EQ(world->findObjectsOfType<Bullet>().size(), 1u);
  run(0.3);
  EXPECT_TRUE(world->findObjectsOfType<Bullet>().empty());
  EXPECT_EQ(hero->hits, 0);
}

// --- lock pass and queries -------------------------------------------------------------------------

class LockPass : public CombatTest {};

TEST_F(LockPass, LocksTheNearestInRangeAndFlagsPetRange) {
  Enemy* edge = addEnemy(5, {10, 0, 0});
  Enemy* beyond = addEnemy(5, {0, 0, 10.01f});
  Enemy* petOnly = addEnemy(5, {-14.9f, 0, 0});
  // The shot limit is probed closely: 10 is in range and 10.01 is not, though it keeps the pet
  // flag, as does 14.9. An enemy can thus be open to the pet and not to the hero.
  sm->testTarget();
  EXPECT_EQ(hero->myEnemy.get(), edge) << "exactly at the range is locked";
  EXPECT_TRUE(edge->inShotRange);
  EXPECT_TRUE(edge->lockRing->activeSelf());
  EXPECT_FALSE(beyond->inShotRange);
  EXPECT_FALSE(beyond->lockRing->activeSelf());
  EXPECT_TRUE(beyond->inPetRange);
  EXPECT_TRUE(petOnly->inPetRange);
  EXPECT_EQ(sm->getNearEnemy(), edge);
}

TEST_F(LockPass, EqualDistancesKeepTheEarlierEnemy) {
  Enemy* first = addEnemy(5, {5, 0, 0});
  // The second enemy is exactly as far, and only a strictly nearer one may take the lock, which
  // keeps it from switching between equals.
  addEnemy(5, {-5, 0, 0});
  sm->testTarget();
  EXPECT_EQ(hero->myEnemy.get(), first);
  std::vector<uint64_t> none;
  EXPECT_EQ(sm->getOneNearTarget({0, 0, 0}, 5, none), first);
  std::vector<uint64_t> skipFirst{first->node()->id()};
  EXPECT_NE(sm->getOneNearTarget({0, 0, 0}, 5, skipFirst), first);
}

TEST_F(LockPass, NothingInRangeUnlocksAndAKillRelocksAtOnce) {
  Enemy* a = addEnemy(5, {3, 0, 0});
  Enemy* b = addEnemy(5, {6, 0, 0});
  sm->testTarget();
  ASSERT_EQ(hero->myEnemy.get(), a);
  // No testTarget call follows, so the kill itself has to pick the next target.
  a->underAttack(hero, 1e6f, false);
  EXPECT_EQ(hero->myEnemy.get(), b);
  b->node()->setPosition({40, 0, 0});
  sm->testTarget();
  EXPECT_EQ(hero->myEnemy.get(), nullptr);
}

TEST_F(LockPass, FightStateNeedsACityAndAnEngagedLivingEnemy) {
  // An enemy that exists but has not engaged makes no fight. Leaving the city ends the state even
  // with the enemy still engaged.
  Enemy* e = addEnemy(5, {30, 0, 0});
  EXPECT_FALSE(sm->isFightState());
  engage(e, hero);
  EXPECT_TRUE(sm->isFightState());
  EXPECT_EQ(sm->getRandomFightingEnemy(), e);
  SceneManager::curCity = nullptr;
  EXPECT_FALSE(sm->isFightState());
}

TEST_F(LockPass, AWallStopsTheShotAnotherEnemyDoesNot) {
  driver->lockPass = false;
  Enemy* locked = addEnemy(5, {0, 0, 12});
  locked->node()->addComponent<eng::CapsuleCollider>()->center = {0, 1, 0};
  Enemy* between = addEnemy(5, {0, 0, 6});
  // The collider puts this enemy bodily in the line of fire, so the test shows the shot passing an
  // enemy and not an empty path.
  between->node()->addComponent<eng::CapsuleCollider>()->center = {0, 1, 0};
  sm->shotEnemy(locked);
  run(1.0);
  EXPECT_LT(locked->hp, locked->maxHp) << "an enemy in the way lets the shot through";
  EXPECT_FLOAT_EQ(between->hp, between->maxHp);
  float hp = locked->hp;
  eng::Node* wall = world->createNode("Wall");
  wall->setPosition({0, 1, 3});
  wall->addComponent<eng::BoxCollider>()->size = {4, 3, 0.3f};
  sm->shotEnemy(locked);
  run(1.0);
  EXPECT_FLOAT_EQ(locked->hp, hp) << "the wall takes the shot";
  // The wall is centred at z 3 and 0.3 thick, so its near face lies at 3 minus 0.15, or 2.85.
  EXPECT_NEAR(SceneManager::effectList.back()->node()->position().z, 2.85f, 0.2f);
}

TEST_F(LockPass, ShotsWithoutATargetGoStraightAhead) {
  sm->shotEnemy(nullptr);
  run(1.0);
  ASSERT_EQ(SceneManager::effectList.size(), 1u);
  eng::Vec3 at = SceneManager::effectList[0]->node()->position();
  // An aimless shot flies three times the shot range: 30 units at a range of 10.
  EXPECT_NEAR(at.z, 3 * hero->m_shotRange, 0.5);
}

}  // namespace
