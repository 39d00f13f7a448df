#pragma once
// Fixed steps of game time against the wall clock. A window's main loop (or a
// browser's animation callback) asks once per drawn frame how many steps are
// due; a slow renderer then runs several steps per frame and drops frames,
// never game time. A stall (a scene load, a suspended window) owes at most
// `maxSteps` steps, so catching up never spirals.
#include <cstdint>

namespace eng {

class FrameClock {
 public:
  /// `step`: game time of one step [s] [Limit: > 0]; `maxSteps`: steps one
  /// frame may run [Limit: >= 1].
  FrameClock(double step, int maxSteps);

  /// Owes nothing from `now` on [s, monotonic]: the first advance() after it
  /// counts from here (the start, after a scene load, after a pause).
  void restart(double now);
  /// Steps due at `now` [s, monotonic]: the wall time since the last call plus
  /// what was left over, in whole steps, at most `maxSteps`; a larger backlog
  /// is dropped (counted in droppedSteps()). Time running backwards owes nothing.
  int advance(double now);
  /// Wall time until the next step is due, from `now` [s, >= 0].
  double untilNextStep(double now) const;
  /// How far the wall clock is into the next step [0, 1): the blend factor
  /// for drawing between the last two simulated poses.
  double alpha() const { return acc_ / step_; }

  /// Changes the step [s] [Limit: > 0]; what is owed carries over.
  void setStep(double step) { if (step > 0) step_ = step; }
  double step() const { return step_; }
  int maxSteps() const { return maxSteps_; }
  int64_t droppedSteps() const { return dropped_; }

 private:
  double step_;
  int maxSteps_;
  double last_ = 0;   ///< wall time of the last advance or restart [s]
  double acc_ = 0;    ///< wall time owed, less than one step after advance [s]
  bool started_ = false;
  int64_t dropped_ = 0;
};

}  // namespace eng
