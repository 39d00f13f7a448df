#pragma once
// One pet stage (table "pet", ids 1..10).
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelPet : public DataRow<ModelPet> {
 public:
  static constexpr const char* TABLE = "pet";
  int id = 0;  ///< pet stage (also the pet template number)
  std::string name;  ///< display name
  int price = 0;  ///< coins to evolve from this stage [Limit: 0 to 100000000]
  int price1 = 0;  ///< stamina potions to evolve from this stage [Limit: 0 to 100000]
  int type = 0;  ///< pet kind (cry sound, reward notice) [Limit: 0 to 99]
  int atkMode = 0;  ///< 1 = ranged, otherwise melee [Limit: 0 to 1]
  int level = 0;  ///< total talent rank needed to evolve [Limit: 0 to 100]
  int hp = 0;  ///< maximum hit points, before talents [Limit: > 0, <= 10000000]
  float armor = 0;  ///< armour, before talents [Limit: 0 to 1000000]
  float recovery = 0;  ///< hit points regained per tick, before talents [Limit: 0 to 1000000]
  int modelID = 0;  ///< icon number: sprite "image/icon/rewardIcon/p" + modelID [Limit: 1 to 99]
  int hit = 0;  ///< hit chance [%] [Limit: > 0, <= 100]
  float crit = 0;  ///< shown in the info text only [Limit: 0 to 100]
  float atk = 0;  ///< attack, before talents [Limit: 0 to 1000000]
  float dmg = 0;  ///< damage per second shown in the info text [Limit: 0 to 100000000]
  float atkRadio = 0;  ///< attack reach [wu] [Limit: > 0, <= 200]
  float radio = 0;  ///< body radius [wu] [Limit: > 0, <= 20]
  float atkDealy = 0;  ///< seconds per attack swing [Limit: > 0, <= 60]
  float walkSpeed = 0;  ///< walking speed [wu/s] [Limit: 0 to 100]
  float runSpeed = 0;  ///< running speed [wu/s], before talents [Limit: > 0, <= 100]
  float dmgTime = 0;  ///< seconds into a swing when the blow lands [Limit: 0 to 60]

  static const std::vector<tables::Column<ModelPet>>& columns() {
    static const std::vector<tables::Column<ModelPet>> cs = {
        {"id", &ModelPet::id},
        {"name", &ModelPet::name},
        {"price", &ModelPet::price, {0, 100000000}, "coins; a price is never negative"},
        {"price1", &ModelPet::price1, {0, 100000}, "stamina potions; a price is never negative"},
        {"type", &ModelPet::type, {0, 99}, "pet kind"},
        {"atkMode", &ModelPet::atkMode, {0, 1}, "1 = ranged, 0 = melee"},
        {"level", &ModelPet::level, {0, 100}, "total talent rank needed; five talents of rank 20 give at most 100"},
        {"hp", &ModelPet::hp, {0, 10000000, true}, "maximum hit points"},
        {"armor", &ModelPet::armor, {0, 1000000}, "armour"},
        {"recovery", &ModelPet::recovery, {0, 1000000}, "hit points regained per tick"},
        {"modelID", &ModelPet::modelID, {1, 99}, "icon number"},
        {"hit", &ModelPet::hit, {0, 100, true}, "hit chance in percent"},
        {"crit", &ModelPet::crit, {0, 100}, "shown in the info text only"},
        {"atk", &ModelPet::atk, {0, 1000000}, "attack"},
        {"dmg", &ModelPet::dmg, {0, 100000000}, "damage per second shown in the info text"},
        {"atkRadio", &ModelPet::atkRadio, {0, 200, true}, "attack reach in world units"},
        {"radio", &ModelPet::radio, {0, 20, true}, "body radius in world units"},
        {"atkDealy", &ModelPet::atkDealy, {0, 60, true}, "seconds per attack swing; the attack talent is divided by it"},
        {"walkSpeed", &ModelPet::walkSpeed, {0, 100}, "walking speed in world units per second"},
        {"runSpeed", &ModelPet::runSpeed, {0, 100, true}, "running speed in world units per second; a pet that cannot run is left behind"},
        {"dmgTime", &ModelPet::dmgTime, {0, 60}, "seconds into a swing when the blow lands"},
    };
    return cs;
  }
};
