#pragma once
// Game clock. All values are seconds; `time` and `deltaTime` are scaled by
// `timeScale`, the unscaled ones are real frame time.
#include <cstdint>

namespace eng {

struct Time {
  static inline double time = 0;             ///< scaled seconds since the world started
  static inline float deltaTime = 0;         ///< scaled seconds of this frame [>= 0]
  static inline float fixedDeltaTime = 0.02f;///< physics tick [s of game time]
  static inline float timeScale = 1;         ///< [Limit: >= 0]
  static inline double unscaledTime = 0;     ///< seconds since start, not scaled
  static inline float unscaledDeltaTime = 0;
  static inline double realtimeSinceStartup = 0;
  static inline int64_t frameCount = 0;
  static inline bool inFixedStep = false;    ///< true while fixedUpdate runs
  static void reset() {
    time = 0; deltaTime = 0; fixedDeltaTime = 0.02f; timeScale = 1;
    unscaledTime = 0; unscaledDeltaTime = 0; realtimeSinceStartup = 0; frameCount = 0; inFixedStep = false;
  }
};

}  // namespace eng
