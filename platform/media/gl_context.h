#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An OpenGL ES 2 rendering context, real GL on Mesa's EGL without a window system. A view's
// layer is a renderbuffer whose storage this context gives; presenting it reads the pixels
// back, so tests can see what was drawn.
namespace media {

class GLContext {
 public:
  // Null when the machine has no EGL device (tests then skip with unavailableReason()).
  static std::shared_ptr<GLContext> create();
  static bool available();
  static std::string unavailableReason();

  GLContext(void* display, void* context) : display_(display), context_(context) {}
  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  bool makeCurrent();
  static void clearCurrent();

  // Storage of width × height RGBA pixels for the bound renderbuffer (the view's layer at scale
  // 1); 0 × 0 detaches it. False when GL refuses.
  bool renderbufferStorage(int width, int height);
  // Shows the bound framebuffer: keeps its pixels, top row first, and counts the picture.
  bool presentRenderbuffer();
  int presentedFrames() const;
  std::vector<uint8_t> presentedPixels(int& width, int& height) const;

 private:
  void* display_;
  void* context_;
  mutable std::mutex lock_;
  int presented_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace media
