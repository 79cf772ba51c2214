/*
 * Shows a picture message in a bubble that takes its width from the picture. A layout pass starts
 * from a placeholder and then settles on one source: a read-once icon, the local file loaded in
 * the background, the remote thumbnail, or a fallback icon. Sizing for a message goes through
 * getImageWithwidth(), which also sets the GIF flag and refreshes the send state, so a picture
 * that arrives after layout needs no second layout pass. A tap sends the event and, for a received
 * read-once picture, marks it as opened and deletes the message.
 */
#include "app/chat/cells/ChatViewImageCell.h"

#include <memory>
#include <utility>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagers.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/cells/ChatCellEvents.h"
#include "app/chat/cells/ChatCellMedia.h"
#include "app/chat/cells/ChatReadOnce.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/files.h"
#include "platform/foundation/text.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kPictureHeight = 120;
constexpr double kMinPictureWidth = 70;
constexpr double kMaxPictureWidth = 200;
constexpr double kGifFlagSize = 50;
constexpr int64_t kReadOnceClearedDownloadState = 2;

std::string lowerExtensionOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder name: "/a.b/pic" has no extension, while
  // "/a/B.GIF" gives "gif".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return foundation::text::lowercase(path.substr(dot + 1));
}

}  // namespace

ChatViewImageCell::ChatViewImageCell(bool isSender, std::string reuseIdentifier)
    : ChatViewCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewImageCell::didInit() {
  ChatViewCell::didInit();
  ui::Rect bubble = bubbleView().frame();
  bubble.size = {130, 130};
  bubbleView().setFrame(bubble);
  displayImage_ = foundation::make<ui::ImageView>(ui::Rect{{isSender() ? 5.0 : 15.0, 5}, {110, kPictureHeight}});
  displayImage_->setContentMode(ui::ContentMode::ScaleAspectFill);
  displayImage_->setClipsToBounds(true);
  bubbleView().addSubview(displayImage_);
  gifFlagImage_ = foundation::make<ui::ImageView>(ui::Rect{{0, 0}, {kGifFlagSize, kGifFlagSize}});
  gifFlagImage_->setImage(ui::Image::named("chat_play_gif"));
  gifFlagImage_->setHidden(true);
  displayImage_->addSubview(gifFlagImage_);
}

void ChatViewImageCell::layoutSubviews() {
  ChatViewCell::layoutSubviews();
  const auto message = displayMessage();
  if (!message) return;
  const auto placeholder = ui::Image::named("chat_placeholder_image");
  // Comes first so that a reused row drops its former picture while the new one loads; if the
  // local file can't be read, the placeholder simply stays.
  showImageSized(placeholder, placeholder);

  if (!isSender() && ChatCellMedia::isReadOnce(*message)) {
    // A read-once picture is only ever seen in the viewer.
    const bool opened = ChatReadOnce::isMarked(message->messageId());
    // The placeholder sets the size for both icons, so the bubble keeps its width when the picture
    // has been opened. The return below keeps the local file and the thumbnail out of the bubble.
    showImageSized(ui::Image::named(opened ? "chat_snapchat_readed" : "chat_snapchat_unread"), placeholder);
    return;
  }
  auto body = std::dynamic_pointer_cast<QVImageMessageBody>(message->messageBody());
  if (ChatCellMedia::isOnDevice(*message) && body) {
    auto weak = weakSelf<ChatViewImageCell>();
    const std::string path = body->localPath();
    // The file is read off the main thread, and the views are touched only back on the main queue.
    // The weak reference lets the cell go away meanwhile, while the message is held for the
    // comparison below.
    dispatch::Queue::global().async([weak, message, path] {
      auto picture = ui::Image::fromFile(path);
      if (!picture) return;
      dispatch::Queue::main().async([weak, message, picture] {
        auto cell = weak.lock();
        // A reused row shows another message by now: its picture is not this one.
        if (!cell || cell->displayMessage() != message) return;
        cell->showImageSized(picture, picture);
      });
    });
    return;
  }
  if (message->messageState() == kQVMessageStateReceived && body && !body->thumbnailRemotePath().empty()) {
    auto weak = weakSelf<ChatViewImageCell>();
    ui::WebImage::setImage(*displayImage_, body->thumbnailRemotePath(), placeholder,
                           [weak](const std::shared_ptr<ui::Image>& picture) {
                             auto cell = weak.lock();
                             // The picture's own size is known only now, so the bubble, laid out
                             // for the placeholder, is sized again.
                             if (cell && picture) cell->getImageWithwidth(picture->size().width, picture->size().height);
                           });
    return;
  }
  showImageSized(ui::Image::named("chat_snapchat_readed"), placeholder);
}

void ChatViewImageCell::showImageSized(std::shared_ptr<ui::Image> shown, std::shared_ptr<ui::Image> sizing) {
  displayImage_->setImage(std::move(shown));
  const ui::Size size = sizing ? sizing->size() : ui::Size{};
  getImageWithwidth(size.width, size.height);
}

double ChatViewImageCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& /*body*/) { return 150; }

void ChatViewImageCell::getImageWithwidth(double width, double height) {
  // Scales to a height of 120 and keeps the width within 70 to 200: 400 x 300 gives 160, 1000 x
  // 200 gives 600 and is cut to 200, 50 x 200 gives 30 and is raised to 70. A height of 0 also
  // ends at 70.
  double shownWidth = height > 0 ? width * kPictureHeight / height : 0;
  if (shownWidth > kMaxPictureWidth) shownWidth = kMaxPictureWidth;
  // The negated comparison sends a NaN width to the minimum as well; a plain "less than" would let
  // it through.
  if (!(shownWidth >= kMinPictureWidth)) shownWidth = kMinPictureWidth;

  const ui::Rect portrait = portraitImg().frame();
  ui::Rect bubble = bubbleView().frame();
  if (isSender()) {
    displayImage_->setFrame({{5, 5}, {shownWidth, kPictureHeight}});
    // Leaves 15 points inside the bubble on the portrait's side, 5 on the other, and 10 between
    // bubble and portrait. A picture 160 wide gives a bubble 180 wide that starts 190 left of the
    // portrait.
    bubble = {{portrait.x() - shownWidth - 30, bubble.y()}, {shownWidth + 20, 130}};
  } else {
    displayImage_->setFrame({{15, 5}, {shownWidth, kPictureHeight}});
    bubble = {{portrait.x() + portrait.width() + 10, bubble.y()}, {shownWidth + 20, 130}};
  }
  bubbleView().setFrame(bubble);

  const auto message = displayMessage();
  auto body = message ? std::dynamic_pointer_cast<QVFileMessageBody>(message->messageBody()) : nullptr;
  const bool gif = body && lowerExtensionOf(body->localPath()) == "gif";
  gifFlagImage_->setHidden(!gif);
  if (gif) {
    gifFlagImage_->setFrame(
        {{(shownWidth - kGifFlagSize) / 2, (kPictureHeight - kGifFlagSize) / 2}, {kGifFlagSize, kGifFlagSize}});
  }
  // Follows setFrame() because the frame above only carried over the old y; this call places the
  // bubble vertically.
  if (message) updateMessageSendStatus(message->messageState());
}

void ChatViewImageCell::bubbleViewTapGesture(ui::GestureRecognizer& /*recognizer*/) {
  const auto message = displayMessage();
  if (!message || ChatReadOnce::isMarked(message->messageId())) return;
  // Goes out before the steps below, while the body's local path hasn't yet been cleared by them.
  sendMessageEvent(kChatImageCellBubbleViewEvent);

  const bool readOnce = ChatCellMedia::isReadOnce(*message) && !isSender();
  ChatReadOnce::setMarked(message->messageId(), readOnce);
  if (!readOnce) return;
  // Holds the message itself rather than the cell, so the clean-up hits the right message even if
  // the row shows another one when the answer comes.
  auto clearLocalPicture = [message](const QVError& /*error*/, const std::shared_ptr<QVMessage>& /*deleted*/) {
    // Whatever the server answered, the picture is gone from this device: it was seen once.
    IMMsgDBAccess::sharedInstance()->updateMessageLocalPath(message->messageId(), "", kReadOnceClearedDownloadState,
                                                            message->sessionId());
    if (auto body = std::dynamic_pointer_cast<QVFileMessageBody>(message->messageBody())) {
      // The file has to go before the path is cleared, since the body is where the path is read
      // from.
      if (!body->localPath().empty()) foundation::files::remove(body->localPath());
      body->setLocalPath({});
      body->setMediaDownloadStatus(kReadOnceClearedDownloadState);
    }
  };
  if (auto manager = QVDevice::sharedInstance()->messageManager()) {
    manager->deleteMessage(message, std::move(clearLocalPicture));
  } else {
    // With no message manager there is no answer to wait for, so the local clean-up runs at once.
    clearLocalPicture(QVError(), nullptr);
  }
}
