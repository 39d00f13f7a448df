#pragma once
// The one shared random source. The game never seeds it; the app seeds it
// from --seed or the clock, tests seed it per test.
#include <cstdint>

namespace eng {

struct Random {
  static void seed(uint64_t s);
  /// Uniform in [0, 1).
  static double value01();
  /// Uniform real in [min, max) (min when max <= min).
  static double range(double min, double max);
  /// Uniform integer in [min, max) (min when max <= min).
  static int rangeInt(int min, int max);
};

}  // namespace eng
