#pragma once
// One gun stage (table "gun", keyed by `id`); the profile's gun record selects the row.
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelGun : public DataRow<ModelGun> {
 public:
  static constexpr const char* TABLE = "gun";
  int id = 0;  ///< gun stage
  int modelID = 0;  ///< gun model: object template "Prefabs/Gun/" + modelID
  std::string name;  ///< display name
  std::string desc;  ///< no behaviour
  float cost = 0;  ///< energy taken per shot [>= 0]
  float param0 = 0;  ///< no behaviour
  int type = 0;  ///< gun type: hero animation set and reward-notice icon
  int sound = 0;  ///< sound id played per shot
  int bullet = 0;  ///< shot kind: 1-based index of the shot template and pooled shot mode
  int coldCost = 0;  ///< no behaviour
  float energyRec = 0;  ///< energy regained per regeneration tick (1 s), before talents
  int energy = 0;  ///< maximum energy, before talents
  float blast = 0;  ///< splash radius [wu]; 0 = none
  int reflect = 0;  ///< ricochet limit; above 1 a shot may hit up to this many enemies
  int lizi = 0;  ///< 1 = the shot removes itself when done
  int price = 0;  ///< coins to evolve from this stage
  int price1 = 0;  ///< stamina potions to evolve from this stage
  int level = 0;  ///< total talent rank needed to evolve
  float atk = 0;  ///< attack per shot, before talents
  float dmg = 0;  ///< damage per second shown in the info text
  float hit = 0;  ///< hit chance [%]
  float shotDist = 0;  ///< firing and locking range [wu]
  float shotSpd = 0;  ///< shots per second [> 0]; delay between shots = 1 / shotSpd
  float bulletSpeed = 0;  ///< speed of the visible shot [wu/s, > 0]
  float crit = 0;  ///< critical chance [%], before talents
  float showOffx = 0;  ///< horizontal offset of the model in panel previews

  static const std::vector<tables::Column<ModelGun>>& columns() {
    static const std::vector<tables::Column<ModelGun>> cs = {
        {"id", &ModelGun::id},
        {"modelID", &ModelGun::modelID},
        {"name", &ModelGun::name},
        {"desc", &ModelGun::desc},
        {"cost", &ModelGun::cost},
        {"param0", &ModelGun::param0},
        {"type", &ModelGun::type},
        {"sound", &ModelGun::sound},
        {"bullet", &ModelGun::bullet},
        {"coldCost", &ModelGun::coldCost},
        {"energyRec", &ModelGun::energyRec},
        {"energy", &ModelGun::energy},
        {"blast", &ModelGun::blast},
        {"reflect", &ModelGun::reflect},
        {"lizi", &ModelGun::lizi},
        {"price", &ModelGun::price},
        {"price1", &ModelGun::price1},
        {"level", &ModelGun::level},
        {"atk", &ModelGun::atk},
        {"dmg", &ModelGun::dmg},
        {"hit", &ModelGun::hit},
        {"shotDist", &ModelGun::shotDist},
        {"shotSpd", &ModelGun::shotSpd, true, "shots per second; the delay between shots is 1 / shotSpd"},
        {"bulletSpeed", &ModelGun::bulletSpeed, true, "speed of the visible shot; its flight time is distance / bulletSpeed"},
        {"crit", &ModelGun::crit},
        {"showOffx", &ModelGun::showOffx},
    };
    return cs;
  }
};
