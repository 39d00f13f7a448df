#pragma once
// Text helpers of the table format: line cutting, tab splitting and the
// lenient number parsing of cells.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tables {

/// One non-empty line of a table text and its 1-based line number in the file
/// (a CR LF pair counts as one line end for the number).
struct TextLine {
  std::string_view text;
  int number;
};

/// Cuts at every CR and every LF; empty pieces are dropped.
std::vector<TextLine> cutLines(std::string_view text);
/// Cuts at every tab; columns are kept exactly as written.
std::vector<std::string> splitTabs(std::string_view line);
/// The same cut into views of `line`, reusing the capacity of `out`.
void splitTabsInto(std::string_view line, std::vector<std::string_view>& out);
/// Cuts at `sep`; keeps empty pieces.
std::vector<std::string_view> split(std::string_view s, char sep);

/// Decimal integer of the whole cell, or nothing.
bool tryParseInt(std::string_view s, int& out);
/// Decimal real of the whole cell, or nothing.
bool tryParseReal(std::string_view s, float& out);
/// True when the whole cell reads as a number in the widest sense (an
/// exponent, inf, nan, hex), so that a failed parse means a value the column
/// cannot hold rather than words.
bool looksNumeric(std::string_view s);
/// A value for messages: whole numbers without a point, others with up to 7 digits.
std::string formatNumber(double v);

/// A problem found while parsing one row, located by its 1-based column
/// (0 when the whole line is meant). The table loader adds file and line.
class TableRowError : public std::runtime_error {
 public:
  TableRowError(int column, const std::string& what) : std::runtime_error(what), column_(column) {}
  int column() const { return column_; }

 private:
  int column_;
};

}  // namespace tables
