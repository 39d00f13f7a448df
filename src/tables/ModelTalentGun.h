#pragma once
// One gun talent at one rank (table "talentGun").
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelTalentGun : public DataRow<ModelTalentGun> {
 public:
  static constexpr const char* TABLE = "talentGun";
  int id = 0;  ///< row key
  std::string name;  ///< no behaviour
  int tid = 0;  ///< talent number 1..5
  int level = 0;  ///< the rank this row describes
  int tp = 0;  ///< no behaviour
  float inc = 0;  ///< total bonus of the talent at this rank
  int price = 0;  ///< coins to raise the talent from this rank to the next
  float p0 = 0;  ///< no behaviour

  static const std::vector<tables::Column<ModelTalentGun>>& columns() {
    static const std::vector<tables::Column<ModelTalentGun>> cs = {
        {"id", &ModelTalentGun::id},
        {"name", &ModelTalentGun::name},
        {"tid", &ModelTalentGun::tid},
        {"level", &ModelTalentGun::level},
        {"tp", &ModelTalentGun::tp},
        {"inc", &ModelTalentGun::inc},
        {"price", &ModelTalentGun::price},
        {"p0", &ModelTalentGun::p0},
    };
    return cs;
  }
};
