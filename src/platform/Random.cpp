/*
 * Draws every number from one 64-bit Mersenne Twister, so each call moves the sequence on for all
 * callers.
 */
#include "platform/Random.h"

#include <random>

namespace eng {
namespace {
// Until seed() runs, the fixed start value makes each run repeat the same sequence.
std::mt19937_64& engine() {
  static std::mt19937_64 e(0x5eedULL);
  return e;
}
}  // namespace

void Random::seed(uint64_t s) { engine().seed(s); }

double Random::value01() {
  // 53 random bits give a double exactly in [0, 1).
  return double(engine()() >> 11) * (1.0 / 9007199254740992.0);
}

double Random::range(double min, double max) {
  if (max <= min) return min;
  double v = min + (max - min) * value01();
  // Rounding can lift v to max although value01() stays below 1, so that case falls back to min.
  return v < max ? v : min;
}

int Random::rangeInt(int min, int max) {
  if (max <= min) return min;
  return min + int(engine()() % uint64_t(max - min));
}

}  // namespace eng
