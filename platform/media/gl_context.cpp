/*
 * Provides OpenGL ES 2 contexts without a window surface and keeps a copy in memory of the last
 * picture presented. All contexts share one EGL display, opened on first use. The renderbuffer
 * calls work on whatever is bound in the calling thread's current context, so makeCurrent() has to
 * come first. presentRenderbuffer() stores pixels and size under lock_, where the query methods
 * read them.
 */
#include "platform/media/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

namespace media {
namespace {

struct EglDevice {
  EGLDisplay display = EGL_NO_DISPLAY;
  std::string failure;
};

// One display for the process, on Mesa's surfaceless platform; kept until exit.
const EglDevice& eglDevice() {
  // Runs once for the process, so a failure is kept as well: later calls report the same reason
  // and do not try again.
  static const EglDevice device = [] {
    EglDevice found;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
      found.failure = "EGL has no eglGetPlatformDisplayEXT";
      return found;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
      found.failure = "no EGL device (Mesa's surfaceless platform did not initialise)";
      return found;
    }
    found.display = display;
    return found;
  }();
  return device;
}

EGLContext createEs2Context(EGLDisplay display) {
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return EGL_NO_CONTEXT;
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  // No config is chosen, as these contexts are made current without a surface that would have to
  // match one.
  return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

}  // namespace

std::shared_ptr<GLContext> GLContext::create() {
  const auto& device = eglDevice();
  if (device.display == EGL_NO_DISPLAY) return nullptr;
  EGLContext context = createEs2Context(device.display);
  if (context == EGL_NO_CONTEXT) return nullptr;
  return std::make_shared<GLContext>(device.display, context);
}

bool GLContext::available() {
  static const bool usable = [] {
    auto probe = create();
    return probe && probe->makeCurrent();
  }();
  // Runs on every call, not just the first probe: asking leaves the calling thread with no current
  // context, so make the context current again afterwards.
  clearCurrent();
  return usable;
}

std::string GLContext::unavailableReason() {
  const auto& device = eglDevice();
  if (!device.failure.empty()) return device.failure;
  return available() ? "" : "EGL gives no OpenGL ES 2 context";
}

GLContext::~GLContext() {
  // EGL puts off destroying a context that is still current, so it is released from this thread
  // first.
  if (eglGetCurrentContext() == context_) clearCurrent();
  eglDestroyContext(display_, context_);
}

bool GLContext::makeCurrent() {
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void GLContext::clearCurrent() {
  const auto& device = eglDevice();
  if (device.display != EGL_NO_DISPLAY)
    eglMakeCurrent(device.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool GLContext::renderbufferStorage(int width, int height) {
  if (width < 0 || height < 0) return false;
  // A zero size gives the renderbuffer no storage, as a detached layer does.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
  // An error left over from an earlier GL call also makes this return false.
  return glGetError() == GL_NO_ERROR && width > 0 && height > 0;
}

bool GLContext::presentRenderbuffer() {
  GLint width = 0, height = 0;
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
  // Starts zeroed, so an incomplete framebuffer gives a picture of zero bytes that still counts as
  // presented.
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
  if (width > 0 && height > 0 && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  }
  // Taken only after the slow read from GL, so readers wait just for the copy.
  std::lock_guard guard(lock_);
  width_ = width;
  height_ = height;
  pixels_.assign(bottomUp.size(), 0);
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels_.data() + row * y, bottomUp.data() + row * (height - 1 - y), row);
  ++presented_;
  return true;
}

int GLContext::presentedFrames() const {
  std::lock_guard guard(lock_);
  return presented_;
}

std::vector<uint8_t> GLContext::presentedPixels(int& width, int& height) const {
  std::lock_guard guard(lock_);
  width = width_;
  height = height_;
  return pixels_;
}

}  // namespace media
