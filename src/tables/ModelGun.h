#pragma once
// One gun stage (table "gun", keyed by `id`); the profile's gun record selects the row.
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelGun : public DataRow<ModelGun> {
 public:
  static constexpr const char* TABLE = "gun";
  int id = 0;  ///< gun stage
  int modelID = 0;  ///< gun model: object template "Prefabs/Gun/" + modelID [Limit: 1 to 99]
  std::string name;  ///< display name
  std::string desc;  ///< no behaviour
  float cost = 0;  ///< energy taken per shot [Limit: 0 to 10000]
  float param0 = 0;  ///< no behaviour [Limit: any finite]
  int type = 0;  ///< gun type: hero animation set and reward-notice icon [Limit: 1 to 3]
  int sound = 0;  ///< sound id played per shot [Limit: 0 to 999]
  int bullet = 0;  ///< shot kind: 1-based index of the shot template and pooled shot mode [Limit: 1 to 10]
  int coldCost = 0;  ///< no behaviour [Limit: any finite]
  float energyRec = 0;  ///< energy regained per regeneration tick (1 s), before talents [Limit: 0 to 100000]
  int energy = 0;  ///< maximum energy, before talents [Limit: > 0, <= 1000000]
  float blast = 0;  ///< splash radius [wu]; 0 = none [Limit: 0 to 50]
  int reflect = 0;  ///< ricochet limit; above 1 a shot may hit up to this many enemies [Limit: 0 to 50]
  int lizi = 0;  ///< 1 = the shot removes itself when done [Limit: 0 to 1]
  int price = 0;  ///< coins to evolve from this stage [Limit: 0 to 100000000]
  int price1 = 0;  ///< stamina potions to evolve from this stage [Limit: 0 to 100000]
  int level = 0;  ///< total talent rank needed to evolve [Limit: 0 to 100]
  float atk = 0;  ///< attack per shot, before talents [Limit: 0 to 1000000]
  float dmg = 0;  ///< damage per second shown in the info text [Limit: 0 to 100000000]
  float hit = 0;  ///< hit chance [%] [Limit: > 0, <= 100]
  float shotDist = 0;  ///< firing and locking range [wu] [Limit: > 0, <= 200]
  float shotSpd = 0;  ///< shots per second; delay between shots = 1 / shotSpd [Limit: > 0, <= 100]
  float bulletSpeed = 0;  ///< speed of the visible shot [wu/s] [Limit: > 0, <= 10000]
  float crit = 0;  ///< critical chance [%], before talents [Limit: 0 to 100]
  float showOffx = 0;  ///< horizontal offset of the model in panel previews [Limit: -100 to 100]

  static const std::vector<tables::Column<ModelGun>>& columns() {
    static const std::vector<tables::Column<ModelGun>> cs = {
        {"id", &ModelGun::id},
        {"modelID", &ModelGun::modelID, {1, 99}, "gun model: the template Prefabs/Gun/<modelID>"},
        {"name", &ModelGun::name},
        {"desc", &ModelGun::desc},
        {"cost", &ModelGun::cost, {0, 10000}, "energy per shot; a shot needs at least this much"},
        {"param0", &ModelGun::param0, tables::kAnyValue, "no behaviour"},
        {"type", &ModelGun::type, {1, 3}, "gun type: the hero animation sets 1 to 3"},
        {"sound", &ModelGun::sound, {0, 999}, "sound id of a shot"},
        {"bullet", &ModelGun::bullet, {1, 10}, "shot kind: the shot templates 1 to 10"},
        {"coldCost", &ModelGun::coldCost, tables::kAnyValue, "no behaviour"},
        {"energyRec", &ModelGun::energyRec, {0, 100000}, "energy regained per tick"},
        {"energy", &ModelGun::energy, {0, 1000000, true}, "maximum energy; a gun without energy never fires"},
        {"blast", &ModelGun::blast, {0, 50}, "splash radius in world units"},
        {"reflect", &ModelGun::reflect, {0, 50}, "enemies one shot may hit"},
        {"lizi", &ModelGun::lizi, {0, 1}, "1 = the shot removes itself"},
        {"price", &ModelGun::price, {0, 100000000}, "coins; a price is never negative"},
        {"price1", &ModelGun::price1, {0, 100000}, "stamina potions; a price is never negative"},
        {"level", &ModelGun::level, {0, 100}, "total talent rank needed; five talents of rank 20 give at most 100"},
        {"atk", &ModelGun::atk, {0, 1000000}, "attack per shot"},
        {"dmg", &ModelGun::dmg, {0, 100000000}, "damage per second shown in the info text"},
        {"hit", &ModelGun::hit, {0, 100, true}, "hit chance in percent"},
        {"shotDist", &ModelGun::shotDist, {0, 200, true}, "firing and locking range in world units"},
        {"shotSpd", &ModelGun::shotSpd, {0, 100, true}, "shots per second; the delay between shots is 1 / shotSpd"},
        {"bulletSpeed", &ModelGun::bulletSpeed, {0, 10000, true}, "speed of the visible shot; its flight time is distance / bulletSpeed"},
        {"crit", &ModelGun::crit, {0, 100}, "critical chance in percent"},
        {"showOffx", &ModelGun::showOffx, {-100, 100}, "preview offset in world units"},
    };
    return cs;
  }
};
