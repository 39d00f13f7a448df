#pragma once
// One pet talent at one rank (table "talentPet").
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelTalentPet : public DataRow<ModelTalentPet> {
 public:
  static constexpr const char* TABLE = "talentPet";
  int id = 0;  ///< row key
  std::string name;  ///< no behaviour
  int tid = 0;  ///< talent number 1..5 [Limit: 1 to 5]
  int level = 0;  ///< the rank this row describes [Limit: 0 to 20]
  int tp = 0;  ///< no behaviour [Limit: any finite]
  float inc = 0;  ///< total bonus of the talent at this rank [Limit: 0 to 1000000]
  int price = 0;  ///< coins to raise the talent from this rank to the next [Limit: 0 to 100000000]
  float p0 = 0;  ///< no behaviour [Limit: any finite]

  static const std::vector<tables::Column<ModelTalentPet>>& columns() {
    static const std::vector<tables::Column<ModelTalentPet>> cs = {
        {"id", &ModelTalentPet::id},
        {"name", &ModelTalentPet::name},
        {"tid", &ModelTalentPet::tid, {1, 5}, "talent number"},
        {"level", &ModelTalentPet::level, {0, 20}, "rank"},
        {"tp", &ModelTalentPet::tp, tables::kAnyValue, "no behaviour"},
        {"inc", &ModelTalentPet::inc, {0, 1000000}, "total bonus at this rank; a bonus is never negative"},
        {"price", &ModelTalentPet::price, {0, 100000000}, "coins; a price is never negative"},
        {"p0", &ModelTalentPet::p0, tables::kAnyValue, "no behaviour"},
    };
    return cs;
  }
};
