// The hero: firing and energy, regeneration, skills, armour, poison and death.
#include <fstream>
#include <sstream>

#include "ActorFixture.h"
#include "TempDir.h"
#include "platform/Services.h"
#include "services/SoundIds.h"

namespace {
// Runs the hero through firing, regeneration, skills, damage and poison in simulated time. Hit
// points, energy and stamina live in the shared profile, which tests set to a known value, then
// let time pass and compare. The tips, sounds, hits, damages and skillLocks lists record what the
// hero reports to the outside. Many checks depend on when shots and regeneration ticks fall, so
// the lengths passed to run are chosen to end between two of them.
class HeroFire : public ActorTest {};
class HeroSkills : public ActorTest {};
class HeroDamage : public ActorTest {};
class HeroRegen : public ActorTest {};

/// Poisons until the chance draw lets it take (deterministic under the seed).
void poisonUntilTaken(GameActor* a, int type, int rank) {
  // Rank 0 takes in 11 draws of 100, so 10000 tries are ample; the bound stops an endless loop if
  // the poison can never take.
  for (int i = 0; i < 10000 && a->posion != type; ++i) a->setPosion(type, rank);
  // A fatal assertion in a helper leaves just the helper; the calling test goes on.
  ASSERT_EQ(a->posion, type);
}
}  // namespace

// --- firing and energy -------------------------------------------------------------

TEST_F(HeroFire, TapFiresExactlyOneShotAfterTheRaiseDelay) {
  GameActor* a = makeHero();
  profile().m_eng = 50;
  a->shotBtnDown();
  // The shot is owed from the press on, so releasing early must neither cancel it nor leave the
  // hero firing.
  a->shotBtnUp();  // released before any shot left
  EXPECT_EQ(a->state, GameActor::STATE_FIRE_STAND);
  run(0.18);
  EXPECT_DOUBLE_EQ(profile().m_eng, 50) << "no shot before 0.2 s";
  run(0.1);
  EXPECT_DOUBLE_EQ(profile().m_eng, 49) << "one shot";
  EXPECT_EQ(a->state, GameActor::STATE_IDLE);
  EXPECT_TRUE(a->shotStat) << "the gun stays raised";
  run(0.6);  // (before the first regeneration tick)
  EXPECT_DOUBLE_EQ(profile().m_eng, 49) << "still one shot";
}

TEST_F(HeroFire, HeldFireKeepsCadenceStopsWithoutEnergyAndResumesAfterARefill) {
  GameActor* a = makeHero();  // gun 1: 2 shots per second, cost 1
  profile().m_eng = 3;
  a->shotBtnDown();
  run(1.3);  // shots at 0.2, 0.7, 1.2
  EXPECT_EQ(a->shotNum, 3);
  EXPECT_DOUBLE_EQ(profile().m_eng, 0) << "energy equal to the cost allows the shot and leaves 0";
  EXPECT_TRUE(tips.empty());
  run(1.0);  // cadence steps at 1.7 and 2.2 find no energy
  EXPECT_EQ(a->shotNum, 3);
  EXPECT_EQ(tips, (std::vector<int>{GameActor::TIP_NO_ENERGY, GameActor::TIP_NO_ENERGY}));
  EXPECT_EQ(a->state, GameActor::STATE_FIRE_STAND);
  EXPECT_DOUBLE_EQ(profile().m_eng, 0) << "no regeneration while firing";
  // The next cadence step falls at 2.7 s and this run covers 2.3 to 2.8, so exactly one shot uses
  // the new energy.
  a->addEngry(2);  // a pick-up
  run(0.5);
  EXPECT_EQ(a->shotNum, 4) << "firing resumes by itself";
  a->shotBtnUp();
  EXPECT_EQ(a->state, GameActor::STATE_IDLE);
  // Taken after the release, since the fourth shot has already lowered the energy.
  const double before = profile().m_eng;
  run(1.1);
  EXPECT_DOUBLE_EQ(profile().m_eng, before + a->m_engry_rec) << "released: regeneration works again";
}

TEST_F(HeroFire, PressWithoutEnergyShowsTheTipAndStaysIdle) {
  GameActor* a = makeHero();
  profile().m_eng = 0.5;  // below the cost of 1
  a->shotBtnDown();
  EXPECT_EQ(tips, std::vector<int>{GameActor::TIP_NO_ENERGY});
  EXPECT_EQ(a->state, GameActor::STATE_IDLE);
  // The press is remembered although no shot was possible.
  EXPECT_TRUE(a->fireKeyDown);
}

TEST_F(HeroFire, ShotsGoToTheLockedEnemyOrStraightAhead) {
  GameActor* a = makeHero();  // range 11
  Enemy* e = makeEnemy({0, 0, 5});
  ActorBullet* first = freeTracer();
  frames(1);  // the lock pass
  ASSERT_EQ(a->myEnemy.get(), e);
  a->shotBtnDown();
  run(0.25);
  EXPECT_FALSE(first->isFree);
  EXPECT_TRUE(first->chasing);
  EXPECT_FLOAT_EQ(first->endPos.z, 5);
  e->node()->setPosition({0, 0, 30});  // out of range: the next pass unlocks
  sm->actorBulletList.clear();  // the first tracer may be back in the pool by then
  ActorBullet* second = freeTracer();
  // The second shot is due at 0.7 s; this run ends at 0.75, after the lock pass has dropped the
  // distant enemy.
  run(0.5);
  EXPECT_EQ(a->myEnemy.get(), nullptr);
  EXPECT_FALSE(second->isFree);
  EXPECT_FALSE(second->chasing);
  EXPECT_NEAR(second->endPos.z, 3 * a->m_shotRange, 1e-3) << "three ranges straight ahead";
}

// --- regeneration ----------------------------------------------------------------------

TEST_F(HeroRegen, HitPointsOnlyOutsideFightsAndWhenNotPoisoned) {
  GameActor* a = makeHero();  // recovery 3, stamina 1 per tick
  profile().m_hp = 50;
  profile().m_str = 50;
  DEF::ON_FIGHT = true;
  // Two ticks fit in 2.3 s: stamina goes from 50 to 52 while hit points wait for the fight to end.
  run(2.3);  // ticks a little over 1 s apart (the 0.1 s routine steps in whole frames)
  EXPECT_DOUBLE_EQ(profile().m_hp, 50);
  EXPECT_DOUBLE_EQ(profile().m_str, 52) << "stamina regenerates in a fight";
  DEF::ON_FIGHT = false;
  run(1.2);
  EXPECT_DOUBLE_EQ(profile().m_hp, 53);
  // Type 1 slows without ticking damage, so unchanged hit points mean that regeneration stopped,
  // not that the two cancelled out.
  poisonUntilTaken(a, 1, 0);
  const double hp = profile().m_hp;
  run(1.0);
  EXPECT_DOUBLE_EQ(profile().m_hp, hp);
}

TEST_F(HeroRegen, RequestsASaveOnceFiveSecondsPassedSinceTheLastWrite) {
  makeHero();
  // Both values are static and may hold what an earlier test left.
  StoreManager::saveFlag = false;
  StoreManager::saveTime = 0;
  run(4.5);
  EXPECT_FALSE(StoreManager::saveFlag);
  run(1.6);
  EXPECT_TRUE(StoreManager::saveFlag);
}

// --- skills ---------------------------------------------------------------------------------

TEST_F(HeroSkills, RapidFireChangesTheCadenceForSixSecondsAndRestoresItExactly) {
  GameActor* a = makeHero();  // gun 1: 2 shots per second
  a->addBuff(1);
  // The rate rises from 2 to 3.2 shots per second, so the delay falls from 0.5 to 0.3125 s.
  EXPECT_FLOAT_EQ(a->m_shot_delay, 1 / 3.2f);
  EXPECT_FLOAT_EQ(a->m_str, 1 / 3.2f);
  EXPECT_FLOAT_EQ(a->m_atk_pct, 0.75f);
  EXPECT_FLOAT_EQ(a->m_bulletSpeed, 34);
  EXPECT_EQ(sounds.back(), SoundIds::SOUND_CAST_SKILL);
  run(5.9);
  EXPECT_FLOAT_EQ(a->m_shot_delay, 1 / 3.2f);
  // Reaches 6.1 s, just past the end of the effect.
  run(0.2);
  EXPECT_FLOAT_EQ(a->m_shot_delay, 0.5f);
  EXPECT_FLOAT_EQ(a->m_str, 0.5f);
  EXPECT_FLOAT_EQ(a->m_atk_pct, 1);
  EXPECT_FLOAT_EQ(a->m_bulletSpeed, 30);
  // A negative time means the effect is not running.
  EXPECT_LT(a->buff1Time, 0);
}

TEST_F(HeroSkills, RollMovesAtRollSpeedGivesStaminaLocksTheBarAndResumesHeldFire) {
  GameActor* a = makeHero();
  profile().m_str = 40;
  // Pressed before the roll and not released, which is what brings the fire state back at its end.
  a->shotBtnDown();
  a->addBuff(0);
  EXPECT_EQ(a->state, GameActor::STATE_ROLL);
  EXPECT_DOUBLE_EQ(profile().m_str, 41);
  EXPECT_EQ(skillLocks, std::vector<bool>{true});
  const eng::Vec3 start = a->node()->position();
  run(0.5);
  const float moved = eng::distance(a->node()->position(), start);
  EXPECT_NEAR(moved, a->fs->rollSpeed * 0.5f, a->fs->rollSpeed * 0.05f);
  // The clip event is sent by hand; it, and not elapsed time, ends the roll and unlocks the bar.
  EXPECT_TRUE(a->fs->onAnimationEvent("RollEnd"));
  EXPECT_EQ(skillLocks, (std::vector<bool>{true, false}));
  EXPECT_EQ(a->state, GameActor::STATE_FIRE_STAND) << "the held button fires again";
}

TEST_F(HeroSkills, ThrownSkillsReleaseAtTheClipEventAndEndAtItsEnd) {
  GameActor* a = makeHero();
  Enemy* e = makeEnemy({0, 0, 4});
  eng::Node* gn = world->createNode("grenade");
  gn->setActive(false);
  ActorGrenade* g = gn->addComponent<ActorGrenade>();
  sm->grenade = g;
  frames(1);  // the lock pass
  const std::pair<int, int> kinds[] = {{2, ActorGrenade::MODE_POISON}, {3, ActorGrenade::MODE_ICE},
                                       {5, ActorGrenade::MODE_BLAST}};
  for (auto [id, mode] : kinds) {
    SCOPED_TRACE(id);
    // Cleared so that the target found below was set by this throw and not the one before.
    g->enemy = nullptr;
    a->addBuff(id);
    EXPECT_EQ(a->state, GameActor::STATE_GRENADE);
    EXPECT_EQ(a->skillBullet, id);
    EXPECT_EQ(sounds.back(), SoundIds::SOUND_CRY_3);
    EXPECT_EQ(skillLocks.back(), true);
    // Nothing is thrown on the cast itself; the grenade gets its enemy and mode at this clip
    // event.
    a->fs->onAnimationEvent("throwGrenade");
    EXPECT_EQ(g->enemy.get(), e);
    EXPECT_EQ(g->mode, mode);
    a->fs->onAnimationEvent("throwGrenadeEnd");
    EXPECT_EQ(a->state, GameActor::STATE_IDLE);
    EXPECT_EQ(skillLocks.back(), false);
  }
}

TEST_F(HeroSkills, ShieldIgnoresHitsButNotPoisonTicksForFiveSeconds) {
  GameActor* a = makeHero();
  profile().m_hp = 100;
  a->addBuff(4);
  a->underAttack(nullptr, 50, false);
  EXPECT_DOUBLE_EQ(profile().m_hp, 100);
  EXPECT_EQ(hits, 1) << "the HUD still flashes";
  a->setPosion(2, 40);  // rank 40 always takes
  run(1.5);
  EXPECT_LT(profile().m_hp, 100);
  // 5.5 s in all, past the shield's five.
  run(4.0);
  const double hp = profile().m_hp;
  // The poison is ended first so that the loss checked next comes from the hit alone.
  a->endPoison();
  a->underAttack(nullptr, 50, false);
  EXPECT_LT(profile().m_hp, hp) << "the shield is over";
}

TEST_F(HeroSkills, RollDodgesAboutHalfOfTheHits) {
  GameActor* a = makeHero();
  a->addBuff(0);
  profile().m_hp = 1e6;
  // No time passes between the hits, so the roll cannot end halfway; the huge hit point total
  // keeps the hero alive through them.
  for (int i = 0; i < 400; ++i) a->underAttack(nullptr, 10, false);
  int misses = 0;
  // A dodge is reported as kind 2 with an amount of 0.
  for (auto& d : damages) misses += d.first == 2 && d.second == 0;
  // 200 misses are expected with a standard deviation of 10, so the bounds lie four deviations
  // out.
  EXPECT_GT(misses, 160);
  EXPECT_LT(misses, 240);
}

TEST_F(HeroSkills, DeadHeroCastsNothing) {
  GameActor* a = makeHero();
  a->isDead = true;
  a->ChangeStateDead();
  for (int id = 0; id <= 5; ++id) a->addBuff(id);
  EXPECT_EQ(a->state, GameActor::STATE_DEAD);
  EXPECT_LT(a->buff1Time, 0);
  EXPECT_LT(a->buff4Time, 0);
}

// --- armour and poison ---------------------------------------------------------------------

TEST_F(HeroDamage, ArmourArithmetic) {
  // The values fit 1.3 x attack minus armour, with a floor of 0.3 x attack and of 1: 13 - 5 = 8,
  // 13 - 20 falls back to 3, and 1.3 - 1 is raised to 1.
  struct Case {
    float atk, armor, dmg;
    bool slowed;
  } cases[] = {
      {10, 20, 3, false},  {10, 5, 8, false},   {1, 1, 1, false},  {1, 50, 1, false},
      {100, 0, 130, false},
      // slowed: x 1.5 + maxHp (100) x 0.003
      {10, 5, 8 * 1.5f + 0.3f, true},
  };
  GameActor* a = makeHero();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.atk << " vs " << c.armor);
    // Removes the slow of an earlier case, which would raise the damage of this one.
    a->endPoison();
    if (c.slowed) poisonUntilTaken(a, 1, 40);
    a->m_armor = c.armor;
    profile().m_hp = 1000;
    damages.clear();
    a->underAttack(nullptr, c.atk, false);
    EXPECT_NEAR(profile().m_hp, 1000 - c.dmg, 1e-4);
    ASSERT_EQ(damages.size(), 1u);
    // Hit points lose the full 12.3 of the slowed case, while the reported number is cut to 12 and
    // its kind changes to 1.
    EXPECT_EQ(damages[0], (std::pair<int, int>{c.slowed ? 1 : 0, int(c.dmg)}));
  }
}

TEST_F(HeroDamage, PoisonSlowFactorByRankNeverNegative) {
  // The factor is 0.85 - 0.03 x rank: rank 28 gives 0.01, and rank 29 would give -0.02 and is held
  // at 0, as a negative speed would move the hero backwards.
  struct Case {
    int rank;
    float factor;
  } cases[] = {{0, 0.85f}, {5, 0.70f}, {28, 0.01f}, {29, 0}, {40, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    // A new hero for each rank, so no earlier poison can influence whether this one takes.
    GameActor* a = makeHero();
    poisonUntilTaken(a, 1, c.rank);
    EXPECT_NEAR(a->speedReduce, c.factor, 1e-5);
    EXPECT_NEAR(a->fs->runSpeed, c.factor * a->m_walk_speed, 1e-5);
    // The slowing type lasts 0.7 of rank + 5 seconds; the damaging type in the next test lasts the
    // full rank + 5.
    EXPECT_FLOAT_EQ(a->posionDealy, (c.rank + 5) * 0.7f);
    a->endPoison();
    EXPECT_FLOAT_EQ(a->fs->runSpeed, a->m_walk_speed);
    world->destroy(a->node());
    world->flushDestroys();
  }
}

TEST_F(HeroDamage, WeakerPoisonIsIgnoredStrongerReplacesButKeepsTheFirstRank) {
  GameActor* a = makeHero();  // maxHp 100, no city: (0 + 100) x (rank x 0.2 + 1) x 0.005 + 1
  a->setPosion(2, 32);
  // Rank 32 gives 100 x 7.4 x 0.005 + 1 = 4.7 per tick.
  EXPECT_FLOAT_EQ(a->posionAttack, 100 * (32 * 0.2f + 1) * 0.005f + 1);
  // At rank 31 the chance is 31 x 3 + 10 = 103 in 100, so the draw cannot fail; the poison is
  // refused because it is weaker.
  a->setPosion(2, 31);
  EXPECT_FLOAT_EQ(a->posionAttack, 100 * (32 * 0.2f + 1) * 0.005f + 1);
  EXPECT_FLOAT_EQ(a->posionDealy, 37);
  a->setPosion(2, 34);
  EXPECT_FLOAT_EQ(a->posionAttack, 100 * (34 * 0.2f + 1) * 0.005f + 1);
  EXPECT_FLOAT_EQ(a->posionDealy, 39);
  EXPECT_EQ(a->curPoisonRank, 32);
}

TEST_F(HeroDamage, ADamagingPoisonReplacingASlowingOneLiftsTheSlow) {
  GameActor* a = makeHero();
  a->setPosion(1, 31);
  EXPECT_FLOAT_EQ(a->fs->runSpeed, 0);  // factor floored at 0 at this rank
  a->setPosion(2, 32);
  EXPECT_EQ(a->posion, 2);
  EXPECT_FLOAT_EQ(a->fs->runSpeed, a->m_walk_speed);
}

TEST_F(HeroDamage, PoisonChanceIsRankTimesThreePlusTenInAHundred) {
  GameActor* a = makeHero();
  int taken = 0;
  for (int i = 0; i < 3000; ++i) {
    a->setPosion(2, 0);
    taken += a->posion == 2;
    // Cured after each try, so the next draw starts from an unpoisoned hero.
    a->endPoison();
  }
  EXPECT_NEAR(taken / 3000.0, 0.11, 0.03);  // draws 0..10 of 0..99
}

TEST_F(HeroDamage, DamagingPoisonTicksEverySecondAndCanKill) {
  TempDir dir;
  eng::Services::openAnalytics(dir.file("events.jsonl"), true);
  GameActor* a = makeHero();
  profile().m_hp = 12;
  // Too short for a regeneration tick, and the poison then stops hit point recovery, so from 12
  // the total can only fall.
  run(0.5);
  a->setPosion(2, 30);  // 100 x 7 x 0.005 + 1 = 4.5 per tick
  run(2.0);  // ticks at just over 1 s and 2 s
  int ticks = 0;
  // Kind 98 marks the damage of a poison tick.
  for (auto& d : damages) ticks += d.first == 98;
  EXPECT_EQ(ticks, 2);
  // 12 - 2 x 4.5 = 3; the third tick takes more than that and kills.
  EXPECT_NEAR(profile().m_hp, 3, 1e-4);
  EXPECT_FALSE(a->isDead);
  run(1.0);
  EXPECT_TRUE(a->isDead);
  EXPECT_EQ(a->state, GameActor::STATE_DEAD);
  // Closed before reading, so that the event of the death is in the file.
  eng::Services::closeAnalytics();
  std::ifstream in(dir.file("events.jsonl"));
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("\"dead_0\""), std::string::npos);
  // dead: no more hits or ticks
  const double hp = profile().m_hp;
  a->underAttack(nullptr, 50, false);
  run(2);
  EXPECT_DOUBLE_EQ(profile().m_hp, hp);
}

TEST_F(HeroDamage, AttackerPoisonTakesThroughTheHit) {
  GameActor* a = makeHero();
  // The second argument picks the enemy whose hits carry the poison.
  Enemy* e = makeEnemy({1, 0, 0}, 1);  // slowing poison of rank 40: always takes
  a->underAttack(e, 10, false);
  EXPECT_EQ(a->posion, 1);
  EXPECT_EQ(a->curPoisonRank, 40);
}

TEST_F(HeroDamage, ADialogPausesHitsPoisonFiringAndRegeneration) {
  GameActor* a = makeHero();
  profile().m_hp = 100;
  profile().m_str = 50;
  // Given before the dialog opens, so the test shows a running poison being held, not a new one
  // refused.
  a->setPosion(2, 40);
  StoryUIManager::talkMode = true;
  a->underAttack(nullptr, 50, false);
  // Pressed during the dialog and kept down: no shot leaves now, but the hero starts firing once
  // the dialog closes.
  a->shotBtnDown();
  run(2.5);
  EXPECT_DOUBLE_EQ(profile().m_hp, 100) << "no hit, no poison tick";
  EXPECT_EQ(a->shotNum, 0) << "no shot";
  EXPECT_DOUBLE_EQ(profile().m_str, 50) << "no regeneration";
  StoryUIManager::talkMode = false;
  run(1.5);
  EXPECT_LT(profile().m_hp, 100);
  EXPECT_GT(a->shotNum, 0);
}
