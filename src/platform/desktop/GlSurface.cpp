// The size of the X window GL really draws into. Kept apart from the other GL
// code because the GLX header brings in Xlib and its macros.
#ifndef __EMSCRIPTEN__
#include <epoxy/glx.h>
#endif

#include "platform/desktop/Gl.h"

namespace eng::desk {

#ifdef __EMSCRIPTEN__
bool glxSurfaceSize(int&, int&) { return false; }  // WebGL: the canvas's drawable size counts
#else
bool glxSurfaceSize(int& w, int& h) {
  if (!glXGetCurrentContext()) return false;  // an EGL context, or none
  Display* dpy = glXGetCurrentDisplay();
  GLXDrawable d = glXGetCurrentDrawable();
  if (!dpy || !d) return false;
  unsigned int qw = 0, qh = 0;
  glXQueryDrawable(dpy, d, GLX_WIDTH, &qw);
  glXQueryDrawable(dpy, d, GLX_HEIGHT, &qh);
  if (qw == 0 || qh == 0) return false;
  w = int(qw);
  h = int(qh);
  return true;
}
#endif

}  // namespace eng::desk
