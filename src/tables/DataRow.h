#pragma once
// Shared parsing of the typed rows. Each row type lists the columns it reads
// (name, kind, field); this base finds them by name in the header line, so
// the column order of a file is free and extra columns are ignored.
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tables/IDataRow.h"
#include "tables/TableText.h"

namespace tables {

/// The valid values of a numeric column: lo to hi, both included unless
/// `loOpen` (then the value must be above lo). Every value must be finite.
struct Range {
  double lo = -1e9;
  double hi = 1e9;
  bool loOpen = false;
  bool holds(double v) const { return !std::isnan(v) && v <= hi && (loOpen ? v > lo : v >= lo); }
  /// "0 to 20", "above 0 and at most 60".
  std::string text() const {
    return loOpen ? "above " + formatNumber(lo) + " and at most " + formatNumber(hi)
                  : formatNumber(lo) + " to " + formatNumber(hi);
  }
};

/// Values no rule reads (columns without behaviour): any finite number.
inline constexpr Range kAnyValue{};

/// One column a row type reads, bound to a field of the row. A
/// `std::string_view` field views the table's own copy of the file's text
/// (kept alive by the DataTable holding the row); a `std::string` field owns
/// a copy of its cell.
template <class Row>
struct Column {
  const char* name;
  std::variant<int Row::*, float Row::*, std::string Row::*, std::string_view Row::*> field;
  /// Valid values of a numeric column (text columns ignore it); checked on kept rows.
  Range range = kAnyValue;
  /// What the column means, named in the message when the range fails.
  const char* why = "";
};

/// A cell that held something other than a number; read as 0 (`error`
/// false), or a number the column cannot hold such as 1e30 in an integer
/// column, a value beyond a float, NaN or inf (`error` true).
struct CellWarning {
  int column;
  std::string text;
  bool error = false;
};

}  // namespace tables

/// CRTP base: Row provides `static const std::vector<tables::Column<Row>>& columns()`
/// and a public `int id`.
template <class Row>
class DataRow : public IDataRow {
 public:
  /// Class-wide header lines of this row type; empty at start and before each load.
  static inline std::vector<std::string> TableHead;
  static inline std::vector<std::string> ColumnType;
  static inline std::vector<std::string> ColumnKeyDeclare;

  int getId() const override { return static_cast<const Row*>(this)->id; }

  void ParseDataRow(const std::string& line) override { parseLine(line); }

  /// ParseDataRow on a view of the line: the loader's path, which copies
  /// nothing but the text cells it keeps.
  void parseLine(std::string_view line) {
    if (TableHead.empty()) {
      TableHead = tables::splitTabs(line);
      bindColumns();
      return;
    }
    if (ColumnType.empty()) {
      ColumnType = tables::splitTabs(line);
      return;
    }
    if (ColumnKeyDeclare.empty()) {
      ColumnKeyDeclare = tables::splitTabs(line);
      return;
    }
    tables::splitTabsInto(line, cells_);
    fill(cells_);
  }

  /// Empties the header lines so the next ParseDataRow starts a new table.
  static void resetHeaders() {
    TableHead.clear();
    ColumnType.clear();
    ColumnKeyDeclare.clear();
    index_.clear();
    warnings_.clear();
  }
  /// True while the three header lines have not all been read.
  static bool readingHeader() { return TableHead.empty() || ColumnType.empty() || ColumnKeyDeclare.empty(); }
  /// Unparsable number cells of the last filled row (column, message).
  static std::vector<tables::CellWarning> takeWarnings() { return std::exchange(warnings_, {}); }
  /// Every value of this row outside its column's range, as (1-based column, message).
  std::vector<tables::CellWarning> checkRanges() const {
    std::vector<tables::CellWarning> out;
    const auto& cs = Row::columns();
    for (size_t k : numericColumns()) {
      double v = 0;
      if (auto pi = std::get_if<int Row::*>(&cs[k].field)) v = double(self().*(*pi));
      else if (auto pf = std::get_if<float Row::*>(&cs[k].field)) v = double(self().*(*pf));
      else continue;
      if (cs[k].range.holds(v)) continue;
      out.push_back({index_.empty() ? 0 : int(index_[k]) + 1,
                     std::string("column '") + cs[k].name + "' is " + tables::formatNumber(v) + " in row " +
                         std::to_string(getId()) + "; it must be " + cs[k].range.text() + " (" + cs[k].why + ")",
                     true});
    }
    return out;
  }

 private:
  const Row& self() const { return *static_cast<const Row*>(this); }
  Row& self() { return *static_cast<Row*>(this); }

  /// Positions in columns() of the number columns (the text table has one
  /// among twelve), found once for every row of the type.
  static const std::vector<size_t>& numericColumns() {
    static const std::vector<size_t> ks = [] {
      std::vector<size_t> out;
      const auto& cs = Row::columns();
      for (size_t k = 0; k < cs.size(); ++k)
        if (std::holds_alternative<int Row::*>(cs[k].field) || std::holds_alternative<float Row::*>(cs[k].field))
          out.push_back(k);
      return out;
    }();
    return ks;
  }

  static void bindColumns() {
    const auto& cs = Row::columns();
    index_.assign(cs.size(), 0);
    for (size_t k = 0; k < cs.size(); ++k) {
      size_t i = 0;
      while (i < TableHead.size() && TableHead[i] != cs[k].name) ++i;
      if (i == TableHead.size()) {
        std::string all;
        for (const auto& c : cs) all += (all.empty() ? "" : ", ") + std::string(c.name);
        TableHead.clear();
        throw tables::TableRowError(0, std::string("header lacks column '") + cs[k].name +
                                           "' (add it to the first line; this table needs: " + all + ")");
      }
      index_[k] = i;
    }
  }

  void fill(const std::vector<std::string_view>& cols) {
    if (index_.empty()) bindColumns();  // header lists set from outside
    const auto& cs = Row::columns();
    for (size_t k = 0; k < cs.size(); ++k) {
      size_t i = index_[k];
      if (i >= cols.size())
        throw tables::TableRowError(int(cols.size()) + 1, "row has " + std::to_string(cols.size()) +
                                                              " columns but column '" + cs[k].name +
                                                              "' is column " + std::to_string(i + 1) +
                                                              " (fill the row up to it)");
      std::string_view cell = cols[i];
      std::visit(
          [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, std::string Row::*> || std::is_same_v<M, std::string_view Row::*>) {
              self().*member = cell;
            } else if constexpr (std::is_same_v<M, int Row::*>) {
              int v = 0;
              if (!tables::tryParseInt(cell, v) && !cell.empty()) note(i, cs[k].name, cell, true);
              self().*member = v;
            } else {
              float v = 0;
              if (!tables::tryParseReal(cell, v) && !cell.empty()) note(i, cs[k].name, cell, false);
              self().*member = v;
            }
          },
          cs[k].field);
    }
  }

  // Letters in a number cell read as 0, as the format says; a cell that is
  // written as a number the column cannot hold (1e30 or 2.5 in an integer
  // column, a real beyond a float, a real with an exponent) would turn into
  // a value the editor never meant, so it is an error.
  static void note(size_t i, const char* name, std::string_view cell, bool integer) {
    const char* kind = integer ? "a whole number from -2147483648 to 2147483647" : "a decimal number with a point";
    std::string shown = cell.size() > 40 ? std::string(cell.substr(0, 40)) + "..." : std::string(cell);
    if (tables::looksNumeric(cell))
      warnings_.push_back({int(i) + 1,
                           std::string("column '") + name + "' holds '" + shown + "', which is not " + kind +
                               " (write the value as one)",
                           true});
    else
      warnings_.push_back(
          {int(i) + 1, std::string("column '") + name + "' holds '" + shown + "', not " + kind + "; read as 0"});
  }

  static inline std::vector<size_t> index_;
  static inline std::vector<tables::CellWarning> warnings_;
  static inline std::vector<std::string_view> cells_;  // reused by every data row
};
