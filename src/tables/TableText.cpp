#include "tables/TableText.h"

#include <charconv>

namespace tables {

std::vector<TextLine> cutLines(std::string_view text) {
  std::vector<TextLine> out;
  out.reserve(text.size() / 32 + 1);
  int number = 1;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start) out.push_back({text.substr(start, i - start), number});
    if (i < text.size()) {
      // A lone CR or a LF ends a line of the file; the CR of a CR LF pair does not count twice.
      bool crOfPair = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
      if (!crOfPair) ++number;
    }
    start = i + 1;
  }
  return out;
}

std::vector<std::string> splitTabs(std::string_view line) {
  std::vector<std::string> cols;
  size_t start = 0;
  for (;;) {
    size_t t = line.find('\t', start);
    if (t == std::string_view::npos) {
      cols.emplace_back(line.substr(start));
      return cols;
    }
    cols.emplace_back(line.substr(start, t - start));
    start = t + 1;
  }
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t t = s.find(sep, start);
    if (t == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, t - start));
    start = t + 1;
  }
}

bool tryParseInt(std::string_view s, int& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = v;
  return true;
}

bool tryParseReal(std::string_view s, float& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = v;
  return true;
}

}  // namespace tables
