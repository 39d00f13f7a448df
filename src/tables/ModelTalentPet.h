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
  int tid = 0;  ///< talent number 1..5
  int level = 0;  ///< the rank this row describes
  int tp = 0;  ///< no behaviour
  float inc = 0;  ///< total bonus of the talent at this rank
  int price = 0;  ///< coins to raise the talent from this rank to the next
  float p0 = 0;  ///< no behaviour

  static const std::vector<tables::Column<ModelTalentPet>>& columns() {
    static const std::vector<tables::Column<ModelTalentPet>> cs = {
        {"id", &ModelTalentPet::id},
        {"name", &ModelTalentPet::name},
        {"tid", &ModelTalentPet::tid},
        {"level", &ModelTalentPet::level},
        {"tp", &ModelTalentPet::tp},
        {"inc", &ModelTalentPet::inc},
        {"price", &ModelTalentPet::price},
        {"p0", &ModelTalentPet::p0},
    };
    return cs;
  }
};
