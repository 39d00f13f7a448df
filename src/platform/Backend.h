#pragma once
// The device side of the engine: a window, GPU and sound card on desktop, or
// nothing at all headless. The app picks one, then drives World::step with it.
#include <memory>
#include <string>

namespace eng {

class World;

struct BackendConfig {
  int width = 1280;            ///< [px]
  int height = 720;            ///< [px]
  bool fullscreen = false;
  bool vsync = true;
  bool showFps = false;        ///< frame-rate and draw counts in the top left corner
  std::string title = "Feral Cities";
};

class Backend {
 public:
  virtual ~Backend() = default;
  /// Opens the device side; false (with a logged reason) when it cannot.
  virtual bool init(const BackendConfig& cfg, World& world) = 0;
  /// Reads device events into the engine's input queue; false once the user closes the window.
  virtual bool pollEvents() = 0;
  /// Draws the world's cameras and the UI, then presents.
  virtual void render(World& world) = 0;
  /// Waits `seconds` of wall time [s, >= 0] until the next frame is due
  /// (desktop sleeps, headless returns at once).
  virtual void waitForNextFrame(double seconds) = 0;
  /// Writes the last rendered frame as PNG; false when nothing can be captured.
  virtual bool screenshot(const std::string& file) = 0;
  /// True when the app lost focus or was sent to the background since the last call.
  virtual bool takeFocusLost() { return false; }
  virtual bool headless() const = 0;
  virtual void shutdown() {}
};

/// A backend with no window, GPU or sound card: the same engine stepped as fast as the CPU allows.
std::unique_ptr<Backend> makeHeadlessBackend();
/// The SDL2 + OpenGL backend (nullptr when this build has none).
std::unique_ptr<Backend> makeDesktopBackend();

}  // namespace eng
