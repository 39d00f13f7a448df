#pragma once
// Text lookup helpers beyond DEF.h: the one-value placeholder "S%" and the
// device language that chooses the interface language on a first start.
//
// Include this header to call DEF::getLLStr(id, p0) with any value type;
// int, long long, float, double and std::string are also instantiated in
// Localization.cpp for callers that include DEF.h only.
#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/DEF.h"

namespace Localization {

/// The placeholder replaced by getLLStr(id, p0).
inline constexpr std::string_view PLACEHOLDER = "S%";

/// Every "S%" of `text` replaced by `value`.
std::string replacePlaceholder(const std::string& text, const std::string& value);

/// The string form of a value: integers in decimal, reals in their shortest
/// round-trip form ("2.5", "3"), text as is.
template <class T>
std::string toText(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return v ? "True" : "False";
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
  } else {
    return std::string(v);
  }
}

/// Sets the device language as a locale code ("nl", "de_DE", "zh_TW.UTF-8",
/// "pt-BR"); used instead of the POSIX locale. An empty code clears it.
void setDeviceLanguage(std::string code);
/// The --lang code when set, else the first non-empty of LC_ALL, LC_MESSAGES, LANG.
std::string deviceLanguage();
/// Language id (1..11) chosen for a device locale code: 1 for every language
/// not in the table (German included: a German device gets 1, Dutch 8).
int languageIdFor(std::string_view code);

}  // namespace Localization

template <class T>
std::string DEF::getLLStr(int id, const T& p0) {
  std::string text = getLLStr(id);
  if (text.empty()) return text;
  return Localization::replacePlaceholder(text, Localization::toText(p0));
}
