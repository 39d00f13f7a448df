// The combat arithmetic on scripted draws: hit rolls, damage through armour, poison
// terms and timing, and the drop table's streaks. No world: the rules are pure.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "combat/CombatRules.h"
#include "tables/ModelCity.h"

namespace {

using namespace combat;

// Draws handed out in order; a draw past the script fails the test.
std::deque<float> script;
float next(float, float) {
  if (script.empty()) {
    ADD_FAILURE() << "a draw beyond the script";
    return 0;
  }
  float v = script.front();
  script.pop_front();
  return v;
}
int nextInt(float a, float b) { return int(next(a, b)); }
Rng scripted(const std::vector<float>& draws) {
  script.assign(draws.begin(), draws.end());
  return Rng{&next, &nextInt};
}

TEST(CombatRules, HeroShotRollsHitSpreadAndCritInThatOrder) {
  struct Case {
    const char* name;
    std::vector<float> draws;  // hit, spread, crit
    bool hit, crit;
    float damage;
    int number;
  };
  const Case cases[] = {
      {"miss: the roll above hit rate less evasion", {91}, false, false, kMissDamage, DamageNumber::Miss},
      {"plain hit at the low spread", {10, 0.9f, 50}, true, false, 9, DamageNumber::Hit},
      {"critical at the high spread", {10, 1.1f, 4}, true, true, 16.5f, DamageNumber::Crit},
      {"critical at the low spread", {10, 0.9f, 4}, true, true, 13.5f, DamageNumber::Crit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // hit rate 100, city evasion 10 (hit below 90), crit rate 5, atk 10 x 1.
    HitRoll h = heroShot(10, 1, 100, 5, 10, 1, scripted(c.draws));
    EXPECT_EQ(h.hit, c.hit);
    EXPECT_EQ(h.crit, c.crit);
    EXPECT_FLOAT_EQ(h.damage, c.damage);
    EXPECT_EQ(h.number, c.number);
    EXPECT_TRUE(script.empty()) << "every scripted draw taken";
  }
  EXPECT_FLOAT_EQ(heroShot(0.1f, 1, 100, 0, 0, 0.7f, scripted({0, 1, 99})).damage, kMinDamage)
      << "a landed hit deals at least 1";
}

TEST(CombatRules, PetHitMultipliesCritBeforeItsSpreadAndKeepsTheMinimum) {
  HitRoll h = petHit(10, 80, 20, 0, scripted({50, 10, 0.8f}));
  EXPECT_TRUE(h.crit);
  EXPECT_FLOAT_EQ(h.damage, 10 * 1.5f * 0.8f);
  EXPECT_FLOAT_EQ(petHit(1, 80, 0, 0, scripted({50, 10, 0.7f})).damage, 1) << "m_atk 1 still deals 1";
  EXPECT_FALSE(petHit(10, 80, 20, 30, scripted({51})).hit) << "evasion lowers the pet's hit chance";
}

TEST(CombatRules, DamageTakenThroughArmourAndTheSlowingPoison) {
  EXPECT_FLOAT_EQ(damageTaken(10, 4, false, 100), 10 * 0.3f + 6);
  EXPECT_FLOAT_EQ(damageTaken(10, 50, false, 100), 3) << "armour never stops the pierce part";
  EXPECT_FLOAT_EQ(damageTaken(1, 50, false, 100), 1) << "at least 1";
  EXPECT_FLOAT_EQ(damageTaken(10, 4, true, 1000), (10 * 0.3f + 6) * 1.5f + 3);
  EXPECT_EQ(takenNumber(true), DamageNumber::Crit) << "a slowed hit is drawn as a critical number";
  EXPECT_EQ(takenNumber(false), DamageNumber::Hit);
}

TEST(CombatRules, PoisonChanceTermsAndTicks) {
  EXPECT_TRUE(poisonTakes(2, scripted({16})));
  EXPECT_FALSE(poisonTakes(2, scripted({17})));
  PoisonTerms slow = poisonTerms(1, 2, 1000, 200, kHeroSlowBase);
  EXPECT_FLOAT_EQ(slow.tick, 1200 * 1.4f * 0.005f + 1);
  EXPECT_FLOAT_EQ(slow.seconds, 7 * 0.7f);
  EXPECT_FLOAT_EQ(slow.speedFactor, 0.85f - 0.06f);
  EXPECT_FLOAT_EQ(poisonTerms(2, 2, 0, 0, kPetSlowBase).seconds, 7);
  EXPECT_FLOAT_EQ(poisonTerms(1, 40, 0, 0, kPetSlowBase).speedFactor, 0) << "never below 0";

  // A damaging poison started at 0 for 3 s ticks once per full second, then ends.
  double last = 0;
  int ticks = 0;
  for (double t = 0; t <= 4; t += 0.1) {
    PoisonStep s = poisonStep(2, t, 0, 3, last);
    if (s == PoisonStep::End) {
      EXPECT_GT(t, 3);
      break;
    }
    ticks += s == PoisonStep::Tick;
  }
  EXPECT_EQ(ticks, 2);
  double never = 0;
  EXPECT_EQ(poisonStep(1, 2.5, 0, 3, never), PoisonStep::None) << "the slowing kind never ticks";
}

TEST(CombatRules, DropsForBossEliteAndOrdinaryKillsWithTheirStreaks) {
  ModelCity city;
  city.coin = 10;
  int noDrop = 0, noPotion = 0;
  DropStreaks streaks{noDrop, noPotion};
  // Coins are drawn first for every kill, around the city's coin x 3 for a boss.
  Drop d = dropFor({true, false}, &city, streaks, false, scripted({27, 500}));
  EXPECT_TRUE(d.pays);
  EXPECT_EQ(d.mode, Money::Coin);
  EXPECT_EQ(d.count, 27);
  EXPECT_EQ(dropFor({false, true}, &city, streaks, false, scripted({18, 199})).mode, Money::Potion);
  // Ordinary kills: an empty one grows the streak; after five the drop is sure.
  EXPECT_FALSE(dropFor({}, &city, streaks, false, scripted({8, 40})).pays);
  EXPECT_EQ(noDrop, 1);
  noDrop = 6;
  d = dropFor({}, &city, streaks, false, scripted({8, 100, 89}));
  EXPECT_EQ(noDrop, 0);
  EXPECT_EQ(d.mode, Money::Coin);
  EXPECT_EQ(noPotion, 1);
  EXPECT_EQ(dropFor({}, &city, streaks, false, scripted({8, 0, 500, 90})).mode, Money::Energy);
  // A potion is due after 40 dropping kills without one; `sh` profiles get none.
  noPotion = 41;
  d = dropFor({}, &city, streaks, true, scripted({8, 0}));
  EXPECT_FALSE(d.pays);
  EXPECT_EQ(noPotion, 0);
  d = dropFor({}, &city, streaks, false, scripted({8, 0, 34}));
  EXPECT_EQ(d.mode, Money::Potion);
  EXPECT_EQ(d.count, 1);
}

}  // namespace
