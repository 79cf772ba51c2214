// The message list row by row: which row an entry becomes and how high it is, the copy and
// delete menu, the events the bubbles send up, the assistant's links, and media viewing.

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/shell/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceChatHelper.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/cells/ChatCellEvents.h"
#include "app/shell/ChatGiftCell.h"
#include "app/chat/cells/ChatViewCallTextCell.h"
#include "app/chat/cells/ChatViewCell.h"
#include "app/chat/cells/ChatViewFileCell.h"
#include "app/chat/cells/ChatViewImageCell.h"
#include "app/chat/cells/ChatViewTextCell.h"
#include "app/chat/cells/ChatViewVideoCell.h"
#include "app/chat/cells/ChatViewVoiceCell.h"
#include "app/chat/cells/QVMessage+Flags.h"
#include "app/chat/screen/ChatMoviePlayerController.h"
#include "app/chat/screen/ChatViewController.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "app/shell/AppSettings.h"
#include "app/shell/HouseScreen.h"
#include "app/shell/NamedScreens.h"
#include "app/shell/PersonScreen.h"
#include "app/shell/String+containsString.h"
#include "app/shell/UserModel.h"
#include <algorithm>
#include <any>

#include "platform/base/dispatch.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/audio_session.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/web_image.h"
#include "servicecore/source/qverrors.h"

namespace {

// Draws and serves the message list from messageArray_, where a null entry stands for the loading
// placeholder. heightForRow decides whether a row shows its time and normalises its body, and
// cellForRow builds on both. Taps in the bubbles arrive through dispatchCustomEventWithObjects and
// branch to the video, voice, picture, person or link handler, which downloads a missing file
// where it can. The long-press menu and the alerts change messageArray_, and each such change must
// be matched by a table update.
constexpr const char* kChatPlaceholderCellId = "cellrefresscellid";
constexpr int kChatPlaceholderSpinnerTag = 100;
constexpr double kChatMoreDataDelay = 1;

std::string chatLastComponent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True means that the body exists and is a QVTextMessageBody, which cellForRow relies on for its
// static_cast. A message without a body gives false.
bool chatIsGiftText(const QVMessage& message) {
  const auto* text = dynamic_cast<const QVTextMessageBody*>(message.messageBody().get());
  return text && isBeEncoded(text->text());
}

// A missing body counts as text, so such a message still gets a row, a cell and a menu instead of
// a null access.
std::int64_t chatBodyKind(const QVMessage& message) {
  return message.messageBody() ? message.messageBody()->messageBodyType() : kQVMessageBodyText;
}

// Media bodies: stored paths follow the app's caches folder, and every body has a name.
void chatNormaliseBody(QVMessage& message) {
  auto body = std::dynamic_pointer_cast<QVFileMessageBody>(message.messageBody());
  if (!body) return;
  const std::int64_t kind = body->messageBodyType();
  const bool media = kind == kQVMessageBodyVoice || kind == kQVMessageBodyVideo || kind == kQVMessageBodyImage ||
                     kind == kQVMessageBodyFile;
  // Bodies of other kinds only take their name from the remote path; their local path stays
  // untouched.
  if (!media) {
    body->setDisplayName(chatLastComponent(body->remotePath()));
    return;
  }
  // Only the file name of the stored path is trusted to last: "/old/Caches/a.jpg" becomes the
  // present caches folder plus "/a.jpg". getImageMessageIndex compares against paths built the
  // same way, so both must keep this form.
  if (!body->localPath().empty())
    body->setLocalPath(foundation::files::cachesDir() + "/" + chatLastComponent(body->localPath()));
  // A name already there is kept. Otherwise the local file's name wins over the remote one, and
  // the fixed text serves when neither path exists.
  if (body->displayName().empty()) {
    if (!body->localPath().empty()) {
      body->setDisplayName(chatLastComponent(body->localPath()));
    } else if (!body->remotePath().empty()) {
      body->setDisplayName(chatLastComponent(body->remotePath()));
    } else {
      body->setDisplayName("无名字");
    }
  }
}

// The cases must match those of chatMakeBubbleCell, or a row gets the height of one cell class and
// the content of another. Unlisted kinds are treated as files in both.
double chatBubbleHeight(const std::shared_ptr<QVMessageBody>& body) {
  switch (body ? body->messageBodyType() : kQVMessageBodyText) {
    case kQVMessageBodyText:
      return ChatViewTextCell::getHightOfCellViewWith(body);
    case kQVMessageBodyVoice:
      return ChatViewVoiceCell::getHightOfCellViewWith(body);
    case kQVMessageBodyVideo:
      return ChatViewVideoCell::getHightOfCellViewWith(body);
    case kQVMessageBodyImage:
      return ChatViewImageCell::getHightOfCellViewWith(body);
    case kQVMessageBodyCall:
      return ChatViewCallTextCell::getHightOfCellViewWith(body);
    default:
      return ChatViewFileCell::getHightOfCellViewWith(body);
  }
}

// The side is fixed when the cell is made, so a cell may be reused just for messages of the same
// side and kind; the identifier built in cellForRow sees to that.
std::shared_ptr<ChatViewCell> chatMakeBubbleCell(std::int64_t kind, bool isSender, const std::string& identifier) {
  switch (kind) {
    case kQVMessageBodyText:
      return foundation::make<ChatViewTextCell>(isSender, identifier);
    case kQVMessageBodyVoice:
      return foundation::make<ChatViewVoiceCell>(isSender, identifier);
    case kQVMessageBodyVideo:
      return foundation::make<ChatViewVideoCell>(isSender, identifier);
    case kQVMessageBodyImage:
      return foundation::make<ChatViewImageCell>(isSender, identifier);
    case kQVMessageBodyCall:
      return foundation::make<ChatViewCallTextCell>(isSender, identifier);
    default:
      return foundation::make<ChatViewFileCell>(isSender, identifier);
  }
}

std::shared_ptr<QVMessageManagerImplement> chatRowsMessageManager() {
  auto device = QVDevice::sharedInstance();
  return device ? device->messageManagerImp() : nullptr;
}

}  // namespace

int ChatViewController::numberOfRows(ui::TableView&, int) { return static_cast<int>(messageArray_.size()); }

// Besides the height this stores the show-time flag in the message and normalises its body.
// cellForRow reads that flag without working it out, so the height has to be asked for first.
double ChatViewController::heightForRow(ui::TableView&, ui::IndexPath path) {
  const auto row = static_cast<std::size_t>(path.row);
  if (row >= messageArray_.size() || !messageArray_[row]) return kPlaceholderRowHeight;
  auto& message = *messageArray_[row];
  bool showTime = true;
  if (row > 0 && messageArray_[row - 1]) {
    // A decision once made is kept, so time strips don't come and go as the list is reloaded. The
    // first row and a row right below the placeholder skip this and show their time in any case.
    if (QVMessageFlags::hasShowTimeFlag(message)) {
      showTime = QVMessageFlags::showTimeFlag(message);
    } else {
      // The gap must be exceeded, not just reached: a message exactly kTimeStripGapMs after the
      // one before gets no strip, one a millisecond later does.
      showTime = chatLeadingNumber(message.timestamp()) - chatLeadingNumber(messageArray_[row - 1]->timestamp()) >
                 kTimeStripGapMs;
    }
  }
  QVMessageFlags::setShowTimeFlag(message, showTime);
  // Gift rows have two fixed heights and return before the sums for bubbles, so the group name
  // line is not added to them.
  if (chatIsGiftText(message)) return showTime ? kGiftRowHeightWithTime : kGiftRowHeight;
  chatNormaliseBody(message);
  // A name line is needed only where the writer is in doubt: in a group, on messages that were
  // received.
  const double extra =
      message.messageState() == kQVMessageStateReceived && message.isGroup() ? kGroupNameLineHeight : 0;
  return chatBubbleHeight(message.messageBody()) + (showTime ? kTimeStripHeight : 0) + extra;
}

std::shared_ptr<ui::TableViewCell> ChatViewController::cellForRow(ui::TableView& table, ui::IndexPath path) {
  const auto row = static_cast<std::size_t>(path.row);
  const auto message = row < messageArray_.size() ? messageArray_[row] : nullptr;
  // A row outside the array is treated like a null entry and gets the placeholder, so a stale
  // index does not read past the end.
  if (!message) {
    auto cell = table.dequeueReusableCell(kChatPlaceholderCellId);
    if (!cell) {
      cell = foundation::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kChatPlaceholderCellId);
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
      cell->setBackgroundColor(ui::Color::clear());
      auto spinner = foundation::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
      spinner->setTag(kChatPlaceholderSpinnerTag);
      spinner->setCenter({table.frame().width() / 2, kPlaceholderRowHeight / 2});
      cell->contentView().addSubview(spinner);
    }
    // The spinner is looked up by its tag because a reused cell brings its own with it. It is
    // started again each time the row is drawn, not just when the cell is made.
    if (auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(
            cell->contentView().viewWithTag(kChatPlaceholderSpinnerTag)))
      spinner->startAnimating();
    // Drawing the placeholder is what asks for older messages. The closure holds no reference to
    // the screen, so the notification goes out after the second even if the screen has closed.
    dispatch::Queue::main().after(kChatMoreDataDelay, [] {
      foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshMoreData);
    });
    return cell;
  }
  // Gifts are text bodies too, so they must be caught before the bubble cells, which would show
  // the encoded text as it stands.
  if (chatIsGiftText(*message)) {
    auto cell = std::dynamic_pointer_cast<ChatGiftCell>(table.dequeueReusableCell(ChatGiftCell::kLayoutName));
    if (!cell) cell = ChatGiftCell::loadFromNib();
    const auto& text = static_cast<const QVTextMessageBody&>(*message->messageBody()).text();
    cell->setGiftDetails(text);
    cell->isShowTime(QVMessageFlags::showTimeFlag(*message), chatLeadingNumber(message->timestamp()));
    std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
    // The closure holds the message itself and not its row number, so a resend still reaches the
    // right message after rows above it have come or gone.
    cell->showSendFailure(message->messageState() == kQVMessageStateFailed, [weak, message] {
      if (auto screen = weak.lock()) screen->askToResend(message);
    });
    return cell;
  }
  const bool received = message->messageState() == kQVMessageStateReceived;
  const std::int64_t kind = chatBodyKind(*message);
  // Side, body class and kind all go into the name, as in "isreceiver_" plus class name plus "_"
  // plus kind. Leaving one out would let a cell come back for a message it was not built for.
  const std::string identifier = foundation::format("%@_%@_%d", received ? "isreceiver" : "issender",
                                                    message->messageBody() ? message->messageBody()->className() : "",
                                                    static_cast<int>(kind));
  auto cell = std::dynamic_pointer_cast<ChatViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    cell = chatMakeBubbleCell(kind, !received, identifier);
    // The recogniser is added once, when the cell is made, and stays through reuse. That is why it
    // asks the table for the cell's row at the time of the press instead of remembering one.
    auto press = foundation::make<ui::LongPressGestureRecognizer>();
    std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
    // The cell holds its bubble and so this recogniser; a strong reference back to the cell would
    // keep both alive for good.
    std::weak_ptr<ChatViewCell> weakCell = cell;
    press->addAction([weak, weakCell](ui::GestureRecognizer& gesture) {
      auto screen = weak.lock();
      auto pressed = weakCell.lock();
      // A long press reports several states as the finger stays, moves and lifts. Acting on the
      // first alone opens the menu once per press.
      if (!screen || !pressed || gesture.state() != ui::GestureState::Began) return;
      if (auto at = screen->tableView_->indexPathForCell(*pressed)) screen->cellHandleLongPress(*at);
    });
    cell->bubbleView().addGestureRecognizer(press);
  }
  cell->contentView().setBackgroundColor(ui::Color::clear());
  cell->setBackgroundColor(ui::Color::clear());
  ui::WebImage::setImage(cell->portraitImg(), received ? userHeadPath_ : UserModel::sharedInstance()->headimgpath(),
                         ui::Image::named("logo"));
  // Half the width as radius makes a square portrait round: 40 wide gives 20. Without the clipping
  // the picture would still show its corners.
  cell->portraitImg().layer().setCornerRadius(cell->portraitImg().frame().width() / 2);
  cell->portraitImg().setClipsToBounds(true);
  cell->bubbleViewWithData(message);
  return cell;
}

// --- Copy and delete ---

void ChatViewController::cellHandleLongPress(ui::IndexPath path) {
  // The cast turns a negative row into a very large number, so the one range test covers both
  // ends.
  const auto row = static_cast<std::size_t>(path.row);
  if (row >= messageArray_.size() || !messageArray_[row]) return;
  auto cell = std::dynamic_pointer_cast<ChatViewCell>(tableView_->cellForRow(path));
  if (!cell) return;
  cell->becomeFirstResponder();
  // The menu's actions get no argument; they find their message through this member, which must
  // therefore be set before the menu is shown.
  longPressIndexPath_ = path;
  showMenuViewController(cell->bubbleView(), chatBodyKind(*messageArray_[row]));
}

void ChatViewController::showMenuViewController(ui::View& bubble, std::int64_t kind) {
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  ui::MenuItem copy{"复制", [weak] {
                      if (auto screen = weak.lock()) screen->copyMenuAction();
                    }};
  ui::MenuItem remove{"删除", [weak] {
                        if (auto screen = weak.lock()) screen->deleteMenuAction();
                      }};
  auto& menu = ui::MenuController::shared();
  // Copy is offered for text alone, since copyMenuAction puts nothing on the pasteboard for other
  // bodies.
  if (kind == kQVMessageBodyText) {
    menu.setMenuItems({std::move(copy), std::move(remove)});
  } else {
    menu.setMenuItems({std::move(remove)});
  }
  std::weak_ptr<ui::View> parent;
  // The bubble's frame is measured in its superview, so the menu gets that view along with the
  // rectangle; against another view the menu would point at the wrong spot.
  if (auto* superview = bubble.superview()) parent = superview->weakSelf<ui::View>();
  menu.setTargetRect(bubble.frame(), parent);
  menu.setMenuVisible(true, true);
}

// Empties the shared menu again, so the items of this press do not linger for a later one. The row
// is checked anew, because the list may have become shorter while the menu was open.
void ChatViewController::copyMenuAction() {
  ui::MenuController::shared().setMenuItems({});
  if (longPressIndexPath_) {
    const auto row = static_cast<std::size_t>(longPressIndexPath_->row);
    if (row < messageArray_.size() && messageArray_[row]) {
      if (const auto* text = dynamic_cast<const QVTextMessageBody*>(messageArray_[row]->messageBody().get()))
        ui::Pasteboard::general().setString(text->text());
    }
  }
  longPressIndexPath_.reset();
}

void ChatViewController::deleteMenuAction() {
  ui::MenuController::shared().setMenuItems({});
  if (!longPressIndexPath_) return;
  const auto row = static_cast<std::size_t>(longPressIndexPath_->row);
  // The stored row is dropped before the deletion, which moves the rows below it up by one; kept,
  // it would point to a different message.
  longPressIndexPath_.reset();
  if (row < messageArray_.size() && messageArray_[row]) deleteListedMessage(row);
}

// The index must be in range and its entry not null; deleteMenuAction checks both. The message
// leaves the store first, then the array, then the table.
void ChatViewController::deleteListedMessage(std::size_t index) {
  // A copy of the pointer and not a reference into the array, whose slot is gone after the erase.
  const auto message = messageArray_[index];
  if (QVMessageFlags::voicePlayingFlag(*message)) stopPlayingVoice(false);
  const bool last = index + 1 == messageArray_.size();
  auto store = DeviceDBHelper::sharedInstance();
  if (last) {
    // The one before becomes the conversation's newest. Under the placeholder that is the
    // newest stored message older than this one.
    std::shared_ptr<QVMessage> previous;
    if (index > 0) previous = messageArray_[index - 1];
    if (index > 0 && !previous) {
      auto older = store->getMessageOfSessionId(sessionId_, message->timestamp(), 1);
      if (!older.empty()) previous = older.back();
    }
    // With nothing older in the list or the store, previous is null here. Deleting a message
    // further up leaves the newest one as it is, so that branch removes just the one record.
    store->deleteMessage(message, previous);
  } else {
    IMMsgDBAccess::sharedInstance()->deleteMessage(message->messageId(), sessionId_);
  }
  // The array must shrink before the table is told: the table compares numberOfRows with the rows
  // it removes, and the two have to agree.
  messageArray_.erase(messageArray_.begin() + static_cast<std::ptrdiff_t>(index));
  tableView_->deleteRows({ui::IndexPath{0, static_cast<int>(index)}}, ui::TableViewRowAnimation::Fade);
}

// --- Cell events ---

void ChatViewController::dispatchCustomEventWithName(const std::string& name, const foundation::Value&) {
  dispatchCustomEventWithObjects(name, {});
}

// A resend event carries its cell, and the message is taken from what that cell shows at present.
// The other events carry the message itself; without one, nothing happens.
void ChatViewController::dispatchCustomEventWithObjects(const std::string& name, const CustomEventObjects& objects) {
  auto objectFor = [&objects](const char* key) -> std::shared_ptr<foundation::Object> {
    const auto found = objects.find(key);
    return found == objects.end() ? nullptr : found->second;
  };
  if (name == kChatCellResendEvent) {
    auto cell = std::dynamic_pointer_cast<ChatViewCell>(objectFor(kChatCellTableCellKey));
    if (cell && cell->displayMessage()) askToResend(cell->displayMessage());
    return;
  }
  const auto message = std::dynamic_pointer_cast<QVMessage>(objectFor(kChatCellMessageKey));
  if (!message) return;
  if (name == kChatFileCellBubbleViewEvent) {
    showTextBanner("无法打开该文件", 2);
  } else if (name == kChatImageCellBubbleViewEvent) {
    imageCellBubbleViewTap(message);
  } else if (name == kChatVoiceCellBubbleViewEvent) {
    voiceCellBubbleViewTap(message);
  } else if (name == kChatVideoCellBubbleViewEvent) {
    videoCellPlayVideoTap(message);
  } else if (name == kChatCellPortraitEvent) {
    toPersonDetails(message->from());
  } else {
    // A name that matches none of the above is treated as a tap on text, where openAssistantLinks
    // drops what did not come from the assistant.
    openAssistantLinks(message);
  }
}

// --- Videos ---

void ChatViewController::videoCellPlayVideoTap(const std::shared_ptr<QVMessage>& message) {
  auto body = std::dynamic_pointer_cast<QVFileMessageBody>(message->messageBody());
  if (!body) return;
  const bool received = message->messageState() == kQVMessageStateReceived;
  // A sent video plays from its local path at once. A received one may have a local path before
  // its file is complete, so it must also be marked as downloaded.
  if (!body->localPath().empty() && (!received || body->mediaDownloadStatus() == kQVDownloadDone)) {
    createMPPlayerController(body->localPath());
    return;
  }
  auto hud = ui::ProgressHud::show(*view(), true);
  hud->setLabelText("正在加载视频，请稍后");
  hud->setRemoveFromSuperViewOnHide(true);
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  std::weak_ptr<ui::ProgressHud> weakHud = hud;
  DeviceChatHelper::sharedInstance()->downloadMediaMessage(
      message, [weak, weakHud, body](const QVError& error, const std::shared_ptr<QVMessage>& downloaded) {
        auto screen = weak.lock();
        if (!screen) return;
        if (auto shown = weakHud.lock()) shown->hide(true);
        if (error.errorCode() != kAnswerOk) return;
        // The download may hand back a new message object: its body has the file.
        auto file = downloaded ? std::dynamic_pointer_cast<QVFileMessageBody>(downloaded->messageBody()) : nullptr;
        const std::string path = file && !file->localPath().empty() ? file->localPath() : body->localPath();
        if (!path.empty()) screen->createMPPlayerController(path);
      });
}

void ChatViewController::createMPPlayerController(const std::string& path) {
  auto player = foundation::make<ChatMoviePlayerController>(foundation::format("file://localhost%@", path));
  player->view()->setBackgroundColor(ui::Color::clear());
  player->view()->setFrame(view()->bounds());
  // The player holds this handler, so a strong capture would be a circle and the player would not
  // be released after closing.
  std::weak_ptr<ChatMoviePlayerController> weakPlayer = player;
  player->moviePlayer().setPlaybackDidFinish([weakPlayer] {
    auto shown = weakPlayer.lock();
    if (!shown) return;
    shown->dismissViewController(false);
  });
  presentViewController(player, false);
}

void ChatViewController::openAssistantLinks(const std::shared_ptr<QVMessage>& message) {
  const auto* body = dynamic_cast<const QVTextMessageBody*>(message->messageBody().get());
  // The markers count only in text from the assistant's account; the same characters typed by
  // another user open no screen.
  if (!body || message->from() != AppSettings::current()->services.assistantAccount) return;
  const std::string& text = body->text();
  const auto users = splitChatText(text, kChatUserMarker);
  if (users.size() == 3) {
    pushScreen(PersonScreen::make(users[1]));
  }
  const auto houses = splitChatText(text, kChatHouseMarker);
  if (houses.size() == 3 && text.ends_with(kChatHouseMarker)) {
    pushScreen(HouseScreen::make(houses[1]));
    return;
  }
  if (text.ends_with(kChatInviteListMarker)) {
    pushScreen(shell::makeScreen("InvitationListVC"));
  }
}

// The assistant has no person page and leads to the about screen. For another user the first
// PersonScreen already in the navigation stack is returned to, so that going back and forth
// between chat and person does not pile up screens. The user's own id skips that search and gets a
// new page.
void ChatViewController::toPersonDetails(const std::string& userId) {
  if (userId == AppSettings::current()->services.assistantAccount) {
    if (auto about = shell::makeScreen("AboutUsViewController")) pushScreen(about);
    return;
  }
  auto navigation = navigationController();
  if (userId != UserModel::sharedInstance()->userID() && navigation) {
    for (const auto& screen : navigation->viewControllers()) {
      if (dynamic_cast<PersonScreen*>(screen.get())) {
        navigation->popToViewController(screen.get(), true);
        return;
      }
    }
  }
  pushScreen(PersonScreen::make(userId));
}

// --- Voice clips ---

void ChatViewController::voiceCellBubbleViewTap(const std::shared_ptr<QVMessage>& message) {
  auto body = std::dynamic_pointer_cast<QVVoiceMessageBody>(message->messageBody());
  if (!body) return;
  // The path alone is not enough, as the file behind it may be gone. A received clip is then
  // fetched again if it has a remote path; a sent one does nothing.
  if (!body->localPath().empty() && foundation::files::exists(body->localPath())) {
    playVoiceMessage(message);
    return;
  }
  if (message->messageState() != kQVMessageStateReceived || body->remotePath().empty()) return;
  auto hud = showTextBanner("正在获取文件", 0);
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  std::weak_ptr<ui::ProgressHud> weakHud = hud;
  DeviceChatHelper::sharedInstance()->downloadMediaMessage(message, [weak, weakHud](const QVError& error, const auto&) {
    auto screen = weak.lock();
    if (!screen) return;
    // The banner is hidden before the result is looked at, so it goes away on failure too, where
    // the second banner takes its place. A finished download does not start the clip; that takes
    // another tap.
    if (auto shown = weakHud.lock()) shown->hide(true);
    if (error.errorCode() != kAnswerOk) screen->showTextBanner("获取文件失败", 2);
  });
}

// Finds the row by object identity, not by message id. A message that has left the list is passed
// over without a table update.
void ChatViewController::reloadMessageRow(const std::shared_ptr<QVMessage>& message) {
  for (std::size_t i = 0; i < messageArray_.size(); ++i) {
    if (messageArray_[i] != message) continue;
    tableView_->beginUpdates();
    tableView_->reloadRows({ui::IndexPath{0, static_cast<int>(i)}}, ui::TableViewRowAnimation::None);
    tableView_->endUpdates();
    return;
  }
}

// One clip plays at a time, and a tap works as a switch. With A playing, a tap on A stops it and
// returns; a tap on B stops A, redraws its row and then starts B.
void ChatViewController::playVoiceMessage(const std::shared_ptr<QVMessage>& message) {
  // Read before the block below clears the flag. Read afterwards, a tap on the playing clip would
  // find it idle and start it over.
  const bool start = !QVMessageFlags::voicePlayingFlag(*message);
  if (playVoiceMessage_) {
    // This second reference keeps the old message alive should its finish handler clear the member
    // while playback is being stopped.
    auto playing = playVoiceMessage_;
    QVMessageFlags::setVoicePlayingFlag(*playing, false);
    if (auto manager = chatRowsMessageManager()) manager->stopPlayingVoiceMessage();
    reloadMessageRow(playing);
    playVoiceMessage_.reset();
  }
  if (!start) return;
  playVoiceMessage_ = message;
  QVMessageFlags::setVoicePlayingFlag(*message, true);
  // The category is set before playback begins and follows the ear setting: PlayAndRecord when it
  // is on, Playback otherwise.
  media::AudioSession::shared().setCategory(DemoGlobalClass::sharedInstance()->isPlayEar()
                                                ? media::AudioSession::Category::PlayAndRecord
                                                : media::AudioSession::Category::Playback);
  auto body = std::dynamic_pointer_cast<QVVoiceMessageBody>(message->messageBody());
  auto manager = chatRowsMessageManager();
  if (body && manager) {
    std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
    manager->playVoiceMessage(body, [weak, message](const QVError&) {
      auto screen = weak.lock();
      // A finish report from an earlier clip may come after another has started. Without this
      // comparison A's late report would clear playVoiceMessage_ while B is playing, and the next
      // tap would not stop B.
      if (!screen || screen->playVoiceMessage_ != message) return;
      QVMessageFlags::setVoicePlayingFlag(*message, false);
      screen->reloadMessageRow(message);
      screen->playVoiceMessage_.reset();
    });
  }
  reloadMessageRow(message);
}

// --- Pictures ---

void ChatViewController::imageCellBubbleViewTap(const std::shared_ptr<QVMessage>& message) {
  auto body = std::dynamic_pointer_cast<QVFileMessageBody>(message->messageBody());
  if (!body) return;
  // Read-once is marked in the message's user data. Such a picture opens with isOpenSavePhoto_
  // off, both from the local file and after a download.
  const bool readOnce = containsString::myContainsString(message->userData(), kChatReadOnceUserData);
  if (!body->localPath().empty() && foundation::files::exists(body->localPath())) {
    isOpenSavePhoto_ = !readOnce;
    showPhotoBrowser(getImageMessageLocalPath(), getImageMessageIndex(*body));
    return;
  }
  // A sent picture without its file cannot be fetched. A true value stored in the user defaults
  // under the message id blocks the download as well.
  if (message->messageState() != kQVMessageStateReceived || body->remotePath().empty() ||
      foundation::UserDefaults::standard().boolFor(message->messageId()))
    return;
  auto hud = ui::ProgressHud::show(*view(), true);
  hud->setLabelText("正在获取文件");
  hud->setRemoveFromSuperViewOnHide(true);
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  std::weak_ptr<ui::ProgressHud> weakHud = hud;
  DeviceChatHelper::sharedInstance()->downloadMediaMessage(
      message, [weak, weakHud, body, readOnce](const QVError& error, const auto&) {
        auto screen = weak.lock();
        if (!screen) return;
        if (auto shown = weakHud.lock()) shown->hide(true);
        if (error.errorCode() != kAnswerOk) {
          screen->showTextBanner("获取文件失败", 2);
          return;
        }
        const std::string& path = body->localPath();
        if (!path.ends_with(".jpg") && !path.ends_with(".png")) return;
        screen->isOpenSavePhoto_ = !readOnce;
        screen->showPhotoBrowser(screen->getImageMessageLocalPath(), screen->getImageMessageIndex(*body));
      });
}

// The pictures come from the store and not from messageArray_, so the pager also reaches those not
// yet loaded into the list. Bodies without a local path are left out, which means that positions
// here are not row numbers.
std::vector<std::string> ChatViewController::getImageMessageLocalPath() {
  std::vector<std::string> paths;
  for (const auto& body :
       DeviceDBHelper::sharedInstance()->getAllTypeMessageLocalPathOfSessionId(sessionId_, kQVMessageBodyImage)) {
    auto file = std::dynamic_pointer_cast<QVFileMessageBody>(body);
    if (file && !file->localPath().empty())
      paths.push_back(foundation::files::cachesDir() + "/" + chatLastComponent(file->localPath()));
  }
  return paths;
}

// Looks the picture up in the same list that the pager is given, so the two orders agree: the
// third path gives 2. A path that is not found gives 0, and of equal paths the last one counts.
std::size_t ChatViewController::getImageMessageIndex(const QVFileMessageBody& body) {
  const auto paths = getImageMessageLocalPath();
  std::size_t index = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i] == body.localPath()) index = i;
  }
  return index;
}

// The photo browser is the shell's photo pager, opened on the pictures' file addresses.
void ChatViewController::showPhotoBrowser(const std::vector<std::string>& paths, std::size_t index) {
  if (!paths.empty()) photos_ = paths;
  // Checked before the clamp below, where size() - 1 on an empty list would wrap around to a huge
  // number. With three photos an index of 5 becomes 2.
  if (photos_.empty()) return;
  PhotoDic dic;
  for (const auto& path : photos_) dic.imageURLs.push_back("file://" + path);
  dic.currentIndex = static_cast<int>(std::min(index, photos_.size() - 1));
  dic.imageViews.push_back(tableView_);
  showImgWithDic(dic);
}

void ChatViewController::askToResend(const std::shared_ptr<QVMessage>& message) {
  auto alert = foundation::make<ui::AlertView>("", "重发该消息？", weakSelf<ChatViewController>(), "取消",
                                               std::vector<std::string>{"重发"});
  alert->setTag(kResendAlertTag);
  // The alert carries the message to its answer, with the address of kResendAlertTag as the key.
  // The handler casts it back to this exact pointer type; storing another type would make the cast
  // throw.
  alert->setAssociated(&kResendAlertTag, message);
  alert->show();
}

// --- Alert answers ---

void ChatViewController::clickedButton(ui::AlertView& alert, int buttonIndex) {
  // Cancel ends here for each alert handled below. The resend and membership alerts are known by
  // their tags, the clearing alert by its address.
  if (buttonIndex == alert.cancelButtonIndex()) return;
  if (alert.tag() == kResendAlertTag) {
    auto message = std::any_cast<std::shared_ptr<QVMessage>>(alert.associated(&kResendAlertTag));
    if (!message) return;
    // The message is taken out before it is appended, so it moves to the end of the list instead
    // of standing there twice. One no longer in the list is appended all the same.
    auto found = std::find(messageArray_.begin(), messageArray_.end(), message);
    if (found != messageArray_.end()) messageArray_.erase(found);
    DeviceChatHelper::sharedInstance()->resendMessage(message);
    messageArray_.push_back(message);
    tableView_->reloadData();
  } else if (alert.tag() == kVipAlertTag) {
    pushScreen(shell::makeScreen("VipDetaildVC"));
  } else if (&alert == alettClear_.get()) {
    clearHistory();
  }
}

void ChatViewController::didDismiss(ui::AlertView& alert, int buttonIndex) {
  if (&alert == alertGift_.get() && buttonIndex != alert.cancelButtonIndex()) clearBtnClicked();
}

// The list on screen is emptied at once, and the slower deletion in the store follows in the
// background under the progress display.
void ChatViewController::clearHistory() {
  endOperation();
  willBeginDragging(*tableView_);
  auto hud = ui::ProgressHud::show(*view(), true);
  hud->setLabelText("正在清除聊天内容");
  hud->setMargin(10);
  hud->setRemoveFromSuperViewOnHide(true);
  clearTableView();
  // The store is not safe for concurrent use; its history deletion runs on the one shared
  // background queue and the screen comes back to the main queue afterwards.
  const std::string session = sessionId_;
  // The closure takes the session id by value and not the screen, so the deletion runs to its end
  // even if the chat is closed meanwhile. It also keeps the progress display alive until that is
  // hidden.
  dispatch::Queue::global().async([session, hud] {
    DeviceDBHelper::sharedInstance()->deleteAllMessageSaveSessionOfSession(session);
    dispatch::Queue::main().async([hud] {
      // Posted after the deletion has finished, so whoever reads the store on this notification no
      // longer finds the old messages.
      foundation::NotificationCenter::defaultCenter().post(kNotificationMainViewDidAppear);
      hud->hide(true, 1.0);
    });
  });
}
