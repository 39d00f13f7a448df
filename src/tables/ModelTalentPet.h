#pragma once
// One pet talent at one rank (table "talentPet").
#include "tables/ModelTalentRow.h"

class ModelTalentPet : public ModelTalentRow<ModelTalentPet> {
 public:
  static constexpr const char* TABLE = "talentPet";
};
