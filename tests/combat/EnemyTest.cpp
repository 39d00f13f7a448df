// Enemy behaviour: sight, rally, strikes, hate, poison and cold, going home,
// death and rewards — on code-built enemies in a headless world.
#include <algorithm>
#include <cmath>

#include "CombatFixture.h"

namespace {

// Sight and rally rules. inScope() counts its calls in scopeCheckTime and looks for a target on
// the eleventh, so a test that needs an answer at once sets the counter to 10 and makes a single
// call or update.
class EnemySight : public CombatTest {};

// The hero stands half a unit inside scope from the start, so the ten refusals come from the call
// counter and not from distance. The eleventh call both returns true and records the target in
// hadEnemy and myEnemy.
TEST_F(EnemySight, NoticesTheHeroInsideScopeOnlyOnTheEleventhCall) {
  Enemy* e = addEnemy(5, {0, 0, 0});
  hero->node()->setPosition({e->scope - 0.5f, 0, 0});
  e->scopeCheckTime = 0;
  e->changeStateIdle();
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(e->inScope()) << "call " << i + 1;
  EXPECT_TRUE(e->inScope());
  EXPECT_TRUE(e->hadEnemy);
  EXPECT_EQ(e->myEnemy.get(), hero);
}

// One hundredth of a unit beyond scope is already too far. Two hundred frames leave room for many
// rounds of the eleven-call check, so the refusal is not just a check that has yet to come due.
TEST_F(EnemySight, IgnoresAHeroJustOutsideScope) {
  Enemy* e = addEnemy(5, {0, 0, 0});
  hero->node()->setPosition({e->scope + 0.01f, 0, 0});
  frames(200);
  EXPECT_FALSE(e->hadEnemy);
  EXPECT_NE(e->tstate, Enemy::STATE_CATCH_ENEMY);
}

TEST_F(EnemySight, PetMustBeNearerThanScopeLessOne) {
  // Scope 5 (row scope 5.7 truncated); hero and pet both 4.5 away.
  ModelEnemy r = enemyRow(9);
  // A fractional scope shows the truncation: 5.7 becomes 5, where rounding would give 6 and let
  // the pet in at 4.5, below 6 - 1.
  r.scope = 5.7f;
  DataTableManager::enemyTable.add(r, 9);
  Enemy* e = addEnemy(9, {0, 0, 0});
  EXPECT_EQ(e->scope, 5);
  hero->node()->setPosition({4.5f, 0, 0});
  addPet({-4.5f, 0, 0});
  e->scopeCheckTime = 10;
  ASSERT_TRUE(e->inScope());
  EXPECT_EQ(e->myEnemy.get(), hero);
}

// The rally is driven through update() rather than by calling onCry(), so sight, the change to the
// chase state and the cry are checked as one chain. The distances 7.5 and 8.5 bracket the cry
// range of 8, and an elite joins in although its family differs.
TEST_F(EnemySight, NoticingRalliesOnlyItsFamilyWithinCryRange) {
  // The crier is ordinary, family 0, cry range 8.
  DataTableManager::enemyTable.add(enemyRow(10, 1), 10);  // another family
  struct Case {
    const char* what;
    int row;
    bool elite;
    float distance;
    bool rallied;
  } cases[] = {
      {"same family inside", 5, false, 7.5f, true},
      {"same family outside", 5, false, 8.5f, false},
      {"other family inside", 10, false, 3, false},
      {"elite of another family inside", 3, true, 3, true},
  };
  hero->node()->setPosition({0, 0, 5});
  Enemy* crier = addEnemy(5, {0, 0, 0});
  std::vector<Enemy*> others;
  // Used as an angle in radians, not as a coordinate. Each neighbour moves 0.6 rad further round a
  // circle of its own radius, and since cos² + sin² = 1 its distance to the crier at the origin
  // stays exactly the one in the table.
  float z = -30;
  for (const Case& c : cases) {
    // Each neighbour sits on its own line so only its distance to the crier matters.
    others.push_back(addEnemy(c.row, {c.distance, 0, 0}, c.elite));
    others.back()->node()->setPosition({c.distance * std::cos(z), 0, c.distance * std::sin(z)});
    z += 0.6f;
  }
  // Ten calls are marked as spent, so the one update below makes the eleventh. The counter has to
  // survive changeStateIdle(), or the crier would still be idle at the ASSERT.
  crier->scopeCheckTime = 10;
  crier->changeStateIdle();
  crier->update();
  ASSERT_EQ(crier->tstate, Enemy::STATE_CATCH_ENEMY);
  for (size_t i = 0; i < others.size(); ++i) {
    EXPECT_EQ(others[i]->hadEnemy, cases[i].rallied) << cases[i].what;
    if (cases[i].rallied) {
      EXPECT_EQ(others[i]->myEnemy.get(), hero) << cases[i].what;
    }
  }
}

// Row 10 belongs to family 1 and is not elite, so an ordinary crier of family 0 would leave it
// alone; here the crier's own rank lifts the family rule. onCry() is called directly, which keeps
// sight out of the test.
TEST_F(EnemySight, AnEliteCrierRalliesEveryKind) {
  DataTableManager::enemyTable.add(enemyRow(10, 1), 10);
  Enemy* elite = addEnemy(3, {0, 0, 0}, true);
  Enemy* other = addEnemy(10, {3, 0, 0});
  elite->onCry(hero);
  EXPECT_TRUE(other->hadEnemy);
}

// --- strikes ------------------------------------------------------------------------

class EnemyStrike : public CombatTest {
 protected:
  /// Frames until the enemy enters its attack state; returns that frame's time.
  double untilAttack(Enemy* e) {
    // The cap of 200 frames keeps an enemy that never swings from hanging the run.
    for (int i = 0; i < 200; ++i) {
      frames(1);
      if (e->tstate == Enemy::STATE_ATTACK) return eng::Time::time;
    }
    // ADD_FAILURE() records the failure without leaving the test, so the caller carries on with 0
    // as its start time.
    ADD_FAILURE() << "never attacked";
    return 0;
  }
};

// The blow belongs to a moment inside the swing, not to its start: nothing has landed 0.45 s in,
// and one hit has by 0.55 s. The recorded hit time is then compared with atkStTime, allowing 1.5 /
// 55, about 0.027 s, for whole frames.
TEST_F(EnemyStrike, MeleeBlowLandsAtAtkStTime) {
  driver->lockPass = false;
  Enemy* e = addEnemy(5, {0, 0, 0});
  hero->node()->setPosition({1, 0, 0});
  engage(e, hero);
  double t0 = untilAttack(e);
  run(0.45);
  EXPECT_EQ(hero->hits, 0);
  run(0.1);
  ASSERT_EQ(hero->hits, 1);
  EXPECT_NEAR(hero->hitTimes[0] - t0, e->me->atkStTime, 1.5 / 55);
  EXPECT_FLOAT_EQ(hero->taken, e->m_atk);
  EXPECT_EQ(hero->lastAttacker.get(), e);
}

// Mode 2 changes its volley with distance, one projectile at 4.5 and three at 8. Each mode scales
// the base speed of 14: mode 2 flies at 11.9 and homing mode 3 at 9.8. The checks at 0.45 s and
// 0.55 s bracket the release as in the melee test.
TEST_F(EnemyStrike, RangedModesFireAtAtkStTime) {
  struct Case {
    int mode;
    float distance;
    size_t projectiles;
    float speed;  // of the projectile, ordinary enemy base 14
    bool homing;
  } cases[] = {
      {1, 6, 1, 14, false},
      {2, 4.5f, 1, 14 * 0.85f, false},
      {2, 8, 3, 14 * 0.85f, false},
      {3, 6, 1, 14 * 0.7f, true},
  };
  driver->lockPass = false;
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.distance));
    // Projectiles left over from the previous case would be counted among this one's shots, and an
    // enemy still in the map could take part in the fight, so both are cleared before the next
    // enemy is added.
    for (Bullet* b : world->findObjectsOfType<Bullet>()) world->destroy(b->node());
    map->enemyMap.clear();
    Enemy* e = addEnemy(5, {0, 0, 0}, false, false, 0, c.mode);
    hero->node()->setPosition({c.distance, 0, 0});
    engage(e, hero);
    untilAttack(e);
    run(0.45);
    EXPECT_TRUE(world->findObjectsOfType<Bullet>().empty());
    run(0.1);
    auto shots = world->findObjectsOfType<Bullet>();
    ASSERT_EQ(shots.size(), c.projectiles);
    for (Bullet* b : shots) {
      EXPECT_FLOAT_EQ(b->spd, c.speed);
      EXPECT_EQ(b->follow, c.homing);
      EXPECT_EQ(b->spender.get(), e);
      EXPECT_FLOAT_EQ(b->attack, e->m_atk);
    }
    world->destroy(e->node());
    frames(1);
  }
}

// At speed 14 the shot needs about 0.43 s for 6 units. It leaves roughly 0.5 s into the swing, so
// it is still in the air after 0.6 s and has arrived 0.6 s later.
TEST_F(EnemyStrike, StraightProjectileHitsAStandingHeroAndMissesAMovedOne) {
  driver->lockPass = false;
  Enemy* e = addEnemy(5, {0, 0, 0}, false, false, 0, 1);
  hero->node()->setPosition({6, 0, 0});
  engage(e, hero);
  untilAttack(e);
  run(0.6);
  ASSERT_EQ(world->findObjectsOfType<Bullet>().size(), 1u);
  run(0.6);
  EXPECT_EQ(hero->hits, 1);
  EXPECT_EQ(hero->lastAttacker.get(), e);
  // Next cycle: the hero steps aside right after the shot leaves.
  while (world->findObjectsOfType<Bullet>().empty() && eng::Time::time < 10) frames(1);
  // The hero moves while the shot is in flight. A mode 1 projectile keeps its first direction, so
  // it passes 3 units to the side and the hit count stays at 1.
  hero->node()->setPosition({6, 0, 3});
  run(1.0);
  EXPECT_EQ(hero->hits, 1);
}

// After the sidestep the target is about 6.3 units away, which a homing shot at 9.8 covers in some
// 0.65 s, well inside the 1.5 s allowed. The enemy is frozen once the shot is out, so the single
// hit has to come from that projectile.
TEST_F(EnemyStrike, HomingProjectileFollowsADodgingHero) {
  driver->lockPass = false;
  Enemy* e = addEnemy(5, {0, 0, 0}, false, false, 0, 3);
  hero->node()->setPosition({6, 0, 0});
  engage(e, hero);
  while (world->findObjectsOfType<Bullet>().empty() && eng::Time::time < 10) frames(1);
  e->setCold();  // frozen: no second shot
  hero->node()->setPosition({6, 0, 2});
  run(1.5);
  EXPECT_EQ(hero->hits, 1);
}

// --- hate -----------------------------------------------------------------------------

class EnemyHate : public CombatTest {};

// Hate is a balance: below zero favours the pet, above zero the hero. Pet damage counts 1.3 times,
// so 10 damage gives -13 on the enemy hit. A neighbour shares in it when it is already engaged and
// within 6 units; the idle one at 5 and the engaged one at 6.5 each fail one of those conditions.
TEST_F(EnemyHate, PetHitMovesBalanceAndSpreadsToEngagedNeighbours) {
  RecordingPet* pet = addPet({2, 0, 0});
  Enemy* hit = addEnemy(5, {0, 0, 0});
  Enemy* near = addEnemy(5, {0, 0, 5});     // engaged, within 6
  Enemy* idle = addEnemy(5, {0, 0, -5});    // not engaged
  Enemy* far = addEnemy(5, {6.5f, 0, 0});   // engaged, beyond 6
  engage(near, hero);
  engage(far, hero);
  // A rally would reach the idle neighbour 5 units away and engage it, and it would then no longer
  // stand for the unengaged case.
  hit->cryed = true;  // no rally: only the hate rules act
  hit->underAttack(pet, 10, false);
  EXPECT_FLOAT_EQ(hit->hate, -13);
  EXPECT_FLOAT_EQ(near->hate, -2);
  EXPECT_FLOAT_EQ(idle->hate, 0);
  EXPECT_FLOAT_EQ(far->hate, 0);
  EXPECT_EQ(near->myEnemy.get(), pet);  // balance now favours the pet
}

// Hero damage adds its plain value and pet damage takes off 1.3 times its own. The balance runs 50
// - 1.3 = 48.7, + 1 = 49.7, - 13 = 36.7, - 39 = -2.3. The first hit overrides the sign, which is
// why the pet becomes the target at 48.7; after that the target changes when the sign calls for
// it.
TEST_F(EnemyHate, FirstHitRetargetsTheAttackerLaterHitsOnlyThroughTheBalance) {
  RecordingPet* pet = addPet({2, 0, 0});
  Enemy* e = addEnemy(5, {0, 0, 0});
  engage(e, hero);
  e->hate = 50;
  e->underAttack(pet, 1, false);
  EXPECT_EQ(e->myEnemy.get(), pet) << "the first hit turns the enemy on its attacker";
  EXPECT_FLOAT_EQ(e->hate, 50 - 1.3f);
  e->underAttack(hero, 1, false);  // balance positive and target the pet: the hero takes over
  EXPECT_EQ(e->myEnemy.get(), hero);
  e->underAttack(pet, 10, false);  // 49.7 - 13 > 0: still the hero
  EXPECT_EQ(e->myEnemy.get(), hero);
  e->underAttack(pet, 30, false);  // 36.7 - 39 <= 0: the pet
  EXPECT_EQ(e->myEnemy.get(), pet);
}

// reduceHate() lowers the balance of enemies that are after the hero. From 0 it drops to -20,
// which hands the enemy to the pet at once, while one already on the pet keeps its 0.
TEST_F(EnemyHate, HeroRollMovesHateTowardsThePet) {
  RecordingPet* pet = addPet({2, 0, 0});
  Enemy* e = addEnemy(5, {0, 0, 0});
  Enemy* onPet = addEnemy(5, {0, 0, 3});
  engage(e, hero);
  engage(onPet, pet);
  sm->reduceHate(20);
  EXPECT_FLOAT_EQ(e->hate, -20);
  EXPECT_EQ(e->myEnemy.get(), pet);
  EXPECT_FLOAT_EQ(onPet->hate, 0);
}

// Two frames of ordinary chasing come first, so the death is met in the middle of a fight. The
// switch is found by the enemies' own updates, since the test does nothing but set the flag. A
// balance of 1000 holds the hero as target firmly: at 1.3 per point it takes about 770 pet damage
// to undo.
TEST_F(EnemyHate, KillingThePetTurnsItsEnemiesOnTheHeroWithHate1000) {
  driver->lockPass = false;
  RecordingPet* pet = addPet({8, 0, 0});
  Enemy* a = addEnemy(5, {0, 0, 0});
  Enemy* b = addEnemy(5, {0, 0, 2});
  engage(a, pet);
  engage(b, pet);
  frames(2);
  pet->isDead = true;
  frames(2);
  for (Enemy* e : {a, b}) {
    EXPECT_EQ(e->myEnemy.get(), hero);
    EXPECT_FLOAT_EQ(e->hate, 1000);
  }
}

// Here the pet disappears without isDead ever being set, so the enemy has to cope with a target
// that no longer exists, not just with a dead one.
TEST_F(EnemyHate, APetRemovedFromTheLevelHandsOverToTheHero) {
  driver->lockPass = false;
  RecordingPet* pet = addPet({8, 0, 0});
  Enemy* a = addEnemy(5, {0, 0, 0});
  engage(a, pet);
  world->destroy(pet->node());
  Root::pet = nullptr;
  frames(3);
  EXPECT_EQ(a->myEnemy.get(), hero);
}

// --- poison and cold ----------------------------------------------------------------------

class EnemyStatus : public CombatTest {};

// Each tick takes 6 % of the maximum plus 2, here 75 x 0.06 + 2 = 6.5. By 2.5 s two ticks have
// fallen, leaving 62. The ASSERT on maxHp comes first because the expected loss is worked out from
// 75.
TEST_F(EnemyStatus, PoisonTicksOncePerSecondAndShowsItsNumber) {
  Enemy* e = addEnemy(5, {0, 0, 0});
  ASSERT_FLOAT_EQ(e->maxHp, 75);
  e->setGreenPosion(hero);
  EXPECT_TRUE(e->hadEnemy) << "poison engages the enemy";
  run(2.5);
  EXPECT_FLOAT_EQ(e->hp, 75 - 2 * (75 * 0.06f + 2));
  // Kind 98 is the purple number used for poison. The pool is searched for it because its place
  // among the slots is not fixed.
  bool purple = false;
  for (auto& r : pm->loseBloodEfts)
    if (r && r->eft == 98) purple = true;
  EXPECT_TRUE(purple);
}

// An elite loses 1.5 % of its maximum plus 1 per tick, against 6 % plus 2 for an ordinary enemy.
// The duration of 14 s is read straight after the poisoning, and the run of 14.5 s goes just past
// it.
TEST_F(EnemyStatus, PoisonOnElitesIsWeakerAndShorter) {
  Enemy* e = addEnemy(3, {0, 0, 0}, true);
  e->setGreenPosion(hero);
  EXPECT_FLOAT_EQ(e->posionDealy, 14);
  EXPECT_FLOAT_EQ(e->posionDmg, e->maxHp * 0.015f + 1);
  run(14.5);
  EXPECT_FALSE(e->onPosion);
}

// Immunity comes from two sources: the row's dpoison and dcold flags, and the enemy's own type,
// where type 1 resists cold and type 2 resists poison. Both effects go on the same enemy, so a row
// also shows that resisting one leaves the other working.
TEST_F(EnemyStatus, ImmunitiesTable) {
  ModelEnemy proof = enemyRow(11);
  proof.dpoison = 1;
  proof.dcold = 1;
  DataTableManager::enemyTable.add(proof, 11);
  struct Case {
    const char* what;
    int row;
    bool elite;
    int poisonType;
    bool poisoned;
    bool cooled;
  } cases[] = {
      {"plain", 5, false, 0, true, true},
      {"immune row", 11, false, 0, false, false},
      {"ice type", 5, false, 1, true, false},
      {"poison type", 5, false, 2, false, true},
      {"ice elite", 3, true, 1, true, false},
  };
  for (const Case& c : cases) {
    Enemy* e = addEnemy(c.row, {0, 0, 0}, c.elite, false, c.poisonType);
    e->setGreenPosion(hero);
    e->setCold();
    EXPECT_EQ(e->onPosion, c.poisoned) << c.what;
    // Cold sets onFraze on an ordinary enemy and onCold on an elite, so either flag counts as
    // having been cooled.
    EXPECT_EQ(e->onCold || e->onFraze, c.cooled) << c.what;
  }
}

// The cold lands 0.2 s into the swing, before the blow at about 0.5 s. While frozen the swing
// timer atk_delay must stand still and the animation stay paused; if the timer ran on, the blow
// would fall during the freeze. The checks at 4.5 s and 6.5 s lie on either side of the 5 s thaw.
TEST_F(EnemyStatus, FreezingStopsAnOrdinaryEnemyMidSwingForFiveSeconds) {
  driver->lockPass = false;
  Enemy* e = addEnemy(5, {0, 0, 0});
  hero->node()->setPosition({1, 0, 0});
  engage(e, hero);
  while (e->tstate != Enemy::STATE_ATTACK) frames(1);
  run(0.2);
  e->setCold();
  ASSERT_TRUE(e->onFraze);
  EXPECT_TRUE(e->ani->paused);
  float swing = e->atk_delay;
  run(4.5);
  EXPECT_FLOAT_EQ(e->atk_delay, swing);
  EXPECT_EQ(hero->hits, 0);
  run(2.0);
  EXPECT_FALSE(e->onFraze);
  EXPECT_GE(hero->hits, 1) << "back to fighting after the thaw";
}

// An elite keeps moving at 80 % of bakSpd, and its swing is not stopped as an ordinary enemy's is.
// bakSpd holds the full speed, and run_speed must equal it again once the chill has gone, 5.5 s
// after it was applied.
TEST_F(EnemyStatus, ChillingAnEliteOnlySlowsIt) {
  driver->lockPass = false;
  Enemy* e = addEnemy(3, {0, 0, 0}, true);
  hero->node()->setPosition({8, 0, 0});
  engage(e, hero);
  e->setCold();
  EXPECT_TRUE(e->onCold);
  EXPECT_FALSE(e->onFraze);
  EXPECT_FLOAT_EQ(e->run_speed, e->bakSpd * 0.8f);
  eng::Vec3 before = e->position();
  run(1.0);
  EXPECT_GT(eng::distance(before, e->position()), 0.5f);
  run(4.5);
  EXPECT_FALSE(e->onCold);
  EXPECT_FLOAT_EQ(e->run_speed, e->bakSpd);
}

// --- going home ---------------------------------------------------------------------------

class EnemyGoHome : public CombatTest {};

// The second of chasing gives the enemy some distance to walk back, and the hit gives it damage to
// heal. Health is restored as soon as the return begins, so the second hit can prove it is
// ignored: the value would otherwise drop by 30. With the hero dead, nothing draws the enemy out
// again when it arrives.
TEST_F(EnemyGoHome, HeroDeathSendsItHomeUntouchableAndArrivesHealed) {
  driver->lockPass = false;
  Enemy* e = addEnemy(5, {0, 0, 0});
  hero->node()->setPosition({6, 0, 0});
  e->scopeCheckTime = 10;
  frames(1);
  ASSERT_EQ(e->tstate, Enemy::STATE_CATCH_ENEMY);
  run(1.0);
  e->underAttack(hero, 30, false);
  hero->isDead = true;
  frames(1);
  ASSERT_EQ(e->tstate, Enemy::STATE_GO_BACK);
  EXPECT_FLOAT_EQ(e->hp, e->maxHp);
  e->underAttack(hero, 30, false);
  EXPECT_FLOAT_EQ(e->hp, e->maxHp) << "hits on the way home are ignored";
  run(3.0);
  EXPECT_EQ(e->tstate, Enemy::STATE_IDLE);
  // A walk ends within 0.7 of the home point and not exactly on it, unlike the timeout, which
  // places the enemy there.
  EXPECT_LT(eng::distance(e->position(), e->atkPoint), 0.7f);
  EXPECT_FALSE(e->hadEnemy);
}

// The hero is 50 units off so that sight cannot interrupt the return. Home lies 5 units higher
// than the floor, and the two runs bracket kGoHomeTimeout by half a second each. The final hit
// shows that the protection of the way home ends on this path too.
TEST_F(EnemyGoHome, AnEnemyThatCannotArriveIsPutHomeAfterTheTimeout) {
  hero->node()->setPosition({50, 0, 0});
  Enemy* e = addEnemy(5, {0, 0, 0});
  e->atkPoint = {3, 5, 0};  // another floor: the walk never arrives
  e->changeStateGoBack();
  run(Enemy::kGoHomeTimeout - 0.5);
  EXPECT_EQ(e->tstate, Enemy::STATE_GO_BACK);
  run(1.0);
  EXPECT_EQ(e->tstate, Enemy::STATE_IDLE);
  EXPECT_EQ(e->position(), e->atkPoint);
  e->underAttack(hero, 10, false);
  EXPECT_FLOAT_EQ(e->hp, e->maxHp - 10) << "hittable again";
}

// --- death, blink and reward ----------------------------------------------------------------

class EnemyDeath : public CombatTest {};

// The kill's reward goes through the combat events: with the popups installed it flies as
// a label and is credited; with no screens at all it is still credited.
TEST_F(EnemyDeath, TheRewardFliesWithThePopupsAndIsCreditedWithoutAnyScreen) {
  for (const bool screens : {true, false}) {
    SCOPED_TRACE(screens ? "popups installed" : "no screens");
    // Dropping the handlers stands for a game without screens. It lasts for the rest of the test,
    // so the case with popups has to come first in the loop.
    if (!screens) CombatEvents::reset();
    const int coins = StoreManager::actorInfo.coin, potions = StoreManager::actorInfo.stn;
    Enemy* e = addEnemy(3, {2, 0, 2}, true);  // an elite pays coins or a potion
    frames(1);
    e->underAttack(hero, 1e6f, false);
    run(0.12);
    EXPECT_TRUE(StoreManager::actorInfo.coin > coins || StoreManager::actorInfo.stn > potions);
    // A goldFlyList entry is in use while its enabled flag is false, so a disabled entry means a
    // label in flight. The credit has already been checked above, which shows that it does not
    // wait for the label to land.
    const bool flying =
        std::any_of(pm->goldFlyList.begin(), pm->goldFlyList.end(), [](const auto& g) { return !g.enabled; });
    EXPECT_EQ(flying, screens);
    run(PopupManager::kGoldFlySeconds + 0.1);  // the label lands before the next kill
  }
}

// Follows one elite from the killing blow to its removal. The blow itself pays nothing, and the
// credit shows up within 0.12 s. The coin total is compared again at the very end, so a second
// payment while the body lies or blinks would be noticed.
TEST_F(EnemyDeath, PaysOnTheNextPassLiesTwoSecondsBlinksAndIsRemoved) {
  int coins = StoreManager::actorInfo.coin;
  const int potions = StoreManager::actorInfo.stn;
  Enemy* e = addEnemy(3, {2, 0, 2}, true);
  // The reference becomes empty when the enemy is destroyed, which makes it usable after removal,
  // when the plain pointer no longer is.
  eng::Ref<Enemy> ref = e;
  frames(1);
  e->underAttack(hero, 1e6f, false);
  ASSERT_TRUE(e->isDead);
  EXPECT_EQ(e->tstate, Enemy::STATE_ON_DIE);
  EXPECT_EQ(StoreManager::actorInfo.coin, coins);
  run(0.12);
  int paid = StoreManager::actorInfo.coin - coins;
  if (StoreManager::actorInfo.stn == potions + 1) {
    EXPECT_EQ(paid, 0) << "an elite pays a potion or coins";
  } else {
    EXPECT_GE(paid, 16);  // elite: 2 x city coin 10, -4 .. +1
    EXPECT_LE(paid, 21);
  }
  eng::Vec3 body = e->position();
  run(1.8);
  EXPECT_EQ(e->position(), body) << "the body lies for 2 s";
  // Blink: visible periods shrink by 0.03 s, hidden gaps are 0.1 s.
  std::vector<double> visible;
  bool shown = true;
  double since = -1;
  while (ref && eng::Time::time < 30) {
    frames(1);
    if (!ref) break;
    // A hidden body is moved far down instead of being switched off, so its height tells whether
    // it is showing.
    bool now = ref->position().y > -1000;
    // Timing starts on the frame the blink state is first seen; until then since stays at -1 and
    // changes are not recorded. Each change from shown to hidden then stores one visible period,
    // 0.5 s first and 0.47 s next.
    if (ref->tstate == Enemy::STATE_FLASH && since < 0) since = eng::Time::time;
    if (since >= 0 && now != shown) {
      if (shown) visible.push_back(eng::Time::time - since);
      since = eng::Time::time;
      shown = now;
    }
  }
  EXPECT_FALSE(ref) << "removed after the blink";
  EXPECT_TRUE(map->enemyMap.empty());
  ASSERT_GE(visible.size(), 3u);
  EXPECT_NEAR(visible[0], 0.5, 2.0 / 55);
  EXPECT_NEAR(visible[1], 0.47, 2.0 / 55);
  EXPECT_EQ(StoreManager::actorInfo.coin, coins + paid) << "paid once";
}

// The coins vary from 4 below to 1 above the city coin of 10 times 3 for a boss, 2 for an elite
// and 1 for an ordinary enemy: 26 to 31, 16 to 21 and 6 to 11. The amount is random, so each kind
// is killed 40 times.
TEST_F(EnemyDeath, CoinBoundsByKind) {
  StoreManager::actorInfo.sh = true;
  struct Case {
    bool elite, boss;
    int lo, hi;
  } cases[] = {{false, true, 26, 31}, {true, false, 16, 21}, {false, false, 6, 11}};
  for (const Case& c : cases) {
    for (int i = 0; i < 40; ++i) {
      // The streak counters are static and shared by all enemies, and each kill may change them,
      // so they are set again before every one.
      Enemy::lastNodrop = 6;   // a drop is due
      Enemy::lastNodrop1 = 0;
      Enemy* e = addEnemy(c.boss ? 7 : c.elite ? 3 : 5, {0, 0, 0}, c.elite, c.boss);
      int coins = StoreManager::actorInfo.coin;
      e->deadLogic();
      int paid = StoreManager::actorInfo.coin - coins;
      // Bosses and elites can land here too, when they pay a potion.
      if (paid == 0) continue;  // an ordinary kill may pay energy instead
      EXPECT_GE(paid, c.lo);
      EXPECT_LE(paid, c.hi);
    }
  }
}

// An empty kill raises the shared counter and a drop sets it back to 0, so comparing it before and
// after tells the two apart. The loop runs until six empty kills in a row have come up by chance;
// 200 kills leave ample room for that.
TEST_F(EnemyDeath, SixEmptyKillsAreFollowedByADrop) {
  int empties = 0;
  for (int i = 0; i < 200 && empties < 6; ++i) {
    Enemy* e = addEnemy(5, {0, 0, 0});
    int before = Enemy::lastNodrop;
    e->deadLogic();
    empties = Enemy::lastNodrop > before ? empties + 1 : 0;
  }
  ASSERT_EQ(Enemy::lastNodrop, 6);
  addEnemy(5, {0, 0, 0})->deadLogic();
  EXPECT_EQ(Enemy::lastNodrop, 0) << "the seventh kill always drops";
}

// The ranges are wide because the draws are random: 30 % of 200 is 60 potions and 20 % is 40. A
// due potion involves no chance, so the ordinary rows expect exactly 0 or 200. Both counters are
// set before each kill since a drop resets them.
TEST_F(EnemyDeath, OnlyTheOrdinaryKillsPotionDependsOnSh) {
  // Bosses pay a potion 30 % of the time and elites 20 %, whatever `sh` holds; an
  // ordinary kill whose potion is due pays it only when `sh` is false.
  struct Case {
    const char* kind;
    int id;
    bool elite, boss;
    bool sh;
    int lo, hi;  // potions expected from 200 kills
  } cases[] = {
      {"boss", 7, false, true, true, 35, 90},    {"boss", 7, false, true, false, 35, 90},
      {"elite", 3, true, false, true, 20, 65},   {"elite", 3, true, false, false, 20, 65},
      {"ordinary", 5, false, false, true, 0, 0}, {"ordinary", 5, false, false, false, 200, 200},
  };
  for (const Case& c : cases) {
    StoreManager::actorInfo.sh = c.sh;
    const int stn = StoreManager::actorInfo.stn;
    for (int i = 0; i < 200; ++i) {
      Enemy::lastNodrop = 6;    // a drop is due
      Enemy::lastNodrop1 = 41;  // and it is the potion (ordinary kills)
      addEnemy(c.id, {0, 0, 0}, c.elite, c.boss)->deadLogic();
    }
    const int got = StoreManager::actorInfo.stn - stn;
    EXPECT_GE(got, c.lo) << c.kind << " sh=" << c.sh;
    EXPECT_LE(got, c.hi) << c.kind << " sh=" << c.sh;
  }
}

// actorInfo.cm selects row 1 of the kill table, whose mid names enemy row 7. Killing a boss built
// from that row sets cmf.
TEST_F(EnemyDeath, BossKillMarksTheBountyTarget) {
  ModelKill k;
  k.id = 1;
  k.mid = 7;
  DataTableManager::killTable.add(k, 1);
  StoreManager::actorInfo.cm = 1;
  addEnemy(7, {0, 0, 0}, false, true)->deadLogic();
  EXPECT_TRUE(StoreManager::actorInfo.cmf);
}

// --- set-up -----------------------------------------------------------------------------------

class EnemySetup : public CombatTest {};

// The row works out at (5 - 8) x 0.75 = -2.25, which is raised to 1. Without that floor the enemy
// would start with no health left; with it, a hit of 1 still kills.
TEST_F(EnemySetup, HitPointsNeverStartAtZeroOrBelow) {
  ModelEnemy weak = enemyRow(12);
  weak.hp = 5;  // (5 - 8) x 0.75 < 0
  DataTableManager::enemyTable.add(weak, 12);
  Enemy* e = addEnemy(12, {0, 0, 0});
  EXPECT_FLOAT_EQ(e->maxHp, 1);
  EXPECT_FALSE(e->isDead);
  e->underAttack(hero, 1, false);
  EXPECT_TRUE(e->isDead);
}

// The plain attack is 7.5. Mode 2 gives 7.5 x 1.3 x 0.95, about 9.26, on a cycle of 1.3 x 1.2 =
// 1.56. A poison type costs an ordinary enemy a fifth of its attack but a boss nothing, which is
// why the last row has no 0.8.
TEST_F(EnemySetup, ModifiersByModeAndKind) {
  struct Case {
    bool boss;
    int mode, poison;
    float atk, delay;  // factors of the plain melee values
  } cases[] = {
      {false, 0, 0, 1, 1},           {false, 0, 2, 0.8f, 1},
      // The attack takes the cycle length before the spread and homing stretch it.
      {false, 1, 0, 1.3f, 1.3f},     {false, 2, 0, 1.3f * 0.95f, 1.3f * 1.2f},
      {false, 3, 1, 1.3f * 0.8f * 0.9f, 1.3f * 1.4f}, {true, 3, 2, 1.3f * 0.9f, 1.3f * 1.4f},
  };
  for (const Case& c : cases) {
    Enemy* e = addEnemy(5, {0, 0, 0}, false, c.boss, c.poison, c.mode);
    float plainAtk = 10 * 1 * 1 * 0.75f;
    EXPECT_NEAR(e->m_atk, plainAtk * c.atk, 1e-4) << "mode " << c.mode << " poison " << c.poison;
    EXPECT_NEAR(e->maxAtkDelay, c.delay, 1e-5) << "mode " << c.mode;
    EXPECT_EQ(e->atk_radio, c.mode > 0 ? 9.0f : 1.3f);
  }
}

// init() reports the missing row through its result and also marks the enemy dead, so code that
// waits for living enemies to fall is not held up by this one.
TEST_F(EnemySetup, AnUnknownRowIsLoggedAndLeavesNothingToWaitFor) {
  eng::Node* n = world->createNode("Ghost");
  n->addComponent<MyAnimator>();
  auto* e = n->addComponent<Enemy>();
  EXPECT_FALSE(e->init(99, false, false, 0, 0));
  EXPECT_TRUE(e->isDead);
}

}  // namespace
