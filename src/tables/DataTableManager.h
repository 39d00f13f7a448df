#pragma once
// Loads every data table once at boot into class-wide dictionaries from row
// id to typed row, then validates them: the range of every numeric column,
// the rows the game needs (stages, talent ranks, cities, bounties) and the
// references between tables and to the assets (enemy ids, templates, scene
// names, bounty targets).
//
// The boot and `--check-data` run this same validation (loadAndValidate), so
// they accept and reject the same files. Everything that would stop, hang,
// soft-lock or break the game is an eng::DataError naming file, line, column
// and the fix, e.g. "assets/data/city.txt:17:1: duplicate id 12 (first at
// line 9)"; filesystem failures (missing, unreadable, a directory, a loop of
// links) are data errors too. Warnings are kept only for what plays fine
// (a text the game shows that is missing, letters in a number cell read as 0).
#include <filesystem>
#include <functional>
#include <memory>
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
  /// talentGun, talentHero, hero, city, kill, then validates them
  /// (loadAndValidate). Throws the first eng::DataError found.
  static void init();
  /// The boot's and --check-data's whole pass: loads every table it can,
  /// runs check() and validate(), and leaves every error in `errors` (in the
  /// order found; the first is what init throws) and every warning in
  /// `warnings`. Never throws a data, resource or filesystem error.
  static void loadAndValidate();
  /// The checks across rows and tables on what is loaded (a table that did not
  /// load is skipped): stages, talent ranks, cities 1 to DEF::MAX_CITY, text
  /// row 1, bounty ids and targets, scene names, templates, hit chances
  /// against evasion, shot cost against energy. Adds to `errors` and `warnings`.
  static void validate();

  /// Reads table `tableName` (text asset "data/" + name, or sourceDir/name.txt)
  /// into a new dictionary. Rows with an id of 0 or below (or unparsable) are
  /// skipped. Throws eng::DataError (also for a file that cannot be read).
  template <class Row>
  static DataTable<Row> makeTable(const std::string& tableName);
  /// Same as makeTable on text already in memory; `file` is the name used in
  /// messages. The table keeps its own copy of the text.
  template <class Row>
  static DataTable<Row> parseTable(std::string_view text, const std::string& file);

  /// Validates the enemy lists of every city, in table order: boss, elite, p1..p7.
  static void check();
  /// Validates one enemy list ("id,atkMode,poison#..." or, for bosses,
  /// "bornPoint,id,atkMode,poison#..."); logs bad references and keeps each
  /// in `errors`. A value that is not a decimal integer, or an entry with the
  /// wrong number of values, is a data error thrown at once.
  static void checkEnemy(const std::string& enemyStr, bool isBoss, bool isElite);

  /// The enemy lists of every city, read once for the list check and the
  /// checks across tables. Views the strings of cityTable's rows: valid while
  /// the table is unchanged.
  struct CityLists {
    static constexpr int kLists = 9;  ///< boss, elite, p1 to p7
    std::vector<tables::ListEntry> entries;
    /// List k of the i-th city row (in table order) is entries
    /// [starts[kLists * i + k], starts[kLists * i + k + 1]).
    std::vector<uint32_t> starts;
    const tables::ListEntry* begin(size_t row, int k) const { return entries.data() + starts[kLists * row + k]; }
    const tables::ListEntry* end(size_t row, int k) const { return entries.data() + starts[kLists * row + k + 1]; }
  };
  static CityLists readCityLists();
  /// Read tables from this directory instead of the resources ("" = resources).
  static void setSourceDir(std::filesystem::path dir);
  static const std::filesystem::path& sourceDir();

  /// When true, makeTable records every row error in `errors` and throws the
  /// first only at the end of the table (used by --check-data to list them all).
  static inline bool collectErrors = false;
  static inline std::vector<eng::DataError> errors;

  /// Limits of a table file: bigger files, longer lines or more errors than
  /// these stop reading it (a damaged file must not take the memory).
  static constexpr size_t kMaxFileBytes = 8u << 20;
  static constexpr size_t kMaxLineBytes = 64u << 10;
  static constexpr size_t kMaxErrorsPerTable = 100;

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
  /// check() on lists already read.
  static void checkLists(const CityLists& lists);
  /// validate() with the lists already read (nullptr: read them when needed).
  static void validateWith(const CityLists* lists);
  /// Checks one list, read into [first, last) from `enemyStr`; `onEnemy`
  /// (when given) hears the enemy id of every entry of a boss or ordinary list.
  static void checkEnemyAt(const tables::ListEntry* first, const tables::ListEntry* last, std::string_view enemyStr,
                           bool isBoss, bool isElite, const Where& at, const std::function<void(int)>& onEnemy = {});
  static void warn(const std::string& file, int line, int column, const std::string& text);
  static std::string tableText(const std::string& tableName, std::string& file);
  /// The first encoding fault of a table text (a byte order mark, UTF-16, a
  /// NUL byte, bytes that are not UTF-8, a line over kMaxLineBytes); "" when clean.
  static std::string textFault(std::string_view text, int& line, int& column);
  template <class Row>
  static void loadTable(DataTable<Row>& into, const char* name);
  /// parseTable on a text the table takes a share of (the rows' views point into it).
  template <class Row>
  static DataTable<Row> parseShared(std::shared_ptr<const std::string> owned, const std::string& file);
};

// ---------------------------------------------------------------------------

template <class Row>
DataTable<Row> DataTableManager::parseTable(std::string_view text, const std::string& file) {
  return parseShared<Row>(std::make_shared<const std::string>(text), file);
}

template <class Row>
DataTable<Row> DataTableManager::parseShared(std::shared_ptr<const std::string> owned, const std::string& file) {
  const std::string_view text = *owned;
  Row::resetHeaders();
  DataTable<Row> table;
  table.keepText(std::move(owned));
  {
    int line = 0, column = 0;
    std::string fault = textFault(text, line, column);
    if (!fault.empty()) {  // nothing in the file can be trusted
      eng::DataError err(file, line, column, fault);
      if (collectErrors) errors.push_back(err);
      throw err;
    }
  }
  std::vector<tables::TextLine> lines = tables::cutLines(text);
  table.reserve(lines.size());
  std::vector<eng::DataError> found;
  auto fail = [&](eng::DataError e) {
    if (!collectErrors) throw e;
    found.push_back(e);
    errors.push_back(std::move(e));
  };
  for (const tables::TextLine& ln : lines) {
    if (found.size() >= kMaxErrorsPerTable) {
      fail(eng::DataError(file, ln.number, 0,
                          "more than " + std::to_string(kMaxErrorsPerTable) + " errors; the rest of the table is not read"));
      break;
    }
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
    bool bad = false;
    for (auto& w : cellWarnings) {
      if (!w.error) {
        warn(file, ln.number, w.column, w.text);
        continue;
      }
      bad = true;
      fail(eng::DataError(file, ln.number, w.column, w.text));
    }
    if (bad) continue;  // a cell out of reach: its range says nothing more
    std::vector<tables::CellWarning> outOfRange = row.checkRanges();
    for (auto& r : outOfRange) fail(eng::DataError(file, ln.number, r.column, r.text));
    if (!outOfRange.empty()) continue;
    int id = row.getId();
    if (!table.add(std::move(row), ln.number))
      fail(eng::DataError(file, ln.number, 1,
                          "duplicate id " + std::to_string(id) + " (first at line " + std::to_string(table.lineOf(id)) +
                              ")"));
  }
  if (Row::TableHead.empty())
    fail(eng::DataError(file, 0, 0, "table is empty (expected three header lines: column names, types, keys)"));
  else if (Row::readingHeader())
    fail(eng::DataError(file, 0, 0, "table ends inside its three header lines (column names, types, keys)"));
  if (!found.empty()) throw found.front();
  table.markLoaded(file);
  return table;
}

template <class Row>
DataTable<Row> DataTableManager::makeTable(const std::string& tableName) {
  std::string file;
  auto text = std::make_shared<const std::string>(tableText(tableName, file));
  return parseShared<Row>(std::move(text), file);
}
