#pragma once
// One bounty target (table "kill", keyed 1, 2, ...); the profile's `cm` is the current one.
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelKill : public DataRow<ModelKill> {
 public:
  static constexpr const char* TABLE = "kill";
  int id = 0;  ///< bounty number [Limit: 1, 2, 3 ... without a gap]
  int mid = 0;  ///< enemy id to kill (also the boss template number of the preview) [Limit: an enemy id met in a city of `chapter`]
  int money = 0;  ///< coins paid on collection [Limit: 0 to 100000000]
  int chapter = 0;  ///< chapter where the target lives (text 3100 + chapter) [Limit: 1 to 99]
  std::string name;  ///< target name
  float py = 0;  ///< vertical offset of the preview [wu] [Limit: -100 to 100]
  float rot = 0;  ///< preview yaw [deg] [Limit: -360 to 360]
  float scale = 0;  ///< preview scale [Limit: > 0, <= 100]

  static const std::vector<tables::Column<ModelKill>>& columns() {
    static const std::vector<tables::Column<ModelKill>> cs = {
        {"id", &ModelKill::id},
        {"mid", &ModelKill::mid, {1, 1000000000}, "enemy id"},
        {"money", &ModelKill::money, {0, 100000000}, "coins; a reward is never negative"},
        {"chapter", &ModelKill::chapter, {1, 99}, "chapter number"},
        {"name", &ModelKill::name},
        {"py", &ModelKill::py, {-100, 100}, "preview offset in world units"},
        {"rot", &ModelKill::rot, {-360, 360}, "preview yaw in degrees"},
        {"scale", &ModelKill::scale, {0, 100, true}, "preview scale"},
    };
    return cs;
  }
};
