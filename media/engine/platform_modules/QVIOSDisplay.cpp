/*
 * Draws remote video into a view through OpenGL ES. didInit sets up the context and buffers,
 * startRendering hangs the view in imageView_ and lets a display link call drawView, and
 * stopRendering undoes that and asks for one more draw to clear the picture. drawView holds
 * monitor_ while updateRenderStorageIfNeeded locks it again, so that lock has to be recursive.
 */
#include "media/engine/platform_modules/QVIOSDisplay.h"

#include <GLES2/gl2.h>

#include "platform/media/display_link.h"
#include "platform/media/gl_context.h"
#include "platform/ui/application.h"

namespace mediaengine {

QVIOSDisplay::QVIOSDisplay(ui::Rect frame) : ui::View(frame) {}

void QVIOSDisplay::didInit() {
  ui::View::didInit();
  initGlRendering();
}

void QVIOSDisplay::initGlRendering() {
  helper_ = ogl_display_create();
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  context_ = media::GLContext::create();
  if (!context_ || !context_->makeCurrent()) return;  // the view stays but never draws
  glGenFramebuffers(1, &defaultFrameBuffer_);
  glGenRenderbuffers(1, &colorRenderBuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFrameBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRenderBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderBuffer_);
  media::GLContext::clearCurrent();
  glInitDone_ = false;
  allocatedW_ = allocatedH_ = 0;
  deviceRotation_ = 0;
}

QVIOSDisplay::~QVIOSDisplay() {
  // GL names can be deleted only while their context is current, so the helper is told which of
  // the two cases it is in.
  if (context_ && context_->makeCurrent()) {
    glFinish();
    ogl_display_uninit(helper_, true);
    glDeleteRenderbuffers(1, &colorRenderBuffer_);
    glDeleteFramebuffers(1, &defaultFrameBuffer_);
  } else {
    ogl_display_uninit(helper_, false);
  }
  ogl_display_free(helper_);
  helper_ = nullptr;
  media::GLContext::clearCurrent();
}

void QVIOSDisplay::startRendering() {
  if (animating_) return;
  if (imageView_ && superview() != imageView_.get()) {
    removeFromSuperview();
    imageView_->addSubview(self<ui::View>());
  }
  // Outside a window there is no screen to tick: rendering is on, nothing is drawn.
  if (window()) {
    displayLink_ = std::make_unique<media::DisplayLink>([this] { drawView(); });
    // Every fourth refresh: 15 draws a second on a 60 Hz screen.
    displayLink_->setFrameInterval(4);
    displayLink_->addToRunLoop();
  }
  animating_ = true;
}

void QVIOSDisplay::stopRendering() {
  if (!animating_) return;
  if (displayLink_) displayLink_->invalidate();
  removeFromSuperview();
  displayLink_.reset();
  // Cleared before drawView, which then takes the glClear branch instead of drawing another
  // picture.
  animating_ = false;
  drawView();
}

void QVIOSDisplay::drawView() {
  // iOS ends an app that makes GL calls in the background, so nothing is touched unless the app is
  // active.
  if (ui::Application::shared().state() != ui::ApplicationState::Active) return;
  std::lock_guard guard(monitor_);
  if (!context_ || !context_->makeCurrent()) return;
  updateRenderStorageIfNeeded();
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFrameBuffer_);
  if (glInitDone_ && animating_) {
    ogl_display_render_remote(helper_, deviceRotation_);
  } else {
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, colorRenderBuffer_);
  context_->presentRenderbuffer();
}

void QVIOSDisplay::updateRenderStorageIfNeeded() {
  std::lock_guard guard(monitor_);
  const int width = static_cast<int>(frame().size.width), height = static_cast<int>(frame().size.height);
  if (allocatedW_ == width && allocatedH_ == height) {
    glInitDone_ = true;
    return;
  }
  allocatedW_ = width;
  allocatedH_ = height;
  if (!context_ || !context_->makeCurrent()) return;
  glFinish();
  glBindRenderbuffer(GL_RENDERBUFFER, colorRenderBuffer_);
  if (width != 0 || height != 0) {
    context_->renderbufferStorage(0, 0);
    // With the recorded size at zero, an allocation that fails below is tried again on the next
    // draw.
    allocatedW_ = allocatedH_ = 0;
  }
  if (context_->renderbufferStorage(width, height)) {
    // Records the size the renderbuffer really got; if it differs from the frame's, the next draw
    // allocates again.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &allocatedW_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &allocatedH_);
    ogl_display_init(helper_, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFrameBuffer_);
    glClearColor(0, 0, 0, 1);
  }
  glInitDone_ = true;
}

}  // namespace mediaengine
