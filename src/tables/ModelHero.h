#pragma once
// One hero stage (table "hero", ids 1..5); row k's skillCost is the cost of skill k.
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelHero : public DataRow<ModelHero> {
 public:
  static constexpr const char* TABLE = "hero";
  int id = 0;  ///< hero stage (also the hero template number)
  int modelID = 0;  ///< no behaviour [Limit: any finite]
  std::string name;  ///< no behaviour
  int price = 0;  ///< coins to evolve from this stage [Limit: 0 to 100000000]
  int price1 = 0;  ///< stamina potions to evolve from this stage [Limit: 0 to 100000]
  int level = 0;  ///< total talent rank needed to evolve [Limit: 0 to 100]
  int skillCost = 0;  ///< stamina cost of skill `id` (1..5) [Limit: 0 to 100]
  float strminaRec = 0;  ///< stamina regained per tick, before talents [Limit: 0 to 100000]
  float hp = 0;  ///< maximum hit points, before talents [Limit: > 0, <= 10000000]
  float armor = 0;  ///< armour, before talents [Limit: 0 to 1000000]
  int cureCost = 0;  ///< price factor of the quick heal [Limit: 0 to 1000000]
  float recovery = 0;  ///< hit points regained per tick, before talents [Limit: 0 to 1000000]
  float speed = 0;  ///< run speed [wu/s], before talents [Limit: > 0, <= 100]
  float shotSpd = 0;  ///< shown in the info text only [Limit: any finite]

  static const std::vector<tables::Column<ModelHero>>& columns() {
    static const std::vector<tables::Column<ModelHero>> cs = {
        {"id", &ModelHero::id},
        {"modelID", &ModelHero::modelID, tables::kAnyValue, "no behaviour"},
        {"name", &ModelHero::name},
        {"price", &ModelHero::price, {0, 100000000}, "coins; a price is never negative"},
        {"price1", &ModelHero::price1, {0, 100000}, "stamina potions; a price is never negative"},
        {"level", &ModelHero::level, {0, 100}, "total talent rank needed; five talents of rank 20 give at most 100"},
        {"skillCost", &ModelHero::skillCost, {0, 100}, "stamina per use; the stamina bar holds 100"},
        {"strminaRec", &ModelHero::strminaRec, {0, 100000}, "stamina regained per tick"},
        {"hp", &ModelHero::hp, {0, 10000000, true}, "maximum hit points"},
        {"armor", &ModelHero::armor, {0, 1000000}, "armour"},
        {"cureCost", &ModelHero::cureCost, {0, 1000000}, "price factor of the quick heal"},
        {"recovery", &ModelHero::recovery, {0, 1000000}, "hit points regained per tick"},
        {"speed", &ModelHero::speed, {0, 100, true}, "run speed in world units per second; a hero who cannot move cannot finish a city"},
        {"shotSpd", &ModelHero::shotSpd, tables::kAnyValue, "shown in the info text only"},
    };
    return cs;
  }
};
