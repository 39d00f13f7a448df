#pragma once
// One gun talent at one rank (table "talentGun").
#include "tables/ModelTalentRow.h"

class ModelTalentGun : public ModelTalentRow<ModelTalentGun> {
 public:
  static constexpr const char* TABLE = "talentGun";
};
