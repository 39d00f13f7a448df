#pragma once
// Shared parsing of the typed rows. Each row type lists the columns it reads
// (name, kind, field); this base finds them by name in the header line, so
// the column order of a file is free and extra columns are ignored.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tables/IDataRow.h"
#include "tables/TableText.h"

namespace tables {

/// One column a row type reads, bound to a field of the row.
template <class Row>
struct Column {
  const char* name;
  std::variant<int Row::*, float Row::*, std::string Row::*> field;
  /// The value must be above 0 (a divisor of a stat formula); checked on kept rows.
  bool positive = false;
  /// What the column means, named in the message when `positive` fails.
  const char* why = "";
};

/// A cell that held something other than a number; read as 0.
struct CellWarning {
  int column;
  std::string text;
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
  /// First failing positivity rule of this row, as (1-based column, message); column 0 when none.
  tables::CellWarning checkPositive() const {
    const auto& cs = Row::columns();
    for (size_t k = 0; k < cs.size(); ++k) {
      if (!cs[k].positive) continue;
      float v = 0;
      if (auto pi = std::get_if<int Row::*>(&cs[k].field)) v = float(self().*(*pi));
      if (auto pf = std::get_if<float Row::*>(&cs[k].field)) v = self().*(*pf);
      if (v > 0) continue;
      return {index_.empty() ? 0 : int(index_[k]) + 1,
              std::string("column '") + cs[k].name + "' is " + fmt(v) + " in row " + std::to_string(getId()) +
                  "; it must be above 0 (" + cs[k].why + ")"};
    }
    return {0, ""};
  }

 private:
  const Row& self() const { return *static_cast<const Row*>(this); }
  Row& self() { return *static_cast<Row*>(this); }

  static std::string fmt(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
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
            if constexpr (std::is_same_v<M, std::string Row::*>) {
              self().*member = cell;
            } else if constexpr (std::is_same_v<M, int Row::*>) {
              int v = 0;
              if (!tables::tryParseInt(cell, v) && !cell.empty()) note(i, cs[k].name, cell, "an integer");
              self().*member = v;
            } else {
              float v = 0;
              if (!tables::tryParseReal(cell, v) && !cell.empty()) note(i, cs[k].name, cell, "a number");
              self().*member = v;
            }
          },
          cs[k].field);
    }
  }

  static void note(size_t i, const char* name, std::string_view cell, const char* kind) {
    warnings_.push_back({int(i) + 1, std::string("column '") + name + "' holds '" + std::string(cell) + "', not " +
                                         kind + "; read as 0"});
  }

  static inline std::vector<size_t> index_;
  static inline std::vector<tables::CellWarning> warnings_;
  static inline std::vector<std::string_view> cells_;  // reused by every data row
};
