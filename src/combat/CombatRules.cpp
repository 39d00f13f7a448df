/*
 * Works out hits, damage, poison and kill rewards from plain numbers and an injected random
 * source. Poison runs in two stages: applyPoison gates on poisonTakes and writes the terms from
 * poisonTerms into the body's own fields, then poisonStep is asked frame by frame what is due.
 * Lasting state stays with the caller and is changed through references, namely the poison fields,
 * the last tick time and the drop streaks.
 */
#include "combat/CombatRules.h"

#include <algorithm>

#include "profile/StoreManager.h"
#include "tables/ModelCity.h"

// The money modes are the store's grant modes.
static_assert(combat::Money::Coin == StoreManager::GRANT_COIN && combat::Money::Diamond == StoreManager::GRANT_DIAMOND &&
              combat::Money::Energy == StoreManager::GRANT_ENERGY && combat::Money::Potion == StoreManager::GRANT_POTION);

namespace combat {

HitRoll heroShot(float atk, float atkPct, float hitRate, float critRate, float evd, float dmgPct, Rng rng) {
  // With hitRate 95 and evd 10, a roll above 85 misses. A miss returns after one draw where a hit
  // uses three, which shifts every later draw of a seeded run.
  if (rng.random(0, 100) > hitRate - evd) return {false, false, kMissDamage, DamageNumber::Miss};
  float base = atk * rng.random(kHeroSpreadMin, kHeroSpreadMax) * atkPct;
  const bool crit = rng.random(0, 100) < critRate;
  if (crit) base *= kCritFactor;
  // The floor comes after dmgPct, so a weak ricochet still deals kMinDamage.
  return {true, crit, std::max(kMinDamage, base * dmgPct), crit ? DamageNumber::Crit : DamageNumber::Hit};
}

HitRoll petHit(float atk, float hit, float crit, float evd, Rng rng) {
  if (rng.random(0, 100) > hit - evd) return {false, false, kMissDamage, DamageNumber::Miss};
  const bool isCrit = rng.random(0, 100) < crit;
  // Spread is drawn after the critical roll, the reverse of heroShot; swapping them would change
  // seeded results.
  const float dmg = std::max(kMinDamage, atk * (isCrit ? kCritFactor : 1.0f) * rng.random(kPetSpreadMin, kPetSpreadMax));
  return {true, isCrit, dmg, isCrit ? DamageNumber::Crit : DamageNumber::Hit};
}

float damageTaken(float atk, float armor, bool slowed, float maxHp) {
  // Attack 100 on armour 80 gives 30 + 20 = 50; on armour 150 only the piercing 30 remains. Slowed
  // with 1000 max hit points, the 50 becomes 75 + 3 = 78.
  float dmg = std::max(atk * kArmorPierce + std::max(atk - armor, 0.0f), kMinDamage);
  if (slowed) dmg = dmg * kSlowedDamageFactor + maxHp * kSlowedDamageOfMaxHp;
  return dmg;
}

bool poisonTakes(int rank, Rng rng) {
  return rng.randomInt(0, 100) <= rank * kPoisonChancePerRank + kPoisonChanceBase;
}

PoisonTerms poisonTerms(int type, int rank, float bossLife, float maxHp, float slowBase) {
  PoisonTerms t;
  // Boss life 9000, max hit points 1000 and rank 5 give 10000 × 2 × 0.005 + 1 = 101 per tick.
  t.tick = (bossLife + maxHp) * (rank * kPoisonRankWeight + 1) * kPoisonTickOfLife + 1;
  t.seconds = float(rank + kPoisonSecondsBase) * (type == 1 ? kSlowingDurationFactor : 1.0f);
  // High ranks would turn the factor negative (running backwards): floor it at 0.
  t.speedFactor = std::max(0.0f, slowBase - rank * kSlowPerRank);
  return t;
}

bool applyPoison(PoisonFields f, int type, int rank, float bossLife, float maxHp, float slowBase, double now,
                 Rng rng) {
  // The chance is drawn before ranks are compared, so a poison refused for its rank still uses a
  // draw. Both refusals return before any field is written.
  if (!poisonTakes(rank, rng)) return false;
  if (f.posion == 0)
    f.curPoisonRank = rank;
  else if (rank < f.curPoisonRank)
    return false;
  const PoisonTerms t = poisonTerms(type, rank, bossLife, maxHp, slowBase);
  f.posionAttack = t.tick;
  f.startPosionTime = now;
  f.posionDealy = t.seconds;
  f.speedReduce = t.speedFactor;
  f.posion = type;
  return true;
}

// The end is checked first, so no tick falls in a frame past the duration. End is repeated on
// later calls until the caller clears the poison. Since lastTick takes the current time, a late
// frame delays the following ticks and missed ones are not made up.
PoisonStep poisonStep(int posion, double now, double start, float seconds, double& lastTick) {
  if (now - start > seconds) return PoisonStep::End;
  if (posion != 2 || now - lastTick <= kPoisonTickGap) return PoisonStep::None;
  lastTick = now;
  return PoisonStep::Tick;
}

Drop dropFor(Killed enemy, const ModelCity* city, DropStreaks streaks, bool ordinaryPotionOff, Rng rng) {
  int c = city ? city->coin : 0;
  if (enemy.isBoss) c *= kBossCoinFactor;
  else if (enemy.isElite) c *= kEliteCoinFactor;
  // Drawn before the kind of drop is known, even when the coins go unused, so moving it would
  // shift seeded runs. An elite in a city with coin 10 has c = 20 and draws from 16 up to, but not
  // including, 22.
  const int coins = rng.randomInt(float(c - kCoinBelow), float(c + kCoinAbove));
  // Bosses and elites return inside this block and leave both streaks untouched.
  if (enemy.isBoss || enemy.isElite) {
    const int perMille = enemy.isBoss ? kBossPotionPerMille : kElitePotionPerMille;
    if (rng.randomInt(0, 1000) < perMille) return {true, Money::Potion, 1};
    return {true, Money::Coin, coins};
  }
  // Misses are possible while noDrop is 0 to 5; after six in a row it is 6, and the next kill
  // passes without a chance draw.
  if (streaks.noDrop <= kNoDropStreak && !(rng.random(0, 100) < kDropChance)) {
    ++streaks.noDrop;
    return {};
  }
  streaks.noDrop = 0;
  if (streaks.noPotion > kPotionStreak || rng.randomInt(0, 1000) < kPotionPerMille) {
    streaks.noPotion = 0;
    // Both streaks are already reset here, so they advance the same way whether or not potions are
    // switched off.
    if (ordinaryPotionOff) return {};
    return {true, Money::Potion, 1};
  }
  ++streaks.noPotion;
  // Energy reuses the coin draw as its count.
  if (rng.randomInt(0, 100) >= kEnergyFrom) return {true, Money::Energy, coins};
  return {true, Money::Coin, coins};
}

}  // namespace combat
