#pragma once
// The desktop backend's extra surface for engine code that draws or listens
// (the UI pass, input and benchmarks). Game code never includes this.
#include <functional>

#include "platform/Backend.h"
#include "platform/desktop/Canvas2D.h"
#include "platform/desktop/Renderer3D.h"

namespace eng::desk {

class DesktopBackend : public Backend {
 public:
  /// The running desktop backend, or nullptr (headless runs, before init).
  static DesktopBackend* active();
  virtual Canvas2D& canvas() = 0;
  /// Counts of the last rendered frame.
  virtual const RenderStats& stats() const = 0;
  /// Called every frame inside the UI pass, in the order added.
  virtual void addUiDrawer(std::function<void(Canvas2D&)> fn) = 0;
  /// Gets every SDL event (a `const SDL_Event*`) after the backend's own handling.
  virtual void addEventListener(std::function<void(const void*)> fn) = 0;
  /// Frames per second measured over the last 30 frames.
  virtual double fps() const = 0;
  /// Clear and present only: the baseline of the frame-time benchmark.
  virtual void renderEmpty() = 0;
  /// Waits until the GPU has finished (benchmarks time whole frames).
  virtual void finish() = 0;
};

}  // namespace eng::desk
