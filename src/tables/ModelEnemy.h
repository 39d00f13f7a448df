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
  int model = 0;  ///< model number: template "Prefabs/Monster/" (ordinary) or "Prefabs/Monster/boss/" + model
  int type = 0;  ///< no behaviour
  int div = 0;  ///< creature family: cries and whom an ordinary enemy rallies
  float cryRange = 0;  ///< rally radius [wu]
  int fly = 0;  ///< no behaviour
  float atkDealy = 0;  ///< seconds per attack cycle [> 0]; also a factor of the attack value
  int poisonMode = 0;  ///< no behaviour
  int poisonRank = 0;  ///< strength of the poison put on hero and pet
  int dcold = 0;  ///< 1 = immune to cold
  int dpoison = 0;  ///< 1 = immune to poison
  float hp = 0;  ///< base hit points (scaled by city bossLife and DEF::DIFFCULT)
  float atk = 0;  ///< base attack (scaled likewise)
  float atkRadio = 0;  ///< melee reach [wu]
  float atkRadioFar = 0;  ///< ranged reach [wu]
  float radio = 0;  ///< body radius [wu]
  float walkSpeed = 0;  ///< wandering speed [wu/s]
  float runSpeed = 0;  ///< chasing speed [wu/s]
  float scope = 0;  ///< sight range [wu] (whole part used)
  float atkStTime = 0;  ///< seconds into a cycle when the blow lands
  float high = 0;  ///< height of the hit point above the feet [wu]

  static const std::vector<tables::Column<ModelEnemy>>& columns() {
    static const std::vector<tables::Column<ModelEnemy>> cs = {
        {"id", &ModelEnemy::id},
        {"name", &ModelEnemy::name},
        {"model", &ModelEnemy::model},
        {"type", &ModelEnemy::type},
        {"div", &ModelEnemy::div},
        {"cryRange", &ModelEnemy::cryRange},
        {"fly", &ModelEnemy::fly},
        {"atkDealy", &ModelEnemy::atkDealy, true, "seconds per attack cycle; the attack value scales with it"},
        {"poisonMode", &ModelEnemy::poisonMode},
        {"poisonRank", &ModelEnemy::poisonRank},
        {"dcold", &ModelEnemy::dcold},
        {"dpoison", &ModelEnemy::dpoison},
        {"hp", &ModelEnemy::hp},
        {"atk", &ModelEnemy::atk},
        {"atkRadio", &ModelEnemy::atkRadio},
        {"atkRadioFar", &ModelEnemy::atkRadioFar},
        {"radio", &ModelEnemy::radio},
        {"walkSpeed", &ModelEnemy::walkSpeed},
        {"runSpeed", &ModelEnemy::runSpeed},
        {"scope", &ModelEnemy::scope},
        {"atkStTime", &ModelEnemy::atkStTime},
        {"high", &ModelEnemy::high},
    };
    return cs;
  }
};
