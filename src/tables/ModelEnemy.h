#pragma once
// One creature kind (table "enemy", keyed by `id`, the id used in city enemy lists).
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelEnemy : public DataRow<ModelEnemy> {
 public:
  static constexpr const char* TABLE = "enemy";
  int id = 0;  ///< enemy id
  std::string name;  ///< no behaviour
  int model = 0;  ///< model number: template "Prefabs/Monster/" (ordinary) or "Prefabs/Monster/boss/" + model [Limit: 1 to 999]
  int type = 0;  ///< no behaviour [Limit: any finite]
  int div = 0;  ///< creature family: cries and whom an ordinary enemy rallies [Limit: 0 to 99]
  float cryRange = 0;  ///< rally radius [wu] [Limit: 0 to 200]
  int fly = 0;  ///< no behaviour [Limit: any finite]
  float atkDealy = 0;  ///< seconds per attack cycle; also a factor of the attack value [Limit: > 0, <= 60]
  int poisonMode = 0;  ///< no behaviour [Limit: any finite]
  int poisonRank = 0;  ///< strength of the poison put on hero and pet [Limit: 0 to 1000]
  int dcold = 0;  ///< 1 = immune to cold [Limit: 0 to 1]
  int dpoison = 0;  ///< 1 = immune to poison [Limit: 0 to 1]
  float hp = 0;  ///< base hit points (scaled by city bossLife and DEF::DIFFCULT) [Limit: > 0, <= 10000000]
  float atk = 0;  ///< base attack (scaled likewise) [Limit: 0 to 1000000]
  float atkRadio = 0;  ///< melee reach [wu] [Limit: 0 to 200]
  float atkRadioFar = 0;  ///< ranged reach [wu] [Limit: 0 to 200]
  float radio = 0;  ///< body radius [wu] [Limit: > 0, <= 20]
  float walkSpeed = 0;  ///< wandering speed [wu/s] [Limit: 0 to 100]
  float runSpeed = 0;  ///< chasing speed [wu/s] [Limit: 0 to 100]
  float scope = 0;  ///< sight range [wu] (whole part used) [Limit: 0 to 500]
  float atkStTime = 0;  ///< seconds into a cycle when the blow lands [Limit: 0 to 60]
  float high = 0;  ///< height of the hit point above the feet [wu] [Limit: 0 to 100]

  static const std::vector<tables::Column<ModelEnemy>>& columns() {
    static const std::vector<tables::Column<ModelEnemy>> cs = {
        {"id", &ModelEnemy::id},
        {"name", &ModelEnemy::name},
        {"model", &ModelEnemy::model, {1, 999}, "model number of the enemy templates"},
        {"type", &ModelEnemy::type, tables::kAnyValue, "no behaviour"},
        {"div", &ModelEnemy::div, {0, 99}, "creature family"},
        {"cryRange", &ModelEnemy::cryRange, {0, 200}, "rally radius in world units"},
        {"fly", &ModelEnemy::fly, tables::kAnyValue, "no behaviour"},
        {"atkDealy", &ModelEnemy::atkDealy, {0, 60, true}, "seconds per attack cycle; the attack value scales with it"},
        {"poisonMode", &ModelEnemy::poisonMode, tables::kAnyValue, "no behaviour"},
        {"poisonRank", &ModelEnemy::poisonRank, {0, 1000}, "poison strength"},
        {"dcold", &ModelEnemy::dcold, {0, 1}, "1 = immune to cold"},
        {"dpoison", &ModelEnemy::dpoison, {0, 1}, "1 = immune to poison"},
        {"hp", &ModelEnemy::hp, {0, 10000000, true}, "base hit points; an enemy without them could never be killed"},
        {"atk", &ModelEnemy::atk, {0, 1000000}, "base attack"},
        {"atkRadio", &ModelEnemy::atkRadio, {0, 200}, "melee reach in world units"},
        {"atkRadioFar", &ModelEnemy::atkRadioFar, {0, 200}, "ranged reach in world units"},
        {"radio", &ModelEnemy::radio, {0, 20, true}, "body radius in world units"},
        {"walkSpeed", &ModelEnemy::walkSpeed, {0, 100}, "wandering speed in world units per second"},
        {"runSpeed", &ModelEnemy::runSpeed, {0, 100}, "chasing speed in world units per second"},
        {"scope", &ModelEnemy::scope, {0, 500}, "sight range in world units"},
        {"atkStTime", &ModelEnemy::atkStTime, {0, 60}, "seconds into a cycle when the blow lands"},
        {"high", &ModelEnemy::high, {0, 100}, "height of the hit point in world units"},
    };
    return cs;
  }
};
