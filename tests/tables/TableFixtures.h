#pragma once
// Builds small table texts for the loader tests.
#include <map>
#include <string>
#include <vector>

namespace fixture {

/// A table text: the column names, a types line, a keys line, then the rows.
inline std::string table(const std::vector<std::string>& cols, const std::vector<std::vector<std::string>>& rows,
                         const std::string& eol = "\n") {
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "\t" : "") + v[i];
    return s;
  };
  std::string s = join(cols) + eol;
  s += join(std::vector<std::string>(cols.size(), "int")) + eol;
  s += join(std::vector<std::string>(cols.size(), "")) + eol;
  for (const auto& r : rows) s += join(r) + eol;
  return s;
}

/// All columns of a row type, each row given as name → value (missing names → "1").
template <class Row>
std::string fullTable(const std::vector<std::map<std::string, std::string>>& rows, const std::string& eol = "\n") {
  std::vector<std::string> cols;
  for (const auto& c : Row::columns()) cols.push_back(c.name);
  std::vector<std::vector<std::string>> out;
  for (const auto& r : rows) {
    std::vector<std::string> line;
    for (const auto& c : cols) {
      auto it = r.find(c);
      line.push_back(it == r.end() ? "1" : it->second);
    }
    out.push_back(line);
  }
  return table(cols, out, eol);
}

}  // namespace fixture
