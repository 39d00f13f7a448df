/*
 * Builds shader programs and keeps offscreen render targets for the desktop renderer.
 * compileProgram passes both sources through adapt, which fits the header to the context, then
 * compiles and links them; a failure is logged and gives 0. RenderTarget::ensure creates the
 * framebuffer with its attachments and calls release first when the size has changed. A GL context
 * must be current for all of it, and a rebuild leaves framebuffer 0 bound.
 */
#include "platform/desktop/Gl.h"

#include <vector>

#include "platform/Log.h"

namespace eng::desk {

#ifdef __EMSCRIPTEN__
bool glIsEs() { return true; }
#else
bool glIsEs() { return !epoxy_is_desktop_gl(); }
#endif

namespace {
// Desktop GL gets the source untouched. For ES the core version line is cut only when it opens the
// text, because a version line must come first; fragment shaders also need a default float
// precision, which ES does not supply.
std::string adapt(const std::string& src, bool fragment) {
  if (!glIsEs()) return src;
  std::string body = src;
  const std::string core = "#version 330 core";
  if (body.rfind(core, 0) == 0) body = body.substr(core.size());
  return std::string("#version 300 es\n") + (fragment ? "precision highp float;\nprecision highp sampler2D;\n" : "") + body;
}

GLuint compile(const char* name, GLenum kind, const std::string& src) {
  GLuint s = glCreateShader(kind);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so the message is a terminated string even when the driver reports
    // a log length of 0.
    std::vector<char> msg(size_t(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, msg.data());
    logError("GL", "shader '", name, "' (", kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
             ") did not compile: ", msg.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GLuint compileProgram(const char* name, const std::string& vs, const std::string& fs) {
  // Both stages are compiled before either is checked, so one run logs the errors of both.
  GLuint v = compile(name, GL_VERTEX_SHADER, adapt(vs, false));
  GLuint f = compile(name, GL_FRAGMENT_SHADER, adapt(fs, true));
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The shaders are only marked for deletion here: they stay alive while attached and go away with
  // the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char msg[2048] = {};
    glGetProgramInfoLog(p, sizeof msg, nullptr, msg);
    logError("GL", "shader '", name, "' did not link: ", msg);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void RenderTarget::ensure(int w, int h, bool withDepth, bool depthTexture) {
  if (fbo && w == width && h == height) return;
  release();
  width = w;
  height = h;
  // Set after release(), which still needs the old value to pick the delete call for the old depth
  // attachment.
  depthIsTexture = depthTexture;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (!depthTexture) {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  }
  if (depthTexture) {
    // Shadow map: a depth texture sampled by the lit shader. 16 bits are plenty
    // (a step of 1/65536 of the light's depth range, far under the shadow bias)
    // and half the memory of 24 bits, which software GL stores in 32.
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    // The lit shader compares depths itself, so it needs raw texels; ES 3.0 also does not filter
    // depth textures linearly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    GLenum none = GL_NONE;
    // There is no colour attachment, and desktop GL can call the framebuffer incomplete if a draw
    // or read buffer still names one.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  } else if (withDepth) {
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  GLenum st = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (st != GL_FRAMEBUFFER_COMPLETE) logError("GL", "render target ", w, "x", h, " incomplete (status ", st, ")");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::release() {
  if (color) glDeleteTextures(1, &color);
  if (depth) {
    if (depthIsTexture) glDeleteTextures(1, &depth);
    else glDeleteRenderbuffers(1, &depth);
  }
  if (fbo) glDeleteFramebuffers(1, &fbo);
  // Zeroed ids and size let release run twice or on an unused target, and make the next ensure
  // rebuild.
  fbo = color = depth = 0;
  width = height = 0;
}

}  // namespace eng::desk
