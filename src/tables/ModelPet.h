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
  int price = 0;  ///< coins to evolve from this stage
  int price1 = 0;  ///< stamina potions to evolve from this stage
  int type = 0;  ///< pet kind (cry sound, reward notice)
  int atkMode = 0;  ///< 1 = ranged, otherwise melee
  int level = 0;  ///< total talent rank needed to evolve
  int hp = 0;  ///< maximum hit points, before talents
  float armor = 0;  ///< armour, before talents
  float recovery = 0;  ///< hit points regained per tick, before talents
  int modelID = 0;  ///< icon number: sprite "image/icon/rewardIcon/p" + modelID
  int hit = 0;  ///< hit chance [%]
  float crit = 0;  ///< shown in the info text only
  float atk = 0;  ///< attack, before talents
  float dmg = 0;  ///< damage per second shown in the info text
  float atkRadio = 0;  ///< attack reach [wu]
  float radio = 0;  ///< body radius [wu]
  float atkDealy = 0;  ///< seconds per attack swing [> 0]
  float walkSpeed = 0;  ///< walking speed [wu/s]
  float runSpeed = 0;  ///< running speed [wu/s], before talents
  float dmgTime = 0;  ///< seconds into a swing when the blow lands

  static const std::vector<tables::Column<ModelPet>>& columns() {
    static const std::vector<tables::Column<ModelPet>> cs = {
        {"id", &ModelPet::id},
        {"name", &ModelPet::name},
        {"price", &ModelPet::price},
        {"price1", &ModelPet::price1},
        {"type", &ModelPet::type},
        {"atkMode", &ModelPet::atkMode},
        {"level", &ModelPet::level},
        {"hp", &ModelPet::hp},
        {"armor", &ModelPet::armor},
        {"recovery", &ModelPet::recovery},
        {"modelID", &ModelPet::modelID},
        {"hit", &ModelPet::hit},
        {"crit", &ModelPet::crit},
        {"atk", &ModelPet::atk},
        {"dmg", &ModelPet::dmg},
        {"atkRadio", &ModelPet::atkRadio},
        {"radio", &ModelPet::radio},
        {"atkDealy", &ModelPet::atkDealy, true, "seconds per attack swing; the attack talent is divided by it"},
        {"walkSpeed", &ModelPet::walkSpeed},
        {"runSpeed", &ModelPet::runSpeed},
        {"dmgTime", &ModelPet::dmgTime},
    };
    return cs;
  }
};
