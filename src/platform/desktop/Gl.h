#pragma once
// OpenGL helpers of the desktop renderer. Shaders are written once in
// "#version 330 core" restricted to what OpenGL ES 3.0 also has; `compileProgram`
// swaps the version line (and adds precision) when the context is ES.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL2: the browser's OpenGL ES 3.0
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace eng::desk {

/// True when the current context is OpenGL ES (the shader header is swapped).
bool glIsEs();
/// Compiles and links; logs the driver's message and returns 0 on failure.
GLuint compileProgram(const char* name, const std::string& vertexSrc, const std::string& fragmentSrc);

/// The size of the X window the current GLX context draws into [px], asked of
/// the X server; false when the context is not GLX (EGL, Wayland, offscreen).
/// Without a window manager a fullscreen switch never resizes the window,
/// while SDL already reports the screen's size: this is the size that counts.
bool glxSurfaceSize(int& w, int& h);

/// A colour texture with optional depth, used as a render target.
struct RenderTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  bool depthIsTexture = false;
  /// (Re)creates the target at w x h [px, > 0]; keeps it when the size is unchanged.
  void ensure(int w, int h, bool withDepth, bool depthTexture = false);
  void release();
};

}  // namespace eng::desk
