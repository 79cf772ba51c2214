/*
 * Draws the engine's decoded streams into a window in three layers: the module takes the engine's
 * calls, its renderer owns the display and the channels, and a channel passes the frames of its
 * stream to the display. The module's Init creates the renderer, and streams can be added only
 * after that. The renderer and its channels share one recursive lock, so frames, window changes
 * and channel removal do not overlap. Starting and stopping the display is posted to the main
 * thread, while frames are handed over on the calling thread.
 */
#include "media/engine/platform_modules/video_render_iphone.h"

#include "media/engine/platform_modules/QVIOSDisplay.h"
#include "platform/base/dispatch.h"
#include "platform/base/log.h"
#include "platform/ui/screen.h"

namespace mediaengine {
namespace {

// The pointer has to be a live view that became void* from ui::View* itself, since the static_cast
// cannot adjust a pointer taken from another type. The result shares ownership, so the view stays
// alive while it is held.
std::shared_ptr<ui::View> windowView(void* window) {
  return window ? static_cast<ui::View*>(window)->self<ui::View>() : nullptr;
}

// Display work runs on the main thread, posted without waiting.
void postToDisplay(const std::shared_ptr<QVIOSDisplay>& display, bool start) {
  // A renderer that has had no window has no display, and start or stop then does nothing. The
  // captured pointer keeps the display alive until the block has run.
  if (!display) return;
  dispatch::Queue::main().async([display, start] {
    if (start)
      display->startRendering();
    else
      display->stopRendering();
  });
}

}  // namespace

// ---- channel ----

VideoChannelNSOpenGL::VideoChannelNSOpenGL(std::shared_ptr<QVIOSDisplay> display, int32_t id,
                                           VideoRenderIPhoneOpenGL* owner)
    : display_(display), id_(id), owner_(owner) {}

// The lock is held across both steps, so the size recorded here still belongs to the buffer when
// DeliverFrame builds its picture. The methods called take the same lock again, which works
// because it is recursive.
int32_t VideoChannelNSOpenGL::RenderFrame(uint32_t, const I420Frame& videoFrame) {
  std::lock_guard guard(owner_->lock());
  if (videoFrame.width != width_ || videoFrame.height != height_) {
    if (FrameSizeChange(videoFrame.width, videoFrame.height, 1) == -1) return -1;
  }
  return DeliverFrame(videoFrame.buffer.data(), static_cast<int32_t>(videoFrame.buffer.size()),
                      videoFrame.timestamp);
}

int32_t VideoChannelNSOpenGL::DeliverFrame(const uint8_t* buffer, int32_t bufferSize, uint32_t) {
  std::lock_guard guard(owner_->lock());
  // The picture only points at the caller's frame; no copy is made here. If the display is gone,
  // the frame is skipped and the answer is still 0.
  DisplayPicture picture;
  picture.buffer = const_cast<uint8_t*>(buffer);
  picture.width = width_;
  picture.height = height_;
  picture.length = bufferSize;
  if (auto display = display_.lock()) ogl_display_set_remote_yuv(display->helper(), &picture);
  return 0;
}

int32_t VideoChannelNSOpenGL::FrameSizeChange(int32_t width, int32_t height, int32_t numberOfStreams) {
  std::lock_guard guard(owner_->lock());
  if (width == width_ && height == height_) {
    numberOfStreams_ = numberOfStreams;
  } else {
    width_ = width;
    height_ = height;
  }
  return 0;
}

int32_t VideoChannelNSOpenGL::UpdateSize(int32_t width, int32_t height) {
  std::lock_guard guard(owner_->lock());
  width_ = width;
  height_ = height;
  return 0;
}

int32_t VideoChannelNSOpenGL::UpdateStretchSize(int32_t stretchHeight, int32_t stretchWidth) {
  std::lock_guard guard(owner_->lock());
  stretchedHeight_ = stretchHeight;
  stretchedWidth_ = stretchWidth;
  return 0;
}

int32_t VideoChannelNSOpenGL::ChangeView(std::shared_ptr<QVIOSDisplay> display) {
  std::lock_guard guard(owner_->lock());
  display_ = display;
  return 0;
}

int32_t VideoChannelNSOpenGL::GetChannelProperties(float& left, float& top, float& right, float& bottom) {
  std::lock_guard guard(owner_->lock());
  left = left_;
  top = top_;
  right = right_;
  bottom = bottom_;
  return 0;
}

int32_t VideoChannelNSOpenGL::SetStreamSettings(float left, float top, float right, float bottom) {
  std::lock_guard guard(owner_->lock());
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  const int32_t streams = numberOfStreams_;
  // Zeroing the size makes FrameSizeChange see a change. Corners 0, 0 and 1, 1 give 1 by 1, which
  // lasts until the first frame: RenderFrame then meets, say, 480 by 640 and records that instead.
  width_ = height_ = 0;
  return FrameSizeChange(static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top), streams);
}

// ---- renderer ----

VideoRenderIPhoneOpenGL::VideoRenderIPhoneOpenGL(void* window, bool, int32_t id) : id_(id) {
  // Without a window no display is created here; ChangeWindow can make it later. The display
  // starts at 0, 0 because its frame is measured within the window view that holds it.
  if (auto parent = windowView(window)) {
    const auto frame = parent->frame();
    display_ = foundation::make<QVIOSDisplay>(ui::Rect(0, 0, frame.size.width, frame.size.height));
    display_->setImageView(parent);
  }
  readWindowRect();
}

VideoRenderIPhoneOpenGL::~VideoRenderIPhoneOpenGL() {
  std::lock_guard guard(lock_);
  for (auto& [streamId, channel] : channels_) delete channel;
  channels_.clear();
  zOrderToChannel_.clear();
  // The view leaves its window and is released on the main thread, where views live.
  if (display_) {
    auto display = std::move(display_);
    dispatch::Queue::main().async([display] { display->stopRendering(); });
  }
}

int32_t VideoRenderIPhoneOpenGL::Init() {
  std::lock_guard guard(lock_);
  return 0;
}

int32_t VideoRenderIPhoneOpenGL::ChangeUniqueId(int32_t id) {
  std::lock_guard guard(lock_);
  id_ = id;
  return 0;
}

int32_t VideoRenderIPhoneOpenGL::GetWindowRect(RenderRect& rect) {
  std::lock_guard guard(lock_);
  // Without a display the caller's rect is left as it was; readWindowRect then works out 0 by 0
  // from the zeroed default.
  if (!display_) return -1;
  const auto frame = display_->frame();
  rect.top = static_cast<int16_t>(frame.origin.y);
  rect.left = static_cast<int16_t>(frame.origin.x);
  rect.bottom = static_cast<int16_t>(frame.origin.y + frame.size.height);
  rect.right = static_cast<int16_t>(frame.origin.x + frame.size.width);
  return 0;
}

void VideoRenderIPhoneOpenGL::readWindowRect() {
  GetWindowRect(windowRect_);
  width_ = windowRect_.right - windowRect_.left;
  height_ = windowRect_.bottom - windowRect_.top;
}

// An existing display is moved to the new window and a missing one is created; with neither
// display nor window there is nothing to do. Given a window, rendering starts even if StartRender
// was never called.
int32_t VideoRenderIPhoneOpenGL::ChangeWindow(void* window) {
  std::lock_guard guard(lock_);
  auto parent = windowView(window);
  if (display_) {
    // Logged before setImageView, while the display still names its former parent.
    foundation::logf("VideoRender %d: OpenGL view parent changed (%p -> %p)", id_,
                     static_cast<void*>(display_->imageView().get()), window);
    const auto frame = parent ? parent->frame() : ui::Rect{};
    display_->setFrame(ui::Rect(0, 0, frame.size.width, frame.size.height));
    // Queued ahead of the start below. Without a new window no start follows, and the display is
    // left at 0 by 0.
    postToDisplay(display_, false);
  } else {
    if (!parent) return 0;
    const auto frame = parent->frame();
    display_ = foundation::make<QVIOSDisplay>(ui::Rect(0, 0, frame.size.width, frame.size.height));
  }
  display_->setImageView(parent);
  if (parent) postToDisplay(display_, true);
  readWindowRect();
  int32_t result = 0;
  // Channels added before there was a display hold an empty pointer and receive the new one here.
  for (auto& [streamId, channel] : channels_)
    if (channel->ChangeView(display_) == -1) result = -1;
  return result;
}

int32_t VideoRenderIPhoneOpenGL::StartRender() {
  std::lock_guard guard(lock_);
  postToDisplay(display_, true);
  return 0;
}

int32_t VideoRenderIPhoneOpenGL::StopRender() {
  std::lock_guard guard(lock_);
  postToDisplay(display_, false);
  return 0;
}

VideoChannelNSOpenGL* VideoRenderIPhoneOpenGL::CreateNSGLChannel(int32_t streamId, int32_t zOrder,
                                                                 float left, float top, float right,
                                                                 float bottom) {
  std::lock_guard guard(lock_);
  // A stream ID can have one channel; a second request gets null and leaves the first in place.
  // The renderer keeps ownership of the channel it returns, which is valid until DeleteNSGLChannel
  // or the destructor.
  if (channels_.count(streamId)) return nullptr;
  auto* channel = new VideoChannelNSOpenGL(display_, id_, this);
  if (channel->SetStreamSettings(left, top, right, bottom) == -1) {
    delete channel;
    return nullptr;
  }
  channels_[streamId] = channel;
  // Both maps gain one entry per stream, which is why DeleteNSGLChannel can stop at the first
  // match.
  zOrderToChannel_.emplace(zOrder, streamId);
  foundation::logf("VideoRender %d: %s successfully created NSGL channel number %d", id_,
                   "CreateNSGLChannel", streamId);
  return channel;
}

int32_t VideoRenderIPhoneOpenGL::DeleteNSGLChannel(int32_t streamId) {
  std::lock_guard guard(lock_);
  const auto found = channels_.find(streamId);
  if (found == channels_.end()) return -1;
  // RenderFrame holds the same lock while it works, so a channel is not deleted in the middle of a
  // frame.
  delete found->second;
  channels_.erase(found);
  for (auto entry = zOrderToChannel_.begin(); entry != zOrderToChannel_.end(); ++entry)
    if (entry->second == streamId) {
      zOrderToChannel_.erase(entry);
      break;
    }
  return 0;
}

int32_t VideoRenderIPhoneOpenGL::GetChannelProperties(uint16_t streamId, uint32_t& zOrder, float& left,
                                                      float& top, float& right, float& bottom) {
  std::lock_guard guard(lock_);
  // Searched from the highest z order down. IDs are compared by their low 16 bits, as the
  // parameter holds no more: stream 70000 is found as 4464.
  for (auto entry = zOrderToChannel_.rbegin(); entry != zOrderToChannel_.rend(); ++entry) {
    if (static_cast<uint16_t>(entry->second) != streamId) continue;
    zOrder = static_cast<uint32_t>(entry->first);
    const auto channel = channels_.find(entry->second);
    if (channel == channels_.end()) return -1;
    return channel->second->GetChannelProperties(left, top, right, bottom) == -1 ? -1 : 0;
  }
  return -1;
}

// ---- module ----

VideoRenderIPhoneImpl::VideoRenderIPhoneImpl(int32_t id, int32_t, void* window, bool fullScreen)
    : id_(id), fullScreen_(fullScreen), window_(window) {
  foundation::logf("VideoRender %d: Constructor %s:%d", id_, "VideoRenderIPhoneImpl", __LINE__);
}

VideoRenderIPhoneImpl::~VideoRenderIPhoneImpl() {
  foundation::logf("VideoRender %d: Destructor %s:%d", id_, "~VideoRenderIPhoneImpl", __LINE__);
  delete renderer_;
}

// Call it once, before adding streams. A null window gives -1, yet the renderer stays, so a later
// ChangeWindow can still give it a window and a display.
int32_t VideoRenderIPhoneImpl::Init() {
  std::lock_guard guard(apiLock_);
  renderer_ = new VideoRenderIPhoneOpenGL(window_, fullScreen_, id_);
  if (!window_) {
    foundation::logf("VideoRender %d: Constructor %s:%d", id_, "Init", __LINE__);
    return -1;
  }
  if (renderer_->Init() == -1) {
    foundation::logf("VideoRender %d: Failed to init %s:%d", id_, "Init", __LINE__);
    return -1;
  }
  return 0;
}

int32_t VideoRenderIPhoneImpl::ChangeUniqueId(int32_t id) {
  std::lock_guard guard(apiLock_);
  id_ = id;
  if (renderer_) renderer_->ChangeUniqueId(id);
  return 0;
}

int32_t VideoRenderIPhoneImpl::ChangeWindow(void* window) {
  std::lock_guard guard(apiLock_);
  if (!window) return -1;
  // Stored even when there is no renderer yet, so that Init then uses the new window.
  window_ = window;
  if (renderer_) renderer_->ChangeWindow(window);
  return 0;
}

// Answers null before Init and for a stream ID already in use. The callback belongs to the
// renderer: callers end it with DeleteIncomingRenderStream and do not delete it.
VideoRenderCallback* VideoRenderIPhoneImpl::AddIncomingRenderStream(uint32_t streamId, uint32_t zOrder,
                                                                    float left, float top, float right,
                                                                    float bottom) {
  std::lock_guard guard(apiLock_);
  if (!renderer_) return nullptr;
  return renderer_->CreateNSGLChannel(static_cast<int32_t>(streamId), static_cast<int32_t>(zOrder),
                                      left, top, right, bottom);
}

// Answers 0 for an unknown stream too, so a repeated removal changes nothing.
int32_t VideoRenderIPhoneImpl::DeleteIncomingRenderStream(uint32_t streamId) {
  std::lock_guard guard(apiLock_);
  if (renderer_) renderer_->DeleteNSGLChannel(static_cast<int32_t>(streamId));
  return 0;
}

int32_t VideoRenderIPhoneImpl::GetIncomingRenderStreamProperties(uint32_t streamId, uint32_t& zOrder,
                                                                 float& left, float& top, float& right,
                                                                 float& bottom) const {
  if (!renderer_) return -1;
  return renderer_->GetChannelProperties(static_cast<uint16_t>(streamId), zOrder, left, top, right, bottom);
}

// Answers -1 before Init. Afterwards 0 says that the call was passed on, even when there is no
// display to start.
int32_t VideoRenderIPhoneImpl::StartRender() { return renderer_ ? renderer_->StartRender() : -1; }

int32_t VideoRenderIPhoneImpl::StopRender() { return renderer_ ? renderer_->StopRender() : -1; }

int32_t VideoRenderIPhoneImpl::GetGraphicsMemory(uint64_t& totalGraphicsMemory,
                                                 uint64_t& availableGraphicsMemory) const {
  totalGraphicsMemory = availableGraphicsMemory = 0;
  return 0;
}

int32_t VideoRenderIPhoneImpl::GetScreenResolution(uint32_t& screenWidth, uint32_t& screenHeight) const {
  std::lock_guard guard(apiLock_);
  // The application frame: the screen below the status bar.
  const auto bounds = ui::Screen::main().bounds();
  screenWidth = static_cast<uint32_t>(bounds.size.width);
  screenHeight = static_cast<uint32_t>(bounds.size.height - ui::Screen::kStatusBarHeight);
  return 0;
}

uint32_t VideoRenderIPhoneImpl::RenderFrameRate(uint32_t) {
  std::lock_guard guard(apiLock_);
  return 0;
}

}  // namespace mediaengine
