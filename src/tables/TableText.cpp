#include "tables/TableText.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tables {

std::vector<TextLine> cutLines(std::string_view text) {
  std::vector<TextLine> out;
  // An empty view may have no data at all, and memchr must not see a null pointer.
  if (text.empty()) return out;
  out.reserve(text.size() / 32 + 1);
  int number = 1;
  const char* s = text.data();
  const char* end = s + text.size();
  // Most files hold no CR at all: then only LFs need looking for.
  const bool anyCr = std::memchr(s, '\r', text.size()) != nullptr;
  while (s < end) {
    // The next CR or LF: a LF first (memchr is fast), then a CR before it.
    const char* lf = static_cast<const char*>(std::memchr(s, '\n', size_t(end - s)));
    if (!lf) lf = end;
    const char* cr = anyCr ? static_cast<const char*>(std::memchr(s, '\r', size_t(lf - s))) : nullptr;
    const char* stop = cr ? cr : lf;
    if (stop > s) out.push_back({std::string_view(s, size_t(stop - s)), number});
    if (stop == end) break;
    // A lone CR or a LF ends a line of the file; the CR of a CR LF pair does not count twice.
    bool crOfPair = *stop == '\r' && stop + 1 < end && stop[1] == '\n';
    if (!crOfPair) ++number;
    s = stop + 1;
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

void splitTabsInto(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  const char* p = line.data();
  const char* const end = p + line.size();
  const char* cell = p;
  // Most cells are a few bytes: tabs are looked for eight bytes a word, not
  // by a call per cell.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    while (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, sizeof w);
      w ^= kOnes * '\t';
      // The lowest flagged byte is the first tab (flags above it may be false).
      const uint64_t tabs = (w - kOnes) & ~w & kHighs;
      if (tabs == 0) {
        p += 8;
        continue;
      }
      p += std::countr_zero(tabs) / 8;
      out.emplace_back(cell, size_t(p - cell));
      cell = ++p;
    }
  }
  for (; p < end; ++p)
    if (*p == '\t') {
      out.emplace_back(cell, size_t(p - cell));
      cell = p + 1;
    }
  out.emplace_back(cell, size_t(end - cell));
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

namespace {
/// The value of a cell of one to nine decimal digits (no sign), or -1.
int plainDigits(std::string_view s) {
  if (s.empty() || s.size() > 9) return -1;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}
}  // namespace

bool tryParseInt(std::string_view s, int& out) {
  // Most cells are a few plain digits; anything else is read the general way.
  if (int v = plainDigits(s); v >= 0) {
    out = v;
    return true;
  }
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = v;
  return true;
}

bool tryParseReal(std::string_view s, float& out) {
  // A whole number of up to seven digits is exact as a float: the same value
  // the general reading gives.
  if (s.size() <= 7)
    if (int v = plainDigits(s); v >= 0) {
      out = float(v);
      return true;
    }
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = v;
  return true;
}

bool looksNumeric(std::string_view s) {
  if (s.empty() || s.front() == ' ' || s.front() == '\t') return false;
  // Whatever strtod reads whole is a number (1e30, 1e400, inf, nan, 0x1A);
  // anything else holds words.
  std::string cell(s);
  char* end = nullptr;
  (void)std::strtod(cell.c_str(), &end);
  return end == cell.c_str() + cell.size();
}

std::string formatNumber(double v) {
  char buf[64];
  if (v > -1e15 && v < 1e15 && v == double(int64_t(v))) std::snprintf(buf, sizeof buf, "%lld", (long long)v);
  else std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

}  // namespace tables
