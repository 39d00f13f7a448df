// The browser build's floating-point to_chars/from_chars (its C++ library has
// none) against the native library's, which the game's text round trips use.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

#define FC_CHARCONV_IMPL_ONLY
#include "platform/web/Charconv.h"

namespace {

// Runs the implementation under test. The text ends at r.ptr, not at a terminator, so the string
// is built from the pointer pair.
template <class T>
std::string ours(T v) {
  char buf[64];
  auto r = fc_charconv::shortest(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}
template <class T>
std::string library(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

TEST(WebCharconv, ShortestTextMatchesTheLibrary) {
  // Fixed against scientific at the lengths where they trade places, ties, signs, extremes.
  const double table[] = {0,      -0.0,    1,       -1,      0.1,     0.5,   1200,  1e3,   12345678, 120000000,
                          1e7,    1e-4,    1.5e-5,  0.001,   123.456, 1e21,  1e22,  3.4e38, 1e-300,  5e-324,
                          1e308,  2.5e-7,  100,     1e16,    9007199254740993.0, 0.3, 2.0 / 3, 55.0, 1.0 / 55};
  // Each entry is also narrowed to float, whose shortest text is worked out afresh: 0.1f must
  // print as 0.1, not as the longer digits of its double value, and 5e-324 becomes 0.
  for (double d : table) {
    EXPECT_EQ(ours(d), library(d)) << d;
    const float f = float(d);
    EXPECT_EQ(ours(f), library(f)) << f;
  }
  // The fixed seed repeats the same sequence on every run. Random bit patterns, rather than random
  // values, spread the samples over the whole exponent range, subnormals included.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // Some patterns are infinities or NaNs; those are skipped.
    if (std::isfinite(d)) {
      ASSERT_EQ(ours(d), library(d)) << "bits " << bits;
    }
    // Takes bits 16 to 47 of the same draw as the float's pattern.
    uint32_t fb = uint32_t(bits >> 16);
    float f;
    std::memcpy(&f, &fb, sizeof f);
    if (std::isfinite(f)) {
      ASSERT_EQ(ours(f), library(f)) << "bits " << fb;
    }
  }
  // 123.5 needs five characters and only three fit, so the call must report the error.
  char tiny[3];
  EXPECT_EQ(fc_charconv::shortest(tiny, tiny + sizeof tiny, 123.5).ec, std::errc::value_too_large);
}

TEST(WebCharconv, ParsingMatchesTheLibrary) {
  struct Case {
    const char* text;
    std::chars_format fmt;
  } cases[] = {{"1.5", std::chars_format::general}, {"-0.25", std::chars_format::fixed}, {".5", std::chars_format::fixed},
               {"1e5", std::chars_format::general}, {"1e5", std::chars_format::fixed}, {"+1", std::chars_format::general},
               {" 1", std::chars_format::general},  {"0x10", std::chars_format::general}, {"abc", std::chars_format::fixed},
               {"", std::chars_format::fixed},      {"12.5kg", std::chars_format::fixed}, {"inf", std::chars_format::general},
               {"1e999", std::chars_format::general}, {"3.", std::chars_format::fixed}, {"-", std::chars_format::fixed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const char* end = c.text + std::strlen(c.text);
    // Both start from the same value, and the results are compared only when the library succeeds.
    double a = -7, b = -7;
    auto ra = fc_charconv::parse(c.text, end, a, c.fmt);
    auto rb = std::from_chars(c.text, end, b, c.fmt);
    EXPECT_EQ(ra.ec, rb.ec);
    // The stop position matters as much as the value: 12.5kg ends at offset 4, and 1e5 in fixed
    // format reads just the 1 and ends at offset 1.
    EXPECT_EQ(ra.ptr - c.text, rb.ptr - c.text);
    if (rb.ec == std::errc()) {
      EXPECT_EQ(a, b);
    }
    float fa = -7, fb = -7;
    auto rfa = fc_charconv::parse(c.text, end, fa, c.fmt);
    auto rfb = std::from_chars(c.text, end, fb, c.fmt);
    EXPECT_EQ(rfa.ec, rfb.ec);
    if (rfb.ec == std::errc()) {
      EXPECT_EQ(fa, fb);
    }
  }
}

}  // namespace
