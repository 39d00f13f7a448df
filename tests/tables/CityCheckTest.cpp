/*
 * Checks how the enemy lists of the city table are validated, against a small enemy table that
 * holds just ids 1, 3, 5 and 7. Single lists go straight to checkEnemy(), whose complaints are
 * read back from the captured log; whole rows go through check(). Malformed entries make check()
 * throw a DataError, while well-formed entries with bad values are logged and kept in
 * DataTableManager::errors. The tables are static, so each test resets them, and the enemy table
 * has to be filled before a city is checked.
 */
#include <gtest/gtest.h>

#include "TableFixtures.h"
#include "platform/Log.h"
#include "tables/DataTableManager.h"

namespace {

class CityCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    DataTableManager::reset();
    // Enemies 1, 3, 5 and 7 exist.
    DataTableManager::enemyTable = DataTableManager::parseTable<ModelEnemy>(
        fixture::fullTable<ModelEnemy>({{{"id", "1"}, {"hp", "40"}},
                                        {{"id", "3"}, {"hp", "90"}},
                                        {{"id", "5"}, {"hp", "30"}},
                                        {{"id", "7"}, {"hp", "300"}}}),
        "data/enemy.txt");
  }
  void TearDown() override { DataTableManager::reset(); }

  // Keeps the order of logging and drops other levels, so a test can compare the exact sequence of
  // errors.
  static std::vector<std::string> errorLines(const eng::LogCapture& log) {
    std::vector<std::string> v;
    for (const auto& l : log.lines())
      if (l.level == eng::LogLevel::Error) v.push_back(l.text);
    return v;
  }
};

TEST_F(CityCheck, EnemyLists_LogExactWords) {
  struct Case {
    const char* name;
    std::string list;
    bool boss, elite;
    std::vector<std::string> lines;
  };
  // Entries are separated by '#' and their values by commas. A boss entry has a birth point in
  // front, so "1,7,2,0" is enemy 7 with mode 2 and poison 0. A bad id does not end the check of an
  // entry: "8,-1,9" gives three lines.
  const std::vector<Case> cases = {
      {"boss of four values checks id, mode, poison", "1,7,2,0", true, false, {}},
      {"boss with unknown enemy", "2,9,0,0", true, false, {"Invalid enemy id 9"}},
      {"elite model 19 is out of 1..18", "19,0,0", false, true, {"Invalid enemy id 19"}},
      {"elite models are not enemy ids", "18,1,2#1,0,0", false, true, {}},
      {"p1 attack mode 4", "5,4,0", false, false, {"5 Invalid atkMode 4"}},
      {"poison type 3", "5,0,3", false, false, {"5 Invalid atkP   3"}},
      {"all three at once", "8,-1,9", false, false, {"Invalid enemy id 8", "8 Invalid atkMode -1", "8 Invalid atkP   9"}},
      {"empty entries are skipped", "#1,0,0##3,1,1#", false, false, {}},
      {"empty list", "", false, false, {}},
      {"id 0 is no enemy", "0,0,0", false, false, {"Invalid enemy id 0"}},
  };
  // A new capture for each case keeps earlier lines out of the comparison.
  for (const auto& c : cases) {
    eng::LogCapture log;
    DataTableManager::checkEnemy(c.list, c.boss, c.elite);
    EXPECT_EQ(errorLines(log), c.lines) << c.name;
  }
}

TEST_F(CityCheck, EnemyLists_MalformedEntriesAreDataErrors) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> row;
    std::string message;
  };
  // Builds a row with the other listed cells blank. emplace() does not overwrite, so the cell that
  // a case passes in survives.
  auto city = [](std::map<std::string, std::string> r) {
    r.emplace("id", "1");
    for (const char* c : {"boss", "elite", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "name", "scene"}) r.emplace(c, "");
    return r;
  };
  const std::vector<Case> cases = {
      {"letter in p3", city({{"p3", "5,0,0#5,x,0"}}),
       "data/city.txt:4:16: column 'p3' entry '5,x,0': 'x' is not a whole number (each entry is enemy id, attack "
       "mode, poison type)"},
      {"boss with three values", city({{"boss", "7,2,0"}}),
       "data/city.txt:4:13: column 'boss' entry '7,2,0' has 3 values, expected 4 (birth point, enemy id, attack "
       "mode, poison type)"},
      {"blank inside a number", city({{"elite", "3, 1,0"}}),
       "data/city.txt:4:12: column 'elite' entry '3, 1,0': ' 1' is not a whole number (each entry is elite model, "
       "attack mode, poison type)"},
  };
  for (const auto& c : cases) {
    DataTableManager::cityTable =
        DataTableManager::parseTable<ModelCity>(fixture::fullTable<ModelCity>({c.row}), "data/city.txt");
    // ADD_FAILURE() is reached only if check() returns without throwing.
    try {
      DataTableManager::check();
      ADD_FAILURE() << c.name << ": expected a data error";
    } catch (const eng::DataError& e) {
      // The whole text is compared, position included. The last number there is the table column:
      // p1 is 14, so p3 is 16.
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
}

// One fault in each of four columns shows the order of the walk: boss enemy 70, elite model 20
// (above 18), attack mode 4 in p1, poison type 5 in p7.
TEST_F(CityCheck, Check_WalksBossEliteThenP1ToP7AndKeepsLocations) {
  std::map<std::string, std::string> row = {{"id", "4"},      {"boss", "1,70,0,0"}, {"elite", "20,0,0"},
                                            {"p1", "5,4,0"},  {"p2", ""},           {"p7", "1,0,5"},
                                            {"p3", ""},       {"p4", ""},           {"p5", ""},
                                            {"p6", ""},       {"name", "x"},        {"scene", "city04"}};
  DataTableManager::cityTable =
      DataTableManager::parseTable<ModelCity>(fixture::fullTable<ModelCity>({row}), "data/city.txt");
  eng::LogCapture log;
  DataTableManager::check();
  EXPECT_EQ(errorLines(log),
            (std::vector<std::string>{"Invalid enemy id 70", "Invalid enemy id 20", "5 Invalid atkMode 4",
                                      "1 Invalid atkP   5"}));
  // Logged in those words, and each kept as an error: the city cannot be played as written.
  ASSERT_EQ(DataTableManager::errors.size(), 4u);
  // Index 2 is the third fault found, the one in p1. The kept error adds the position, the column
  // and the cell to the logged words.
  EXPECT_EQ(std::string(DataTableManager::errors[2].what()), "data/city.txt:4:14: 5 Invalid atkMode 4 (column 'p1': '5,4,0')");
}

// Enemy 5 is the only one in the fixture that fails at this factor: hp 40, 90 and 300 give 10,
// 22.5 and 75, all above 8.
TEST_F(CityCheck, Check_RejectsEnemiesThatGetNoHitPoints) {
  // hp 30 x bossLife 0.25 = 7.5: (7.5 - 8) x 0.75 < 0, the enemy could never die.
  std::map<std::string, std::string> row = {{"id", "2"},   {"p1", "5,0,0"}, {"bossLife", "0.25"}, {"boss", ""},
                                            {"elite", ""}, {"p2", ""},      {"p3", ""},           {"p4", ""},
                                            {"p5", ""},    {"p6", ""},      {"p7", ""},           {"name", "x"},
                                            {"scene", "s"}};
  DataTableManager::cityTable =
      DataTableManager::parseTable<ModelCity>(fixture::fullTable<ModelCity>({row}), "data/city.txt");
  // The entry itself is well formed, so check() returns normally and the fault is found in the
  // errors list.
  DataTableManager::check();
  ASSERT_EQ(DataTableManager::errors.size(), 1u);
  EXPECT_EQ(std::string(DataTableManager::errors[0].what()),
            "data/city.txt:4:14: enemy 5 has no hit points in city 2 (hp x bossLife must be above 8); it could never "
            "be killed");
}

}  // namespace
