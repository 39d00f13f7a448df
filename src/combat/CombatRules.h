#pragma once
// The combat arithmetic in one place: hit rolls, critical hits, damage taken through
// armour, poison terms and timing, and what a kill drops. Pure functions of their
// arguments and the random source they are handed: no scene, no profile, no HUD. The
// named methods of the level manager, the enemy, the hero and the pet call these and
// do the rest (numbers, sounds, payment). The draws happen in a fixed order, so a
// seeded run repeats.
#include "core/DEF.h"

class ModelCity;

namespace combat {

/// Damage-number kinds, as `LoseBlood` draws them. The hero's and the pet's hits taken
/// under the slowing poison are drawn as critical numbers (`Crit`).
struct DamageNumber {
  enum : int {
    Hit = 0,            ///< the value
    Crit = 1,           ///< "Crit " + value
    Miss = 2,           ///< "Miss"
    Head = 3,           ///< "Head " + value
    HeadCrit = 4,       ///< "Head Crit " + value
    Fatal = 5,          ///< "Fatal " + value
    SpeedReduced = 6,   ///< "Speed Rdeuced"
    AttackReduced = 7,  ///< "Attack Rdeuced"
    Temperature = 97,   ///< "TEMP-" + value + "°C"
    Poison = 98,        ///< damage over time
    Heal = 99,          ///< healing
  };
};

/// What a reward pays in (the flying icon and the currency StoreManager::grant credits).
struct Money {
  enum : int { Coin = 0, Diamond = 1, Energy = 2, Potion = 3 };
};

/// The random source the rules draw from; the game's shared one by default.
struct Rng {
  float (*random)(float min, float max) = &DEF::random;
  int (*randomInt)(float min, float max) = &DEF::randomInt;
};

// --- hits dealt --------------------------------------------------------------------------

inline constexpr float kCritFactor = 1.5f;     ///< a critical hit deals this × the base
inline constexpr float kMissDamage = 0.001f;   ///< a miss still engages the enemy
inline constexpr float kHeroSpreadMin = 0.9f, kHeroSpreadMax = 1.1f;  ///< hero base × this
inline constexpr float kPetSpreadMin = 0.7f, kPetSpreadMax = 0.9f;    ///< pet damage × this
inline constexpr float kMinDamage = 1;          ///< every landed hit deals at least this

struct HitRoll {
  bool hit = false;
  bool crit = false;
  float damage = 0;       ///< kMissDamage on a miss
  int number = DamageNumber::Miss;
};

/// The hero's tracer arriving: hit chance `hitRate` − city evasion `evd` [percent],
/// base = atk × spread × atkPct, × kCritFactor when critical (chance `critRate` [percent]),
/// × dmgPct (1 direct, less for a ricochet). Draws: hit, spread, crit.
HitRoll heroShot(float atk, float atkPct, float hitRate, float critRate, float evd, float dmgPct, Rng rng = {});

/// A pet's hit: chance `hit` − `evd`, critical chance `crit` [percent],
/// damage = atk × (kCritFactor when critical) × spread. Draws: hit, crit, spread.
HitRoll petHit(float atk, float hit, float crit, float evd, Rng rng = {});

// --- hits taken (hero and pet) -----------------------------------------------------------

inline constexpr float kArmorPierce = 0.3f;           ///< part of an attack armour never stops
inline constexpr float kSlowedDamageFactor = 1.5f;    ///< under the slowing poison
inline constexpr float kSlowedDamageOfMaxHp = 0.003f; ///< added under it, × max hit points

/// Damage of an attack `atk` on armour `armor`: atk × kArmorPierce + max(atk − armor, 0),
/// at least kMinDamage; under the slowing poison × kSlowedDamageFactor + maxHp × kSlowedDamageOfMaxHp.
float damageTaken(float atk, float armor, bool slowed, float maxHp);

/// The number a hit taken shows: a critical one under the slowing poison.
inline int takenNumber(bool slowed) { return slowed ? DamageNumber::Crit : DamageNumber::Hit; }

// --- poison on the hero and the pet ------------------------------------------------------

inline constexpr int kPoisonChanceBase = 10;      ///< chance [percent] = rank × per rank + this
inline constexpr int kPoisonChancePerRank = 3;
inline constexpr float kPoisonTickOfLife = 0.005f;  ///< tick = (boss life + max hp) × … × this + 1
inline constexpr float kPoisonRankWeight = 0.2f;
inline constexpr float kPoisonSecondsBase = 5;    ///< duration = rank + this [s]
inline constexpr float kSlowingDurationFactor = 0.7f;
inline constexpr float kHeroSlowBase = 0.85f;     ///< hero speed factor = this − rank × per rank
inline constexpr float kPetSlowBase = 0.9f;
inline constexpr float kSlowPerRank = 0.03f;
inline constexpr double kPoisonTickGap = 1;       ///< the damaging poison ticks once in this [s]

/// Whether a poison of `rank` takes: randomInt(0, 100) ≤ rank × 3 + 10.
bool poisonTakes(int rank, Rng rng = {});

struct PoisonTerms {
  float tick = 0;         ///< hit points a damaging tick takes
  float seconds = 0;      ///< how long it lasts [s]
  float speedFactor = 1;  ///< run speed × this while slowed, never below 0
};
/// Poison kind `type` (1 slowing, 2 damaging) of `rank` on a body of `maxHp` in a city whose
/// boss has `bossLife`; `slowBase` is kHeroSlowBase or kPetSlowBase.
PoisonTerms poisonTerms(int type, int rank, float bossLife, float maxHp, float slowBase);

/// The poison fields of a body: the hero's and the pet's carry the same ones.
struct PoisonFields {
  int& posion;         ///< kind in force: 0 none, 1 slowing, 2 damaging
  int& curPoisonRank;
  double& startPosionTime;
  float& posionDealy;  ///< duration [s]
  float& posionAttack; ///< hit points a damaging tick takes
  float& speedReduce;
};
/// An enemy's poison of `type` and `rank` reaching a living body at `now`: false when the
/// chance fails or a stronger poison is in force (a weaker one never replaces it); else the
/// fields take the new poison's terms (the caller then tints and slows).
bool applyPoison(PoisonFields f, int type, int rank, float bossLife, float maxHp, float slowBase, double now,
                 Rng rng = {});

enum class PoisonStep { None, End, Tick };
/// One frame of a poison in force (`posion` 1 or 2) started at `start` lasting `seconds`:
/// End once it is over, Tick (and `lastTick` = now) when the damaging kind is due.
PoisonStep poisonStep(int posion, double now, double start, float seconds, double& lastTick);

// --- drops for a kill --------------------------------------------------------------------

inline constexpr int kBossPotionPerMille = 300;
inline constexpr int kElitePotionPerMille = 200;
inline constexpr int kNoDropStreak = 5;     ///< empty kills allowed before a guaranteed roll
inline constexpr float kDropChance = 40;    ///< percent of a dropping ordinary kill
inline constexpr int kPotionStreak = 40;    ///< kills without a potion roll before one is due
inline constexpr int kPotionPerMille = 35;
inline constexpr int kEnergyFrom = 90;      ///< randomInt(0, 100) ≥ this pays energy
inline constexpr int kBossCoinFactor = 3, kEliteCoinFactor = 2;
inline constexpr int kCoinBelow = 4, kCoinAbove = 2;  ///< coins drawn in [c − below, c + above)

struct Killed {
  bool isBoss = false, isElite = false;
};
/// The ordinary kills' streaks (class-wide on `Enemy`).
struct DropStreaks {
  int& noDrop;    ///< kills in a row that dropped nothing
  int& noPotion;  ///< dropping kills in a row without a potion
};
struct Drop {
  bool pays = false;  ///< false: the kill drops nothing
  int mode = Money::Coin;
  int count = 0;
};
/// What a kill pays in city `city` (null: no coins). A profile whose evolutions need no
/// potions (`ordinaryPotionOff`) gets none from an ordinary kill; bosses and elites pay
/// theirs regardless.
Drop dropFor(Killed enemy, const ModelCity* city, DropStreaks streaks, bool ordinaryPotionOff, Rng rng = {});

}  // namespace combat
