#pragma once
// One hero stage (table "hero", ids 1..5); row k's skillCost is the cost of skill k.
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelHero : public DataRow<ModelHero> {
 public:
  static constexpr const char* TABLE = "hero";
  int id = 0;  ///< hero stage (also the hero template number)
  int modelID = 0;  ///< no behaviour
  std::string name;  ///< no behaviour
  int price = 0;  ///< coins to evolve from this stage
  int price1 = 0;  ///< stamina potions to evolve from this stage
  int level = 0;  ///< total talent rank needed to evolve
  int skillCost = 0;  ///< stamina cost of skill `id` (1..5)
  float strminaRec = 0;  ///< stamina regained per tick, before talents
  float hp = 0;  ///< maximum hit points, before talents
  float armor = 0;  ///< armour, before talents
  int cureCost = 0;  ///< price factor of the quick heal
  float recovery = 0;  ///< hit points regained per tick, before talents
  float speed = 0;  ///< run speed [wu/s], before talents
  float shotSpd = 0;  ///< shown in the info text only

  static const std::vector<tables::Column<ModelHero>>& columns() {
    static const std::vector<tables::Column<ModelHero>> cs = {
        {"id", &ModelHero::id},
        {"modelID", &ModelHero::modelID},
        {"name", &ModelHero::name},
        {"price", &ModelHero::price},
        {"price1", &ModelHero::price1},
        {"level", &ModelHero::level},
        {"skillCost", &ModelHero::skillCost},
        {"strminaRec", &ModelHero::strminaRec},
        {"hp", &ModelHero::hp},
        {"armor", &ModelHero::armor},
        {"cureCost", &ModelHero::cureCost},
        {"recovery", &ModelHero::recovery},
        {"speed", &ModelHero::speed},
        {"shotSpd", &ModelHero::shotSpd},
    };
    return cs;
  }
};
