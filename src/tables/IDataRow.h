#pragma once
// The interface every data-table row implements: its key and a parser that
// takes one line of a tab-separated table.
#include <string>

class IDataRow {
 public:
  virtual ~IDataRow() = default;
  /// The row's `id` column (0 when it did not parse).
  virtual int getId() const = 0;
  /// Parses one non-empty line. The first three calls per row type store the
  /// header lines (column names, types, key declarations); later calls fill
  /// the row's fields. Throws TableRowError for a header without a column the
  /// row reads, or a row too short for one of them.
  virtual void ParseDataRow(const std::string& line) = 0;
};
