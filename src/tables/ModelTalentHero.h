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
  int tid = 0;  ///< talent number 1..5
  int level = 0;  ///< the rank this row describes
  int tp = 0;  ///< no behaviour
  float inc = 0;  ///< total bonus of the talent at this rank
  int price = 0;  ///< coins to raise the talent from this rank to the next
  float p0 = 0;  ///< no behaviour

  static const std::vector<tables::Column<ModelTalentHero>>& columns() {
    static const std::vector<tables::Column<ModelTalentHero>> cs = {
        {"id", &ModelTalentHero::id},
        {"name", &ModelTalentHero::name},
        {"tid", &ModelTalentHero::tid},
        {"level", &ModelTalentHero::level},
        {"tp", &ModelTalentHero::tp},
        {"inc", &ModelTalentHero::inc},
        {"price", &ModelTalentHero::price},
        {"p0", &ModelTalentHero::p0},
    };
    return cs;
  }
};
