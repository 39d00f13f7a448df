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
#include <cstring>
#include <system_error>

namespace std {

namespace fc_charconv {
template <class T>
to_chars_result shortest(char* first, char* last, T value) {
  char buf[64];
  int n = 0;
  // The fewest significant digits that read back as the same value.
  for (int p = 1; p <= 17; ++p) {
    n = std::snprintf(buf, sizeof buf, "%.*g", p, double(value));
    if (T(std::strtod(buf, nullptr)) == value) break;
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, buf, size_t(n));
  return {first + n, errc()};
}

template <class T>
from_chars_result parse(const char* first, const char* last, T& value, chars_format fmt) {
  char buf[128];
  size_t len = size_t(last - first);
  if (len >= sizeof buf) len = sizeof buf - 1;
  std::memcpy(buf, first, len);
  buf[len] = 0;
  // Only the standard's decimal forms: no leading space or '+', no hex or inf/nan.
  if (len == 0 || !(buf[0] == '-' || buf[0] == '.' || (buf[0] >= '0' && buf[0] <= '9')))
    return {first, errc::invalid_argument};
  if (fmt == chars_format::fixed)
    for (size_t i = 0; i < len; ++i)
      if (buf[i] == 'e' || buf[i] == 'E' || buf[i] == 'x' || buf[i] == 'X') { buf[i] = 0; len = i; break; }
  for (size_t i = 0; i < len; ++i)
    if (buf[i] == 'x' || buf[i] == 'X' || buf[i] == 'i' || buf[i] == 'n' || buf[i] == 'I' || buf[i] == 'N') {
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
