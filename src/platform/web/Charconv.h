#pragma once
// Floating-point std::to_chars / std::from_chars for the browser build, whose
// C++ library has only the integer ones. Forced into every file of the web
// build (-include), so the game code reads the same on both targets.
// Output and accepted input match the standard forms the game uses: shortest
// round-trip text for to_chars, decimal text for from_chars.
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <system_error>

namespace fc_charconv {
using std::chars_format;
using std::errc;
using std::from_chars_result;
using std::to_chars_result;

/// Shortest text that reads back as `value`: the fewest significant digits,
/// then fixed or scientific, whichever is shorter (fixed on a tie).
template <class T>
to_chars_result shortest(char* first, char* last, T value) {
  char sci[64], fix[400];
  const double v = double(value);
  int n = 0;
  const char* out = sci;
  if (!std::isfinite(v)) {
    n = std::snprintf(sci, sizeof sci, "%g", v);
  } else {
    int p = 1;
    for (; p < 17; ++p) {
      std::snprintf(sci, sizeof sci, "%.*e", p - 1, v);
      if (T(std::strtod(sci, nullptr)) == value) break;
    }
    n = std::snprintf(sci, sizeof sci, "%.*e", p - 1, v);
    const int exp10 = std::atoi(std::strchr(sci, 'e') + 1);
    const int m = std::snprintf(fix, sizeof fix, "%.*f", exp10 >= p - 1 ? 0 : p - 1 - exp10, v);
    if (m > 0 && m <= n) out = fix, n = m;
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, out, size_t(n));
  return {first + n, errc()};
}

template <class T>
from_chars_result parse(const char* first, const char* last, T& value, chars_format fmt) {
  char buf[128];
  size_t len = size_t(last - first);
  if (len >= sizeof buf) len = sizeof buf - 1;
  std::memcpy(buf, first, len);
  buf[len] = 0;
  // The standard's forms: no leading space or '+', no "0x" prefix (strtod takes
  // all three); no exponent in the fixed format.
  const char c0 = buf[buf[0] == '-' ? 1 : 0];
  if (len == 0 || !(c0 == '.' || (c0 >= '0' && c0 <= '9') || c0 == 'i' || c0 == 'I' || c0 == 'n' || c0 == 'N'))
    return {first, errc::invalid_argument};
  for (size_t i = 0; i < len; ++i)
    if (buf[i] == 'x' || buf[i] == 'X' || (fmt == chars_format::fixed && (buf[i] == 'e' || buf[i] == 'E'))) {
      buf[i] = 0;
      break;
    }
  char* end = nullptr;
  errno = 0;
  double d = std::strtod(buf, &end);
  if (end == buf) return {first, errc::invalid_argument};
  if (errno == ERANGE) return {first + (end - buf), errc::result_out_of_range};
  value = T(d);
  return {first + (end - buf), errc()};
}
}  // namespace fc_charconv

#ifndef FC_CHARCONV_IMPL_ONLY  // the native tests compare the functions above with the library's
namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) { return fc_charconv::shortest(first, last, value); }
inline to_chars_result to_chars(char* first, char* last, double value) { return fc_charconv::shortest(first, last, value); }
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
  return fc_charconv::parse(first, last, value, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
  return fc_charconv::parse(first, last, value, fmt);
}

}  // namespace std
#endif
