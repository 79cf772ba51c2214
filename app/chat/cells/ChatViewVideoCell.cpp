/*
 * Shows a video message as a still picture with a play button. For a video on the device the
 * picture is a JPEG kept beside it, made from one of its frames when there is none yet; otherwise
 * the remote thumbnail is loaded, and its callback fills in the file size. Playing is left to
 * whoever handles the event that the button sends up the chain. The bubble has a fixed size, so
 * layout never waits for a picture.
 */
#include "app/chat/cells/ChatViewVideoCell.h"

#include <memory>
#include <utility>

#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/cells/ChatCellEvents.h"
#include "app/chat/cells/ChatCellMedia.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/media/movie_frame.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/web_image.h"

namespace {

constexpr int kVideoThumbMaxWidth = 360;
constexpr int kVideoThumbMaxHeight = 480;
constexpr double kVideoThumbSecond = 1;
constexpr double kVideoThumbQuality = 0.6;

// The path of a video's thumbnail: the video's path without its extension, then ".jpg".
std::string videoThumbnailPath(const std::string& videoPath) {
  const auto slash = videoPath.find_last_of('/');
  const auto dot = videoPath.find_last_of('.');
  // The dot counts only after the last slash: "/v/clip.mp4" becomes "/v/clip.jpg", while
  // "/a.b/clip" has no extension to drop and becomes "/a.b/clip.jpg".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return foundation::format("%@.jpg", hasExtension ? videoPath.substr(0, dot) : videoPath);
}

// The frame one second in as the phone's image generator takes it, upright and fitted into
// 360 x 480.
std::shared_ptr<ui::Image> videoFrameOf(const std::string& videoPath) {
  auto frame = media::MovieFrameGrabber::copyFrame(videoPath, kVideoThumbSecond, kVideoThumbMaxWidth,
                                                   kVideoThumbMaxHeight);
  if (!frame) return nullptr;
  auto pixels = std::make_shared<ui::Bitmap>();
  pixels->width = frame->width;
  pixels->height = frame->height;
  pixels->rgba = std::move(frame->rgba);
  // At scale 1.0 a pixel equals a point, so a frame of 270 x 480 pixels becomes an image of 270 x
  // 480 points.
  const ui::Size size{static_cast<double>(frame->width), static_cast<double>(frame->height)};
  return foundation::make<ui::Image>(size, 1.0, std::move(pixels));
}

}  // namespace

ChatViewVideoCell::ChatViewVideoCell(bool isSender, std::string reuseIdentifier)
    : ChatViewCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewVideoCell::didInit() {
  ChatViewCell::didInit();
  ui::Rect bubble = bubbleView().frame();
  bubble.size = {110, 130};
  bubbleView().setFrame(bubble);
  const ui::Rect thumb{{isSender() ? 5.0 : 15.0, 5}, {90, 120}};
  displayImage_ = foundation::make<ui::ImageView>(thumb);
  displayImage_->setContentMode(ui::ContentMode::ScaleAspectFill);
  displayImage_->setClipsToBounds(true);
  bubbleView().addSubview(displayImage_);

  playBtn_ = ui::Button::withType(ui::ButtonType::Custom);
  // Centres the 35-point button on the 90 x 120 picture to within half a point: the exact offsets
  // would be 27.5 and 42.5.
  playBtn_->setFrame({{thumb.x() + 27, thumb.y() + 42}, {35, 35}});
  playBtn_->setImage(ui::Image::named("video_button_play_normal"));
  playBtn_->setImage(ui::Image::named("video_button_play_pressed"), ui::ControlState::Highlighted);
  // The target is passed as a weak reference, so the button, which the cell owns, doesn't keep the
  // cell alive in turn.
  playBtn_->addTarget(weakSelf<ChatViewVideoCell>(), &ChatViewVideoCell::playVideo, ui::ControlEvent::TouchUpInside);
  bubbleView().addSubview(playBtn_);

  fileSizeLabel_ = foundation::make<ui::Label>();
  fileSizeLabel_->setTextColor(ui::Color::white());
  fileSizeLabel_->setFont(ui::Font::system(12));
  // Only received videos show their size.
  if (!isSender()) fileSizeLabel_->setFrame({{15, bubble.height() - 20}, {50, 15}});
  // Added after the picture, so it is drawn over it: in received cells it spans y 110 to 125, the
  // foot of the picture.
  bubbleView().addSubview(fileSizeLabel_);
}

void ChatViewVideoCell::layoutSubviews() {
  ChatViewCell::layoutSubviews();
  const auto message = displayMessage();
  if (!message) return;
  auto body = std::dynamic_pointer_cast<QVVideoMessageBody>(message->messageBody());
  if (body && ChatCellMedia::isOnDevice(*message)) {
    if (auto thumbnail = getVideoImage(body->localPath())) displayImage_->setImage(std::move(thumbnail));
    // The size belongs to videos that aren't on the device; clearing it matters when a reused row
    // still holds one.
    fileSizeLabel_->setText({});
  } else if (body && !body->thumbnailRemotePath().empty()) {
    auto weak = weakSelf<ChatViewVideoCell>();
    // Copied out so that the callback needs neither the body nor the message.
    const int64_t length = body->fileLength();
    ui::WebImage::setImage(*displayImage_, body->thumbnailRemotePath(), nullptr,
                           [weak, length](const std::shared_ptr<ui::Image>& /*picture*/) {
                             auto cell = weak.lock();
                             if (!cell || length == 0) return;
                             // Divides to whole kilobytes first, then to megabytes: 1572864 bytes
                             // give 1536 and then 1.5, shown as "1.5M". Anything from 1 to 1023
                             // bytes shows as "0.0M".
                             const float megabytes = static_cast<float>(length / 1024) * (1.0f / 1024.0f);
                             cell->fileSizeLabel_->setText(foundation::format("%.1fM", static_cast<double>(megabytes)));
                           });
  }
  const ui::Rect portrait = portraitImg().frame();
  ui::Rect bubble = bubbleView().frame();
  // Leaves a gap of 10 to the portrait: an own bubble starts 120 points left of it and is 110
  // wide.
  bubble.origin.x = isSender() ? portrait.x() - 120 : portrait.x() + portrait.width() + 10;
  bubble.size = {110, 130};
  bubbleView().setFrame(bubble);
  updateMessageSendStatus(message->messageState());
}

double ChatViewVideoCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& /*body*/) { return 150; }

// Looks for the stored JPEG first, because layout calls this directly and taking a frame means
// opening the video. Returns null when there is neither a stored picture nor a readable frame;
// nothing is written then.
std::shared_ptr<ui::Image> ChatViewVideoCell::getVideoImage(const std::string& videoPath) {
  const std::string thumbnailPath = videoThumbnailPath(videoPath);
  if (auto stored = ui::Image::fromFile(thumbnailPath)) return stored;
  auto frame = videoFrameOf(videoPath);
  if (!frame) return nullptr;
  // An atomic write keeps a later call from finding a half-written JPEG under this path. The frame
  // is returned even if writing fails, and the next call then takes it from the video again.
  foundation::files::writeAtomic(thumbnailPath, frame->jpegData(kVideoThumbQuality));
  return frame;
}

void ChatViewVideoCell::playVideo(ui::Control& /*sender*/) { sendMessageEvent(kChatVideoCellBubbleViewEvent); }

// Overrides the base class's tap handler with an empty one, so in this cell the play button alone
// sends the video event.
void ChatViewVideoCell::bubbleViewTapGesture(ui::GestureRecognizer& /*recognizer*/) {}
