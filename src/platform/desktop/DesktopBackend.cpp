// The SDL2 + OpenGL backend: a resizable window (F11 toggles fullscreen), the
// 3D passes into an off-screen frame at the quality's resolution scale, the
// full-screen effects pass and the UI pass straight into the window, then
// present. A screenshot draws the last frame again into an off-screen target
// and reads that, so it works the same under Xvfb's software renderer.
#include <SDL.h>
#include <stb_image_write.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Backend.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/desktop/Canvas2D.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/desktop/Gl.h"
#include "platform/desktop/Renderer3D.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/SdlInput.h"
#include "platform/desktop/UiPass.h"

namespace eng {
namespace desk {
namespace {

DesktopBackend* gActive = nullptr;

/// Resolution scale of the 3D view per quality level 0..3.
float resolutionScale(int level) {
  static const float kScale[4] = {0.5f, 0.75f, 1.0f, 1.0f};
  return kScale[std::clamp(level, 0, 3)];
}

#ifdef __EMSCRIPTEN__
/// Most pixels the browser's 3D view shades [px]: a phone's dense screen
/// (2340 x 1080 device pixels and more) would shade 2.5 million a frame; the
/// UI keeps the screen's full resolution, so text stays sharp.
constexpr double kMaxViewPixels = 1280.0 * 720.0;
#else
constexpr double kMaxViewPixels = 0;  // no limit: the quality level alone
#endif

/// Scale of the 3D view of a w x h [px] frame: the quality's, lowered to the pixel limit.
float viewScale(int level, int w, int h) {
  float s = resolutionScale(level);
  const double pixels = double(w) * double(h) * double(s) * double(s);
  if (kMaxViewPixels > 0 && pixels > kMaxViewPixels) s *= float(std::sqrt(kMaxViewPixels / pixels));
  return s;
}

bool hasDisplay() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  const char* drv = std::getenv("SDL_VIDEODRIVER");
  if (drv && *drv) return true;  // the user picked a driver (offscreen, kmsdrm, ...)
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

}  // namespace

class DesktopBackendImpl final : public DesktopBackend {
 public:
  ~DesktopBackendImpl() override { shutdown(); }

  bool init(const BackendConfig& cfg, World&) override {
    if (!hasDisplay()) {
      logError("DESKTOP", "no display found (DISPLAY and WAYLAND_DISPLAY are unset). "
                          "Run with --headless, or start it under xvfb-run.");
      return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      logError("DESKTOP", "could not open the display: ", SDL_GetError(), ". Run with --headless to play without a window.");
      return false;
    }
    sdlUp_ = true;
    if (!createWindow(cfg)) {
      shutdown();
      return false;
    }
    if (!renderer_.init() || !canvas_.init()) {
      logError("DESKTOP", "the renderer could not start (see the GL lines above). Run with --headless instead.");
      shutdown();
      return false;
    }
    showFps_ = cfg.showFps;
    targetFps_ = Screen::targetFrameRate;
    syncScreenSize();
    input_.open(window_);
    gActive = this;
    installUiPass(*this);
    openSound();
    frameStart_ = std::chrono::steady_clock::now();
    return true;
  }

  bool pollEvents() override {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) syncScreenSize();
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            focusLost_ = true;
            InputEvent ie;
            ie.type = InputEvent::Type::FocusLost;
            Input::push(ie);
          }
          break;
        case SDL_KEYDOWN:
          if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) setFullscreen(!Screen::fullScreen);
          break;
        default: break;
      }
      input_.translate(e);
      for (auto& l : listeners_) l(&e);
    }
    if (Screen::fullScreen != fullscreen_) setFullscreen(Screen::fullScreen);
    return open;
  }

  void render(World& world) override {
    syncScreenSize();
    compose(world, 0, Screen::width, Screen::height);
    SDL_GL_SwapWindow(window_);
    countFrame();
    lastWorld_ = &world;
    rendered_ = true;
    trimHeap();
    if (GLenum err = glGetError(); err != GL_NO_ERROR && !glErrorReported_) {
      glErrorReported_ = true;
      logError("GL", "error 0x", std::hex, err, " during the frame (reported once)");
    }
  }

  void waitForNextFrame(double seconds) override {
#ifdef __EMSCRIPTEN__
    (void)seconds;  // the page's animation frames pace the loop; nothing to wait for
#else
    using clock = std::chrono::steady_clock;
    auto target = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
    // Sleep most of the way, then spin the last millisecond: SDL_Delay overshoots.
    if (target > clock::now() + std::chrono::milliseconds(2)) std::this_thread::sleep_until(target - std::chrono::milliseconds(1));
    while (clock::now() < target) std::this_thread::yield();
#endif
  }

  bool screenshot(const std::string& file) override {
    if (!rendered_ || !lastWorld_) {
      logError("DESKTOP", "screenshot '", file, "': no frame has been rendered yet");
      return false;
    }
    // The window's buffer cannot be read back once presented, so the last
    // frame is drawn again, off screen, from the same world.
    int w = Screen::width, h = Screen::height;
    RenderTarget shot;
    shot.ensure(w, h, false);
    compose(*lastWorld_, shot.fbo, w, h);
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shot.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    shot.release();
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the frame is opaque
    // GL rows start at the bottom; PNG rows at the top.
    stbi_flip_vertically_on_write(1);
    int ok = stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4);
    stbi_flip_vertically_on_write(0);
    if (!ok) {
      logError("DESKTOP", "screenshot '", file, "' could not be written (does the folder exist?)");
      return false;
    }
    log("DESKTOP", "screenshot ", w, "x", h, " written to ", file);
    return true;
  }

  bool takeFocusLost() override {
    bool f = focusLost_;
    focusLost_ = false;
    return f;
  }
  bool headless() const override { return false; }

  void shutdown() override {
    if (gActive == this) gActive = nullptr;
    if (context_) {
      removeUiPass();
      canvas_.shutdown();
      renderer_.shutdown();
      scene_.release();
      lastWorld_ = nullptr;
      SDL_GL_DeleteContext(context_);
      context_ = nullptr;
    }
    closeSound();
    input_.close();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    sdlUp_ = false;
  }

  // --- DesktopBackend -------------------------------------------------------
  Canvas2D& canvas() override { return canvas_; }
  const RenderStats& stats() const override { return renderer_.stats(); }
  void addUiDrawer(std::function<void(Canvas2D&)> fn) override { uiDrawers_.push_back(std::move(fn)); }
  void addEventListener(std::function<void(const void*)> fn) override { listeners_.push_back(std::move(fn)); }
  double fps() const override { return fps_; }
  void renderEmpty() override {
    syncScreenSize();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width, Screen::height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window_);
  }
  void finish() override { glFinish(); }

 private:
  bool createWindow(const BackendConfig& cfg) {
    // Desktop GL 3.3 core first; OpenGL ES 3.0 where that is all the driver has
    // (in the browser, ES 3.0 is WebGL2).
    struct Attempt {
      int profile, major, minor;
    } attempts[] = {
#ifndef __EMSCRIPTEN__
        {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3},
#endif
        {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    for (auto& a : attempts) {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the 3D passes draw off-screen
      window_ = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 std::max(320, cfg.width), std::max(240, cfg.height), flags);
      if (!window_) {
        logError("DESKTOP", "could not open a window: ", SDL_GetError(), ". Run with --headless to play without one.");
        return false;
      }
      context_ = SDL_GL_CreateContext(window_);
      if (context_) break;
      SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
    if (!context_) {
      logError("DESKTOP", "no OpenGL 3.3 or OpenGL ES 3.0 context: ", SDL_GetError(),
               ". Install Mesa (libgl1-mesa-dri) for the software renderer, or run with --headless.");
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
#ifndef __EMSCRIPTEN__  // the page's animation frames pace the browser build
    // 55 fps does not divide a 60 Hz refresh: vsync only where it cannot hold the frame back.
    SDL_DisplayMode mode;
    bool vsync = cfg.vsync && SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 &&
                 mode.refresh_rate <= Screen::targetFrameRate + 1;
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
#endif
    fullscreen_ = Screen::fullScreen = cfg.fullscreen;
    log("DESKTOP", "window ", cfg.width, "x", cfg.height, " on ", SDL_GetCurrentVideoDriver(), ", GL ",
        reinterpret_cast<const char*>(glGetString(GL_VERSION)), " (", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), ")");
    return true;
  }

  /// Draws `world` into framebuffer `fbo` (0: the window) of w x h [px]: the
  /// 3D view at the quality's scale, the effects pass, then the UI. The window
  /// is drawn straight into (no composed copy of the frame is kept).
  void compose(World& world, GLuint fbo, int w, int h) {
    const float s = viewScale(QualitySettings::level, w, h);
    Screen::viewWidth = std::max(1, int(float(w) * s));
    Screen::viewHeight = std::max(1, int(float(h) * s));
    scene_.ensure(Screen::viewWidth, Screen::viewHeight, true);
    renderer_.renderWorld(world, scene_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    renderer_.postProcess(scene_, w, h);
    canvas_.begin(w, h);
    for (auto& d : uiDrawers_) d(canvas_);
    if (showFps_) drawFps();
    canvas_.end();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  /// Hands the heap's free pages back to the system about once a second. The
  /// software renderer allocates and frees its per-frame bins (64 KB blocks)
  /// from the C heap; glibc keeps the freed pages, and how many depends on the
  /// timing of the rasteriser threads: 10 MB more with 15 threads than with 4
  /// at the city 38 peak, for the same live memory.
  void trimHeap() {
#ifdef __GLIBC__
    if (++framesSinceTrim_ < kTrimFrames) return;
    framesSinceTrim_ = 0;
    malloc_trim(0);  // 0.1-0.3 ms in a city fight
#endif
  }

  /// Switches and returns: the window manager resizes the window later (or,
  /// with none, never), and the frame follows through syncScreenSize on the
  /// resize event and before every frame, never from a size read right here.
  void setFullscreen(bool on) {
    if (!window_) return;
    if (on && !fullscreen_) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
      logWarn("DESKTOP", "fullscreen switch failed: ", SDL_GetError());
    // Back in a window, ask for its old size again: where no window manager
    // took part, SDL still believes in the screen-sized window.
    if (!on && fullscreen_ && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    fullscreen_ = Screen::fullScreen = on;
  }

  /// Screen size = the pixels GL draws into: the X window's own size where the
  /// context is GLX, else SDL's drawable size (which follows its resize events).
  void syncScreenSize() {
    if (!window_) return;
    int w = 0, h = 0;
    if (!glxSurfaceSize(w, h)) SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w > 0 && h > 0) {
      Screen::width = w;
      Screen::height = h;
    }
  }

  /// Drawn frames per second over the last 30 presented frames.
  void countFrame() {
    auto now = std::chrono::steady_clock::now();
    fpsAccum_ += std::chrono::duration<double>(now - frameStart_).count();
    frameStart_ = now;
    if (++fpsFrames_ >= 30) {
      fps_ = fpsAccum_ > 0 ? double(fpsFrames_) / fpsAccum_ : 0;
      fpsFrames_ = 0;
      fpsAccum_ = 0;
    }
  }

  void drawFps() {
    char buf[64];
    auto& st = renderer_.stats();
    std::snprintf(buf, sizeof buf, "%.1f fps  %d draws  %lld tris", fps_, st.draws, static_cast<long long>(st.triangles));
    canvas_.rect({6, 6, canvas_.measure(buf, 16).width + 12, 24}, {0, 0, 0, 0.5f});
    canvas_.text({12, 9}, buf, 16, {1, 1, 1, 1});
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool sdlUp_ = false;
  bool fullscreen_ = false;
  int windowedW_ = 0, windowedH_ = 0;  ///< window size before fullscreen [points]
  bool focusLost_ = false;
  bool rendered_ = false;
  bool glErrorReported_ = false;
  bool showFps_ = false;
  int targetFps_ = 55;
  Renderer3D renderer_;
  SdlInput input_;
  Canvas2D canvas_;
  RenderTarget scene_;
  World* lastWorld_ = nullptr;  // of the last render(), for screenshot()
  static constexpr int kTrimFrames = 55;  // [frames] between heap trims
  int framesSinceTrim_ = 0;
  std::vector<std::function<void(Canvas2D&)>> uiDrawers_;
  std::vector<std::function<void(const void*)>> listeners_;
  std::chrono::steady_clock::time_point frameStart_;
  double fps_ = 0, fpsAccum_ = 0;
  int fpsFrames_ = 0;
};

DesktopBackend* DesktopBackend::active() { return gActive; }

}  // namespace desk

std::unique_ptr<Backend> makeDesktopBackend() { return std::make_unique<desk::DesktopBackendImpl>(); }

}  // namespace eng
