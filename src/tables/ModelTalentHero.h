#pragma once
// One hero talent at one rank (table "talentHero").
#include "tables/ModelTalentRow.h"

class ModelTalentHero : public ModelTalentRow<ModelTalentHero> {
 public:
  static constexpr const char* TABLE = "talentHero";
};
