#pragma once
// One bounty target (table "kill", keyed 1, 2, ...); the profile's `cm` is the current one.
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelKill : public DataRow<ModelKill> {
 public:
  static constexpr const char* TABLE = "kill";
  int id = 0;  ///< bounty number
  int mid = 0;  ///< enemy id to kill (also the boss template number of the preview)
  int money = 0;  ///< coins paid on collection
  int chapter = 0;  ///< chapter where the target lives (text 3100 + chapter)
  std::string name;  ///< target name
  float py = 0;  ///< vertical offset of the preview [wu]
  float rot = 0;  ///< preview yaw [deg]
  float scale = 0;  ///< preview scale

  static const std::vector<tables::Column<ModelKill>>& columns() {
    static const std::vector<tables::Column<ModelKill>> cs = {
        {"id", &ModelKill::id},
        {"mid", &ModelKill::mid},
        {"money", &ModelKill::money},
        {"chapter", &ModelKill::chapter},
        {"name", &ModelKill::name},
        {"py", &ModelKill::py},
        {"rot", &ModelKill::rot},
        {"scale", &ModelKill::scale},
    };
    return cs;
  }
};
