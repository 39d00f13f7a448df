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
  int tid = 0;  ///< talent number 1..5
  int level = 0;  ///< the rank this row describes
  int tp = 0;  ///< no behaviour
  float inc = 0;  ///< total bonus of the talent at this rank
  int price = 0;  ///< coins to raise the talent from this rank to the next
  float p0 = 0;  ///< no behaviour

  static const std::vector<tables::Column<Self>>& columns() {
    static const std::vector<tables::Column<Self>> cs = {
        {"id", &Self::id},
        {"name", &Self::name},
        {"tid", &Self::tid},
        {"level", &Self::level},
        {"tp", &Self::tp},
        {"inc", &Self::inc},
        {"price", &Self::price},
        {"p0", &Self::p0},
    };
    return cs;
  }
};
