#pragma once
// One city level (table "city", ids 1..DEF::MAX_CITY in order of progress).
#include <string>
#include <vector>

#include "tables/DataRow.h"

class ModelCity : public DataRow<ModelCity> {
 public:
  static constexpr const char* TABLE = "city";
  int id = 0;  ///< city id [Limit: 1 to DEF::MAX_CITY, each once]
  std::string name;  ///< name shown on the map after text 1046
  int chapter = 0;  ///< chapter of the city [Limit: 1 to 99]
  int isboss = 0;  ///< 1 = the chapter's boss city [Limit: 0 to 1]
  std::string scene;  ///< scene loaded for the city [Limit: a plain name of a file in assets/scenes]
  int env1 = 0;  ///< above 0: night [Limit: 0 to 100]
  int env2 = 0;  ///< above 0: fog [Limit: 0 to 100]
  float hard = 0;  ///< no behaviour [Limit: any finite]
  int rewardCoin = 0;  ///< chapter bonus in coins (read from the boss city) [Limit: 0 to 100000000]
  int coin = 0;  ///< coin value of kills and of the stage-clear reward [Limit: 0 to 1000000]
  int denEnemy = 0;  ///< ordinary enemies drawn per enemy birth point [Limit: 0 to 20]
  std::string elite;  ///< elite list: model,atkMode,poison#...
  std::string boss;  ///< boss list: bornPoint,enemyId,atkMode,poison#...
  std::string p1;  ///< enemy list of birth point 1: enemyId,atkMode,poison#...
  std::string p2;  ///< birth point 2
  std::string p3;  ///< birth point 3
  std::string p4;  ///< birth point 4
  std::string p5;  ///< birth point 5
  std::string p6;  ///< birth point 6
  std::string p7;  ///< birth point 7
  float evd = 0;  ///< evasion of the city's enemies [%] [Limit: 0 to 50]
  float bossLife = 0;  ///< factor of every enemy's hit points (and enemy poison) [Limit: > 0, <= 10000]
  float bossDamage = 0;  ///< factor of every enemy's attack [Limit: 0 to 10000]

  /// Enemy list of birth point n (1..7); empty for any other n.
  const std::string& pList(int n) const {
    static const std::string none;
    switch (n) {
      case 1: return p1;
      case 2: return p2;
      case 3: return p3;
      case 4: return p4;
      case 5: return p5;
      case 6: return p6;
      case 7: return p7;
      default: return none;
    }
  }

  static const std::vector<tables::Column<ModelCity>>& columns() {
    static const std::vector<tables::Column<ModelCity>> cs = {
        {"id", &ModelCity::id},
        {"name", &ModelCity::name},
        {"chapter", &ModelCity::chapter, {1, 99}, "chapter number; its name is text 3100 + chapter"},
        {"isboss", &ModelCity::isboss, {0, 1}, "1 = the chapter's boss city"},
        {"scene", &ModelCity::scene},
        {"env1", &ModelCity::env1, {0, 100}, "above 0: night"},
        {"env2", &ModelCity::env2, {0, 100}, "above 0: fog"},
        {"hard", &ModelCity::hard, tables::kAnyValue, "no behaviour"},
        {"rewardCoin", &ModelCity::rewardCoin, {0, 100000000}, "coins; a reward is never negative"},
        {"coin", &ModelCity::coin, {0, 1000000}, "coins per kill and stage clear; a reward is never negative"},
        {"denEnemy", &ModelCity::denEnemy, {0, 20}, "ordinary enemies drawn per birth point; a city holds at most 7 x 20 of them"},
        {"elite", &ModelCity::elite},
        {"boss", &ModelCity::boss},
        {"p1", &ModelCity::p1},
        {"p2", &ModelCity::p2},
        {"p3", &ModelCity::p3},
        {"p4", &ModelCity::p4},
        {"p5", &ModelCity::p5},
        {"p6", &ModelCity::p6},
        {"p7", &ModelCity::p7},
        {"evd", &ModelCity::evd, {0, 50}, "evasion in percent, taken from the hero's and the pet's hit chance"},
        {"bossLife", &ModelCity::bossLife, {0, 10000, true}, "factor of every enemy's hit points"},
        {"bossDamage", &ModelCity::bossDamage, {0, 10000}, "factor of every enemy's attack"},
    };
    return cs;
  }
};
