#pragma once
// Text helpers of the table format: line cutting, tab splitting and the
// lenient number parsing of cells.
#include <cstdint>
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

namespace detail {
bool parseIntSlow(std::string_view s, int& out);
}
/// Decimal integer of the whole cell, or nothing.
inline bool tryParseInt(std::string_view s, int& out) {
  // Most cells are one to nine plain digits; anything else (a sign, more
  // digits, words) is read the general way.
  if (!s.empty() && s.size() <= 9) {
    int v = 0;
    size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
    if (i == s.size()) {
      out = v;
      return true;
    }
  }
  return detail::parseIntSlow(s, out);
}
/// Decimal real of the whole cell, or nothing.
bool tryParseReal(std::string_view s, float& out);
/// True when the whole cell reads as a number in the widest sense (an
/// exponent, inf, nan, hex), so that a failed parse means a value the column
/// cannot hold rather than words.
bool looksNumeric(std::string_view s);
/// One entry of an enemy list ("3,0,1" of "3,0,1#5,1,0") as written.
struct ListEntry {
  std::string_view text;  ///< the entry, a view of the list
  int v[4] = {0, 0, 0, 0};  ///< its first four values (0 past the last)
  /// Values read: every part when all are whole numbers, else those before
  /// the first that is not.
  uint32_t count = 0;
  std::string_view badPart;  ///< the first part that is not a whole number; empty when every part is one
  bool whole() const { return badPart.data() == nullptr; }
  /// True when every part is a whole number and there are exactly `n` of them.
  bool holds(uint32_t n) const { return whole() && count == n; }
};
/// Appends the entries of `list` (cut at '#', parts at ','; empty entries
/// are left out) to `out`. The entries view `list`.
void readEnemyList(std::string_view list, std::vector<ListEntry>& out);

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
