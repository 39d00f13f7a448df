#include "platform/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace eng {

FrameClock::FrameClock(double step, int maxSteps) : step_(step > 0 ? step : 1.0 / 55), maxSteps_(std::max(1, maxSteps)) {}

void FrameClock::restart(double now) {
  last_ = now;
  acc_ = 0;
  started_ = true;
}

int FrameClock::advance(double now) {
  if (!started_) restart(now);
  acc_ += std::max(0.0, now - last_);
  last_ = now;
  // A hair of tolerance so a frame of exactly one step is not pushed to the next.
  const double owed = std::floor(acc_ / step_ + 1e-9);
  if (owed > maxSteps_) {
    dropped_ += int64_t(owed) - maxSteps_;
    acc_ = 0;
    return maxSteps_;
  }
  acc_ = std::max(0.0, acc_ - owed * step_);
  return int(owed);
}

double FrameClock::untilNextStep(double now) const {
  if (!started_) return 0;
  return std::max(0.0, step_ - acc_ - std::max(0.0, now - last_));
}

}  // namespace eng
