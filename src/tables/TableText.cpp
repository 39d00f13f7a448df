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
// A decimal of at most seven significant digits and eight after the point
// ("15.0", "0.25", "-3.5"), as the general reading rounds it to a float: the
// quotient of two exact doubles is within half a unit of a double of the
// decimal, and such a decimal is never that close to a value half-way
// between two floats (its distance from one is at least 1 / (10^8 x 2^25)
// of the value) unless it is one, when the quotient is exact. Anything else:
// false, and the general reading decides.
bool plainDecimal(std::string_view s, float& out) {
  static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) i = 1;
  uint32_t m = 0;
  int significant = 0, after = 0;
  bool point = false, digit = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    digit = true;
    if (point && ++after > 8) return false;
    if (m == 0 && c == '0') continue;  // a leading zero is not significant
    if (++significant > 7) return false;
    m = m * 10 + uint32_t(c - '0');
  }
  if (!digit) return false;
  const double v = double(m) / kPow10[after];
  out = float(negative ? -v : v);
  return true;
}
}  // namespace

bool detail::parseIntSlow(std::string_view s, int& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = v;
  return true;
}

bool tryParseReal(std::string_view s, float& out) {
  if (plainDecimal(s, out)) return true;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = v;
  return true;
}

void readEnemyList(std::string_view list, std::vector<ListEntry>& out) {
  // One pass over the characters, plain digits summed on the way: a list
  // holds a few dozen short entries, too short for a search call per
  // separator to pay. Any other part is read the general way.
  const char* p = list.data();
  const char* const end = p + list.size();
  while (p < end) {
    if (*p == '#') {  // an empty entry
      ++p;
      continue;
    }
    ListEntry entry;
    const char* const start = p;
    for (;;) {
      const char* const part = p;
      uint32_t v = 0;
      bool digits = true;
      for (; p < end && *p != ',' && *p != '#'; ++p) {
        const unsigned d = unsigned(static_cast<unsigned char>(*p)) - '0';
        digits = digits && d <= 9;
        v = v * 10 + d;  // unsigned: wraps harmlessly on a long or bad part, which is not used
      }
      const size_t len = size_t(p - part);
      if (entry.whole()) {
        int x = int(v);
        if (!(digits && len > 0 && len <= 9) && !tryParseInt(std::string_view(part, len), x)) {
          entry.badPart = std::string_view(part, len);  // never a null view: `part` points into the list
        } else {
          if (entry.count < 4) entry.v[entry.count] = x;
          ++entry.count;
        }
      }
      if (p == end || *p == '#') break;
      ++p;  // past the comma
    }
    entry.text = std::string_view(start, size_t(p - start));
    out.push_back(entry);
  }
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
