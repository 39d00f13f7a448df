#pragma once
// One hero talent at one rank (table "talentHero").
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelTalentHero : public DataRow<ModelTalentHero> {
 public:
  static constexpr const char* TABLE = "talentHero";
  int id = 0;  ///< row key
  std::string name;  ///< no behaviour
  int tid = 0;  ///< talent number 1..5 [Limit: 1 to 5]
  int level = 0;  ///< the rank this row describes [Limit: 0 to 20]
  int tp = 0;  ///< no behaviour [Limit: any finite]
  float inc = 0;  ///< total bonus of the talent at this rank [Limit: 0 to 1000000]
  int price = 0;  ///< coins to raise the talent from this rank to the next [Limit: 0 to 100000000]
  float p0 = 0;  ///< no behaviour [Limit: any finite]

  static const std::vector<tables::Column<ModelTalentHero>>& columns() {
    static const std::vector<tables::Column<ModelTalentHero>> cs = {
        {"id", &ModelTalentHero::id},
        {"name", &ModelTalentHero::name},
        {"tid", &ModelTalentHero::tid, {1, 5}, "talent number"},
        {"level", &ModelTalentHero::level, {0, 20}, "rank"},
        {"tp", &ModelTalentHero::tp, tables::kAnyValue, "no behaviour"},
        {"inc", &ModelTalentHero::inc, {0, 1000000}, "total bonus at this rank; a bonus is never negative"},
        {"price", &ModelTalentHero::price, {0, 100000000}, "coins; a price is never negative"},
        {"p0", &ModelTalentHero::p0, tables::kAnyValue, "no behaviour"},
    };
    return cs;
  }
};
