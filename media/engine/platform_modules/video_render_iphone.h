/*
 * Declares the path of decoded frames to the screen: the engine gets a VideoRenderCallback for a
 * stream from AddIncomingRenderStream and calls RenderFrame on it. Ownership runs one way: the
 * module deletes its renderer and the renderer deletes its channels, while a channel refers back
 * through a raw owner pointer and a weak display pointer. The module's Init has to come before
 * streams are added.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "media/engine/video_coding/video_codec_interface.h"

// The phone's renderer of the video engine: one module per window (render type 4) with one
// renderer object that owns the OpenGL ES display view inside the window and one channel per
// rendered stream, through which decoded frames reach the display.
namespace mediaengine {

class QVIOSDisplay;
class VideoRenderIPhoneOpenGL;

// The engine's callback for one rendered stream.
class VideoRenderCallback {
 public:
  virtual ~VideoRenderCallback() = default;
  virtual int32_t RenderFrame(uint32_t streamId, const I420Frame& videoFrame) = 0;
};

// Records the stream's size and passes its frames on. It has no lock of its own: its working
// methods take the owner's, so the renderer has to outlive its channels.
class VideoChannelNSOpenGL : public VideoRenderCallback {
 public:
  VideoChannelNSOpenGL(std::shared_ptr<QVIOSDisplay> display, int32_t id, VideoRenderIPhoneOpenGL* owner);
  int32_t RenderFrame(uint32_t streamId, const I420Frame& videoFrame) override;
  int32_t DeliverFrame(const uint8_t* buffer, int32_t bufferSize, uint32_t timeStamp);
  int32_t FrameSizeChange(int32_t width, int32_t height, int32_t numberOfStreams);
  int32_t UpdateSize(int32_t width, int32_t height);
  int32_t UpdateStretchSize(int32_t stretchHeight, int32_t stretchWidth);
  int32_t ChangeView(std::shared_ptr<QVIOSDisplay> display);
  int32_t GetChannelProperties(float& left, float& top, float& right, float& bottom);
  int32_t SetStreamSettings(float left, float top, float right, float bottom);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t numberOfStreams() const { return numberOfStreams_; }

 private:
  std::weak_ptr<QVIOSDisplay> display_;  // not owned: the renderer owns the view
  int32_t id_;
  VideoRenderIPhoneOpenGL* owner_;
  // Size stated for each delivered picture: set from the stream's rectangle, then replaced when a
  // frame of another size arrives.
  int32_t width_ = 0, height_ = 0;
  float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int32_t stretchedWidth_ = 0, stretchedHeight_ = 0;
  int32_t numberOfStreams_ = 0;
};

// Holds edges, not a size: bottom 480 and right 320 with zero top and left mean 320 by 480.
struct RenderRect {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
};

class VideoRenderIPhoneOpenGL {
 public:
  VideoRenderIPhoneOpenGL(void* window, bool fullScreen, int32_t id);
  ~VideoRenderIPhoneOpenGL();

  int32_t Init();
  int32_t ChangeUniqueId(int32_t id);
  int32_t ChangeWindow(void* window);
  int32_t StartRender();
  int32_t StopRender();
  VideoChannelNSOpenGL* CreateNSGLChannel(int32_t streamId, int32_t zOrder, float left, float top,
                                          float right, float bottom);
  int32_t DeleteNSGLChannel(int32_t streamId);
  int32_t GetChannelProperties(uint16_t streamId, uint32_t& zOrder, float& left, float& top,
                               float& right, float& bottom);
  int32_t GetWindowRect(RenderRect& rect);

  // Shared with the channels, which lock it through their owner pointer.
  std::recursive_mutex& lock() { return lock_; }
  const std::shared_ptr<QVIOSDisplay>& display() const { return display_; }

 private:
  void readWindowRect();

  std::shared_ptr<QVIOSDisplay> display_;
  int32_t id_;
  // Recursive because locked methods call one another: ChangeWindow, for example, reaches
  // readWindowRect and ChangeView, which lock again.
  std::recursive_mutex lock_;
  RenderRect windowRect_;
  int32_t width_ = 0, height_ = 0;
  // Owns the channels by stream ID; an entry is removed together with its deleted channel.
  std::map<int32_t, VideoChannelNSOpenGL*> channels_;
  // Maps z order to stream ID, and several streams may share an order: streams 5 and 9, both at
  // order 0, take two entries. It has to change together with channels_.
  std::multimap<int32_t, int32_t> zOrderToChannel_;
};

class VideoRenderIPhoneImpl {
 public:
  VideoRenderIPhoneImpl(int32_t id, int32_t renderType, void* window, bool fullScreen);
  ~VideoRenderIPhoneImpl();

  int32_t Init();
  int32_t ChangeUniqueId(int32_t id);
  int32_t ChangeWindow(void* window);
  VideoRenderCallback* AddIncomingRenderStream(uint32_t streamId, uint32_t zOrder, float left,
                                               float top, float right, float bottom);
  int32_t DeleteIncomingRenderStream(uint32_t streamId);
  int32_t GetIncomingRenderStreamProperties(uint32_t streamId, uint32_t& zOrder, float& left,
                                            float& top, float& right, float& bottom) const;
  int32_t StartRender();
  int32_t StopRender();
  int32_t RenderType() const { return 4; }
  int32_t PerferedVideoType() const { return 0; }  // I420
  bool FullScreen() const { return false; }
  int32_t GetGraphicsMemory(uint64_t& totalGraphicsMemory, uint64_t& availableGraphicsMemory) const;
  int32_t GetScreenResolution(uint32_t& screenWidth, uint32_t& screenHeight) const;
  uint32_t RenderFrameRate(uint32_t streamId);
  // This call and the others here that just return 0 ignore their arguments, so 0 does not mean
  // that a crop, text or bitmap is shown.
  int32_t SetStreamCropping(uint32_t, float, float, float, float) { return 0; }
  int32_t ConfigureRenderer(uint32_t, unsigned int, float, float, float, float) { return 0; }
  int32_t SetTransparentBackground(bool) { return 0; }
  int32_t SetText(uint8_t, const uint8_t*, int32_t, uint32_t, uint32_t, float, float, float, float) { return 0; }
  int32_t SetBitmap(const void*, uint8_t, uint32_t, float, float, float, float) { return 0; }
  int32_t FullScreenRender(void*, bool) { return -1; }

  VideoRenderIPhoneOpenGL* renderer() { return renderer_; }

 private:
  int32_t id_;
  mutable std::recursive_mutex apiLock_;
  bool fullScreen_;
  // Not owned; the view must be alive when Init or ChangeWindow uses it.
  void* window_;
  // Null until Init; the stream and start calls test it first.
  VideoRenderIPhoneOpenGL* renderer_ = nullptr;
};

}  // namespace mediaengine
