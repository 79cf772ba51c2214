#pragma once

#include <memory>
#include <mutex>

#include "media/engine/platform_modules/opengles_display.h"
#include "platform/ui/view.h"

namespace media {
class DisplayLink;
class GLContext;
}

// The view that shows decoded video: an OpenGL ES 2 layer redrawn by a display link (every
// fourth screen refresh) while rendering, inside the application's view (imageView).
namespace mediaengine {

class QVIOSDisplay : public ui::View {
 public:
  explicit QVIOSDisplay(ui::Rect frame = {});
  ~QVIOSDisplay() override;
  void didInit() override;

  void startRendering();
  void stopRendering();
  void drawView();
  void updateRenderStorageIfNeeded();

  std::shared_ptr<ui::View> imageView() const { return imageView_; }
  void setImageView(std::shared_ptr<ui::View> view) { imageView_ = std::move(view); }
  opengles_display* helper() const { return helper_; }
  bool isAnimating() const { return animating_; }
  // The GL context (the layer's pixels are read back through it); null without EGL.
  const std::shared_ptr<media::GLContext>& context() const { return context_; }
  bool hasDisplayLink() const { return static_cast<bool>(displayLink_); }

 private:
  void initGlRendering();

  std::recursive_mutex monitor_;
  std::shared_ptr<ui::View> imageView_;
  std::shared_ptr<media::GLContext> context_;
  unsigned int defaultFrameBuffer_ = 0;
  unsigned int colorRenderBuffer_ = 0;
  bool glInitDone_ = false;
  std::unique_ptr<media::DisplayLink> displayLink_;
  bool animating_ = false;
  int deviceRotation_ = 0;
  int allocatedW_ = 0, allocatedH_ = 0;
  opengles_display* helper_ = nullptr;
};

}  // namespace mediaengine
