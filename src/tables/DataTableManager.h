#pragma once
// Loads every data table once at boot into class-wide dictionaries from row
// id to typed row, then checks the enemy references of every city.
//
// Data errors (missing file, header without a column a row type reads, a row
// too short, a duplicate id, a divisor column that is not above 0, a
// malformed city enemy list) throw eng::DataError naming file, line and the
// fix, e.g. "assets/data/city.txt:17: duplicate id 12 (first at line 9)".
// Bad enemy references are only logged (and kept in `warnings`).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "tables/DataTable.h"
#include "tables/ModelCity.h"
#include "tables/ModelEnemy.h"
#include "tables/ModelGun.h"
#include "tables/ModelHero.h"
#include "tables/ModelKill.h"
#include "tables/ModelLocal.h"
#include "tables/ModelPet.h"
#include "tables/ModelTalentGun.h"
#include "tables/ModelTalentHero.h"
#include "tables/ModelTalentPet.h"

/// A logged problem that does not stop loading, with where it was found.
struct DataWarning {
  std::string file;
  int line = 0;    ///< 1-based; 0 = whole file
  int column = 0;  ///< 1-based; 0 = whole line
  std::string text;
  /// "file:line:col: text" (parts that are 0 left out).
  std::string where() const;
};

class DataTableManager {
 public:
  static inline DataTable<ModelLocal> localTable;
  static inline DataTable<ModelGun> gunTable;
  static inline DataTable<ModelEnemy> enemyTable;
  static inline DataTable<ModelPet> petTable;
  static inline DataTable<ModelTalentPet> talentPetTable;
  static inline DataTable<ModelTalentGun> talentGunTable;
  static inline DataTable<ModelTalentHero> talentHeroTable;
  static inline DataTable<ModelHero> heroTable;
  static inline DataTable<ModelCity> cityTable;
  static inline DataTable<ModelKill> killTable;

  /// Warnings of the last init/makeTable/check: unparsable number cells, bad enemy references.
  static inline std::vector<DataWarning> warnings;

  /// Loads the ten tables in the order local, gun, enemy, pet, talentPet,
  /// talentGun, talentHero, hero, city, kill, then runs check(). Throws the
  /// first eng::DataError met.
  static void init();

  /// Reads table `tableName` (text asset "data/" + name, or sourceDir/name.txt)
  /// into a new dictionary. Rows with an id of 0 or below (or unparsable) are
  /// skipped. Throws eng::DataError.
  template <class Row>
  static DataTable<Row> makeTable(const std::string& tableName);
  /// Same as makeTable on text already in memory; `file` is the name used in messages.
  template <class Row>
  static DataTable<Row> parseTable(std::string_view text, const std::string& file);

  /// Validates the enemy lists of every city, in table order: boss, elite, p1..p7.
  static void check();
  /// Validates one enemy list ("id,atkMode,poison#..." or, for bosses,
  /// "bornPoint,id,atkMode,poison#..."); logs bad references. A value that is
  /// not a decimal integer, or an entry with the wrong number of values, is a
  /// data error.
  static void checkEnemy(const std::string& enemyStr, bool isBoss, bool isElite);

  /// Read tables from this directory instead of the resources ("" = resources).
  static void setSourceDir(std::filesystem::path dir);
  static const std::filesystem::path& sourceDir();

  /// When true, makeTable records every row error in `errors` and throws the
  /// first only at the end of the table (used by --check-data to list them all).
  static inline bool collectErrors = false;
  static inline std::vector<eng::DataError> errors;

  /// Empties every table, header list, warning and error (tests, --check-data).
  static void reset();

 private:
  // Where a list sits; views of strings that outlive the check.
  struct Where {
    std::string_view file;
    int line = 0;
    int column = 0;
    std::string_view columnName;
  };
  /// Checks one list; `onEnemy` (when given) hears the enemy id of every entry of a boss or ordinary list.
  static void checkEnemyAt(const std::string& enemyStr, bool isBoss, bool isElite, const Where& at,
                           const std::function<void(int)>& onEnemy = {});
  static void warn(const std::string& file, int line, int column, const std::string& text);
  static std::string tableText(const std::string& tableName, std::string& file);
};

// ---------------------------------------------------------------------------

template <class Row>
DataTable<Row> DataTableManager::parseTable(std::string_view text, const std::string& file) {
  Row::resetHeaders();
  DataTable<Row> table;
  std::vector<tables::TextLine> lines = tables::cutLines(text);
  table.reserve(lines.size());
  std::vector<eng::DataError> found;
  auto fail = [&](eng::DataError e) {
    if (!collectErrors) throw e;
    found.push_back(e);
    errors.push_back(std::move(e));
  };
  for (const tables::TextLine& ln : lines) {
    Row row;
    bool wasHeader = Row::readingHeader();
    try {
      row.parseLine(ln.text);
    } catch (const tables::TableRowError& e) {
      eng::DataError err(file, ln.number, e.column(), e.what());
      if (wasHeader) {  // without the columns nothing else can be read
        if (collectErrors) errors.push_back(err);
        throw err;
      }
      fail(std::move(err));
      continue;
    }
    if (wasHeader) {
      (void)row.takeWarnings();
      continue;
    }
    std::vector<tables::CellWarning> cellWarnings = row.takeWarnings();
    if (row.getId() <= 0) continue;  // id 0 or not a number: no row
    for (auto& w : cellWarnings) warn(file, ln.number, w.column, w.text);
    if (tables::CellWarning bad = row.checkPositive(); !bad.text.empty()) {
      fail(eng::DataError(file, ln.number, bad.column, bad.text));
      continue;
    }
    int id = row.getId();
    if (!table.add(std::move(row), ln.number))
      fail(eng::DataError(file, ln.number, 1,
                          "duplicate id " + std::to_string(id) + " (first at line " + std::to_string(table.lineOf(id)) +
                              ")"));
  }
  if (Row::TableHead.empty())
    fail(eng::DataError(file, 0, 0, "table is empty (expected three header lines: column names, types, keys)"));
  if (!found.empty()) throw found.front();
  table.markLoaded(file);
  return table;
}

template <class Row>
DataTable<Row> DataTableManager::makeTable(const std::string& tableName) {
  std::string file;
  std::string text = tableText(tableName, file);
  return parseTable<Row>(text, file);
}
