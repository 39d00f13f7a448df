#pragma once
// The one definition of a talent at one rank, shared by the gun's, the hero's and the
// pet's talent tables (ModelTalentGun, ModelTalentHero, ModelTalentPet): the three tables
// have the same columns. `Self` is the named row type (each keeps its own header lines).
#include <string>
#include <vector>

#include "tables/DataRow.h"

template <class Self>
class ModelTalentRow : public DataRow<Self> {
 public:
  int id = 0;  ///< row key
  std::string name;  ///< no behaviour
  int tid = 0;  ///< talent number 1..5 [Limit: 1 to 5]
  int level = 0;  ///< the rank this row describes [Limit: 0 to 20]
  int tp = 0;  ///< no behaviour [Limit: any finite]
  float inc = 0;  ///< total bonus of the talent at this rank [Limit: 0 to 1000000]
  int price = 0;  ///< coins to raise the talent from this rank to the next [Limit: 0 to 100000000]
  float p0 = 0;  ///< no behaviour [Limit: any finite]

  static const std::vector<tables::Column<Self>>& columns() {
    static const std::vector<tables::Column<Self>> cs = {
        {"id", &Self::id},
        {"name", &Self::name},
        {"tid", &Self::tid, {1, 5}, "talent number"},
        {"level", &Self::level, {0, 20}, "rank"},
        {"tp", &Self::tp, tables::kAnyValue, "no behaviour"},
        {"inc", &Self::inc, {0, 1000000}, "total bonus at this rank; a bonus is never negative"},
        {"price", &Self::price, {0, 100000000}, "coins; a price is never negative"},
        {"p0", &Self::p0, tables::kAnyValue, "no behaviour"},
    };
    return cs;
  }
};
