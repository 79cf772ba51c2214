// The lower part of the chat screen: the bottom panel (write, hold to talk, call), the input
// bar with its emoji and more panels, their switching with the keyboard, the chat gate and
// voice-clip recording.

#include <atomic>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/cells/QVMessage+Flags.h"
#include "app/chat/screen/ChatViewController.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/categories/CommonTools.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/media/audio_session.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "servicecore/source/qverrors.h"

namespace {

// Clip numbers run from 1 to this limit and then start again at 1.
constexpr int kVoiceClipCounterLimit = 1000;
// Codes the recording callbacks compare with: on the first, the start callback sends the clip; on
// the second, the stop callback shows a banner instead of sending.
constexpr std::int64_t kVoiceClipEndedByItself = 170006;
constexpr std::int64_t kVoiceClipTooShort = 170008;
constexpr double kInputMoveSeconds = 0.25;
constexpr double kInputGrowSeconds = 0.1;
constexpr int kInputMaxLines = 4;

// Shared by all chat screens of the process and starting at 0 with each launch; the time stamp in
// the name tells launches apart.
std::atomic<int> voiceClipCounter{0};

// Null when there is no device object, so callers check the result before they record or stop.
std::shared_ptr<QVMessageManagerImplement> chatMessageManager() {
  auto device = QVDevice::sharedInstance();
  return device ? device->messageManagerImp() : nullptr;
}

}  // namespace

std::string ChatViewController::nextVoiceClipName() {
  int current = voiceClipCounter.load();
  int next = 0;
  do {
    // Recomputed on each attempt, because a failed exchange loads the counter's present value into
    // current. A counter of 41 gives 042 in the name, and 1000 wraps to 001.
    next = (current >= kVoiceClipCounterLimit ? 0 : current) + 1;
  } while (!voiceClipCounter.compare_exchange_weak(current, next));
  const std::string stamp = foundation::DateFormatter("yyyyMMddHHmmss").string(foundation::Date::now());
  return foundation::format("tmp%@%03d.amr", stamp, next);
}

void ChatViewController::createToolBarView() {
  // An assistant chat gets no container at all, which is why the keyboard and container methods
  // return early when containerView_ is null.
  if (isAssistant()) return;
  const double width = ui::Screen::main().bounds().width();
  const double screenHeight = ui::Screen::main().bounds().height();
  // Starts with its top at the screen's lower edge, out of sight; the keyboard or a panel button
  // moves it up later.
  containerView_ = foundation::make<ui::View>(ui::Rect{0, screenHeight, view()->bounds().width(), kContainerHeight});
  containerView_->setBackgroundColor(ui::Color::hex("E1E1E1"));

  moreBtn_ = foundation::make<ui::Button>(ui::Rect{width - 46, 10, 31, 31});
  moreBtn_->setImage(ui::Image::named("add_icon"));
  moreBtn_->setImage(ui::Image::named("add_icon_on"), ui::ControlState::Highlighted);
  // The tags double as values of toolbarDisplay_: 2 for the more panel, 1 for the emoji panel,
  // while 0 means neither. switchToolbarDisplay compares them directly, so they must stay in step.
  moreBtn_->setTag(2);
  moreBtn_->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
  moreBtn_->addTarget(weakSelf<ChatViewController>(), &ChatViewController::switchToolbarDisplay,
                      ui::ControlEvent::TouchUpInside);
  emojiBtn_ = foundation::make<ui::Button>(ui::Rect{moreBtn_->frame().minX() - 41, 9.5, 31, 31});
  emojiBtn_->setImage(ui::Image::named("facial_expression_icon"));
  emojiBtn_->setImage(ui::Image::named("facial_expression_icon_on"), ui::ControlState::Highlighted);
  emojiBtn_->setTag(1);
  emojiBtn_->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
  emojiBtn_->addTarget(weakSelf<ChatViewController>(), &ChatViewController::switchToolbarDisplay,
                       ui::ControlEvent::TouchUpInside);

  inputTextView_ = foundation::make<ui::GrowingTextView>(ui::Rect{15, 7, width - 130, 36});
  inputTextView_->setBackgroundColor(ui::Color::white(0.98, 1));
  inputTextView_->setContentInset({3, 5, 3, 5});
  inputTextView_->setFont(ui::Font::system(16));
  inputTextView_->setMinNumberOfLines(1);
  inputTextView_->setMaxNumberOfLines(kInputMaxLines);
  inputTextView_->setPlaceholder("请输入聊天内容");
  inputTextView_->setReturnKeyType(ui::ReturnKeyType::Send);
  inputTextView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  inputTextView_->setDelegate(weakSelf<ChatViewController>());

  // Ends 10 points before the emoji button. On a 320-point screen the buttons start at 274 and
  // 233, so this view spans 10 to 223.
  inputView_ = foundation::make<ui::View>(ui::Rect{10, 7, emojiBtn_->frame().minX() - 20, 36});
  inputView_->setBackgroundColor(ui::Color::white());
  inputView_->layer().setCornerRadius(inputView_->frame().height() / 2);
  inputView_->setClipsToBounds(true);
  inputView_->layer().setBorderWidth(0.5);
  inputView_->layer().setBorderColor(ui::Color::green().withAlpha(0.6));
  inputView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  // Replaces the frame given at creation: the text view fills the rounded view, which clips it.
  inputTextView_->setFrame(inputView_->bounds());
  inputView_->addSubview(inputTextView_);
  containerView_->addSubview(inputView_);
  containerView_->addSubview(emojiBtn_);
  containerView_->addSubview(moreBtn_);

  // Lies below the 50-point input bar inside the same container, so raising the container far
  // enough uncovers it.
  auto morePanel = foundation::make<ui::View>(ui::Rect{0, 50, containerView_->frame().width(), 163});
  morePanel->setBackgroundColor(ui::Color::white(0.96, 1));
  morePanel->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
  const struct {
    const char* image;
    const char* label;
    void (ChatViewController::*action)();
  } items[] = {{"dialogue_image_icon", "图片", &ChatViewController::pictureBtnTap},
               {"dialogue_camera_icon", "拍摄", &ChatViewController::cameraBtnTap}};
  // The two items stand 80 points apart, at x 25 and 105, each a button with its caption below.
  // The pressed image is the normal name with "_on" added.
  for (int i = 0; i < 2; ++i) {
    const double x = 25 + 80 * i;
    auto button = foundation::make<ui::Button>(ui::Rect{x, 10, 50, 50});
    button->setImage(ui::Image::named(items[i].image));
    button->setImage(ui::Image::named(foundation::format("%@_on", items[i].image)), ui::ControlState::Highlighted);
    button->addTarget(weakSelf<ChatViewController>(), items[i].action, ui::ControlEvent::TouchUpInside);
    auto label = foundation::make<ui::Label>(ui::Rect{x, 65, 50, 15});
    label->setFont(ui::Font::system(14));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(items[i].label);
    morePanel->addSubview(button);
    morePanel->addSubview(label);
  }
  containerView_->addSubview(morePanel);
  view()->addSubview(containerView_);
}

void ChatViewController::setBottomView() {
  // Built once only; further calls leave the existing panel as it is.
  if (isAssistant() || viewBottom_) return;
  const double width = ui::Screen::main().bounds().width();
  // Four equal gaps around two 55-point buttons and one of 70. A width of 320 gives gaps of 35 and
  // buttons at 35, 125 and 230.
  const double gap = (width - 110 - 70) / 4;
  viewBottom_ = foundation::make<ui::View>(ui::Rect{0, view()->bounds().height() - 80, width, 70});
  auto message = foundation::make<ui::Button>(ui::Rect{gap, 7.5, 55, 55});
  message->setImage(ui::Image::named("short_message"));
  message->addTarget(weakSelf<ChatViewController>(), &ChatViewController::btnMessageClicked,
                     ui::ControlEvent::TouchUpInside);
  recordBtn_ = foundation::make<ui::Button>(ui::Rect{gap + message->frame().maxX(), 0, 70, 70});
  recordBtn_->setImage(ui::Image::named("chat_voice"));
  auto target = weakSelf<ChatViewController>();
  // Touch down starts a recording, lifting inside ends and sends it, lifting outside ends it
  // without sending. The two drag events change only the hint text.
  recordBtn_->addTarget(target, &ChatViewController::recordButtonTouchDown, ui::ControlEvent::TouchDown);
  recordBtn_->addTarget(target, &ChatViewController::recordButtonTouchUpInside, ui::ControlEvent::TouchUpInside);
  recordBtn_->addTarget(target, &ChatViewController::recordButtonTouchUpOutside, ui::ControlEvent::TouchUpOutside);
  recordBtn_->addTarget(target, &ChatViewController::recordDragOutside, ui::ControlEvent::TouchDragOutside);
  recordBtn_->addTarget(target, &ChatViewController::recordDragInside, ui::ControlEvent::TouchDragInside);
  waterBtn_ = foundation::make<WalterLineBtn>(ui::Rect{gap + recordBtn_->frame().maxX(), 7.5, 55, 55},
                                              ui::Image::named("chat_telephone"));
  waterBtn_->addTarget(target, &ChatViewController::buttonPhoneClicked, ui::ControlEvent::TouchUpInside);
  viewBottom_->addSubview(message);
  viewBottom_->addSubview(recordBtn_);
  viewBottom_->addSubview(waterBtn_);
  view()->addSubview(viewBottom_);
  view()->bringSubviewToFront(viewBottom_.get());
  refreashWaterBtn();
}

// --- Input modes and the container ---

void ChatViewController::parkEmojiView() {
  // Moves the emoji panel below the visible view at once, without animation; it stays in memory
  // for the next raise.
  if (!emojiView_) return;
  ui::Rect frame = emojiView_->frame();
  frame.origin.y = view()->bounds().height();
  emojiView_->setFrame(frame);
}

void ChatViewController::raiseEmojiView() {
  if (!emojiView_) return;
  std::weak_ptr<CustomEmojiView> weak = emojiView_;
  // The target is fixed before the animation starts, so that the panel's lower edge meets
  // viewHeight_. The block holds the panel weakly and does nothing if it is gone by then.
  const double y = viewHeight_ - emojiView_->frame().height();
  ui::View::animate(kInputMoveSeconds, 0.1, ui::AnimationOptions::BeginFromCurrentState | ui::AnimationOptions::CurveEaseIn,
                    [weak, y] {
                      auto panel = weak.lock();
                      if (!panel) return;
                      ui::Rect frame = panel->frame();
                      frame.origin.y = y;
                      panel->setFrame(frame);
                    });
}

void ChatViewController::switchToolbarDisplay(ui::Button& sender) {
  const double containerHeight = containerView_->frame().height();
  // Must run while toolbarDisplay_ still holds the old mode, since either button leads out of the
  // emoji mode.
  if (toolbarDisplay_ == 1) parkEmojiView();
  // A second tap on the open panel's button returns to typing. The container is not moved here;
  // keyboardWillShow does that when the keyboard comes.
  if (sender.tag() == toolbarDisplay_) {
    toolbarDisplay_ = 0;
    inputTextView_->becomeFirstResponder();
  } else {
    // The emoji panel needs 62 points more room than the more panel. With viewHeight_ 568 and a
    // container 213 high, the tops are 305 for more and 243 for emoji.
    const double y = sender.tag() == 2 ? viewHeight_ - containerHeight - 50 : viewHeight_ - containerHeight - 112;
    if (sender.tag() == 1) raiseEmojiView();
    // Set before editing ends, because keyboardWillHide reads it to choose where the container
    // goes. With no keyboard up that call will not come, so the container is moved directly.
    toolbarDisplay_ = sender.tag();
    if (isDisplayKeyborad_) {
      view()->endEditing(true);
    } else {
      toolbarDisplayChangedToFrameY(y, kInputMoveSeconds);
    }
  }
  // While the emoji panel is open its button shows a keyboard, as the next tap on it brings the
  // keyboard back.
  const bool emoji = toolbarDisplay_ == 1;
  emojiBtn_->setImage(ui::Image::named(emoji ? "keyboard_icon" : "facial_expression_icon"));
  emojiBtn_->setImage(ui::Image::named(emoji ? "keyboard_icon_on" : "facial_expression_icon_on"),
                      ui::ControlState::Highlighted);
}

void ChatViewController::placeContainer(double y) {
  ui::Rect frame = containerView_->frame();
  frame.origin.y = y;
  containerView_->setFrame(frame);
  // The list is resized along with the container so that its lower edge stays on the container's
  // top and no row is covered.
  ui::Rect list = tableView_->frame();
  list.size.height = y - list.minY();
  tableView_->setFrame(list);
}

// The common path for container moves caused by the keyboard or a panel button. Callers set
// toolbarDisplay_ first: with 0 the emoji button gets its normal face back and the emoji panel is
// parked.
void ChatViewController::toolbarDisplayChangedToFrameY(double y, double duration) {
  if (!containerView_) return;
  if (toolbarDisplay_ == 0) {
    emojiBtn_->setImage(ui::Image::named("facial_expression_icon"));
    emojiBtn_->setImage(ui::Image::named("facial_expression_icon_on"), ui::ControlState::Highlighted);
    parkEmojiView();
  }
  if (y == viewHeight_ - containerView_->frame().height() + 110) parkEmojiView();
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  // Copied now because the flag is set back to true below, before the animation ends. A false flag
  // therefore skips the scroll for one move only.
  const bool scroll = isScrollToButtom_;
  ui::View::animate(
      duration, [weak, y] {
        if (auto screen = weak.lock()) screen->placeContainer(y);
      },
      [weak, scroll](bool) {
        auto screen = weak.lock();
        if (screen && scroll && !screen->messageArray_.empty()) screen->scrollViewToBottom(true);
      });
  if (!isScrollToButtom_) isScrollToButtom_ = true;
  showBottomPanelForContainer();
}

void ChatViewController::showBottomPanelForContainer() {
  if (!viewBottom_ || !containerView_) return;
  // The bottom panel and the container take turns: the panel shows only while the container's top
  // is at or below the screen's lower edge.
  viewBottom_->setHidden(containerView_->frame().minY() < ui::Screen::main().bounds().height());
  view()->bringSubviewToFront(viewBottom_.get());
}

void ChatViewController::keyboardWillShow(double height, double duration) {
  if (!containerView_) return;
  const double screenHeight = ui::Screen::main().bounds().height();
  const double keyboardTop = screenHeight - height;
  const bool comingUp = !isDisplayKeyborad_;
  // The keyboard can report a new height while it is already up; then only the container moves and
  // the mode stays as it was.
  if (comingUp) {
    toolbarDisplay_ = 0;
    isDisplayKeyborad_ = true;
    if (viewBottom_) viewBottom_->setHidden(true);
  }
  // Leaves the container's lowest 102 points below the keyboard's top edge. On a 568-point screen
  // with a 216-point keyboard and a container of 213, y is 241.
  toolbarDisplayChangedToFrameY(keyboardTop - containerView_->frame().height() + 102, duration);
}

void ChatViewController::keyboardWillHide(double duration) {
  if (!containerView_) return;
  const double screenHeight = ui::Screen::main().bounds().height();
  const double containerHeight = containerView_->frame().height();
  isDisplayKeyborad_ = false;
  // With neither panel chosen the container goes back below the screen, which lets the bottom
  // panel show again.
  double y = screenHeight;
  // A panel button that closed the keyboard has already stored its mode, so the container stops
  // above that panel instead. For a 568-point screen and a container of 213, y is 297 for more and
  // 244 for emoji.
  if (toolbarDisplay_ == 2) {
    y = screenHeight - containerHeight - 58;
  } else if (toolbarDisplay_ == 1) {
    if (viewBottom_) viewBottom_->setHidden(true);
    raiseEmojiView();
    y = screenHeight - containerHeight - 111;
  }
  toolbarDisplayChangedToFrameY(y, duration);
}

// --- The message button and the chat gate ---

// True when the gate stops the action (blacklisted by the peer, or a peer who refuses
// strangers and has not been given a gift).
bool ChatViewController::chatGateStops(bool checkProfileBlack) {
  // The parameter picks the source of the blacklist answer: the person model when true, the
  // permission reply when false. Text entry passes false and recording passes true.
  if ((checkProfileBlack && personModel_->isInblack()) || (!checkProfileBlack && chatPower_->isInBlack() != 0)) {
    AppGeneral::showMessage("您已被对方拉黑", 0.4);
    return true;
  }
  if (checkProfileBlack && chatPower_->isInBlack() != 0) return false;
  // isNeedAlert comes last on purpose: it may read the whole stored history, and the cheap flags
  // before it usually settle the answer.
  if (chatPower_->isFriend() == 0 && chatPower_->isRefuseHarass() != 0 && chatPower_->isSendGift() == 0 &&
      isNeedAlert()) {
    showGiftAlert();
    return true;
  }
  return false;
}

void ChatViewController::btnMessageClicked() {
  if (chatGateStops(false)) return;
  inputTextView_->becomeFirstResponder();
  if (viewBottom_) viewBottom_->setHidden(true);
}

void ChatViewController::showGiftAlert() {
  // One alert is made and reused, and the visibility check keeps a repeated tap from showing it
  // twice.
  if (!alertGift_)
    alertGift_ = foundation::make<ui::AlertView>("", "她对非好友开启“防骚扰”设置！送礼物哄她开心，才可聊天",
                                                 weakSelf<ChatViewController>(), "取消",
                                                 std::vector<std::string>{"送礼物"});
  if (!alertGift_->isVisible()) alertGift_->show();
}

bool ChatViewController::isNeedAlert() {
  std::vector<std::shared_ptr<QVMessage>> listed;
  // Null entries are left out, since getFirstMessage reads the timestamp of the first one.
  for (const auto& entry : messageArray_) {
    if (entry) listed.push_back(entry);
  }
  if (messageArray_.empty()) return true;
  // The alert is skipped only if the oldest known message came from sessionId_, meaning that side
  // opened the conversation. An empty history or a first message from anyone else returns true.
  const auto history = getFirstMessage(listed);
  return history.empty() || history.front()->from() != sessionId_;
}

// Returns the whole history, not one message: the given list with all older stored pages put in
// front. The list must be ordered oldest first, because the front entry's timestamp asks for the
// next page. An empty list comes back empty without a query.
std::vector<std::shared_ptr<QVMessage>> ChatViewController::getFirstMessage(
    const std::vector<std::shared_ptr<QVMessage>>& list) {
  std::vector<std::shared_ptr<QVMessage>> copy;
  for (const auto& entry : list) {
    if (entry) copy.push_back(entry);
  }
  auto store = DeviceDBHelper::sharedInstance();
  while (!copy.empty()) {
    auto older = store->getMessageOfSessionId(sessionId_, copy.front()->timestamp(), kPageSize);
    if (older.empty()) break;
    copy.insert(copy.begin(), older.begin(), older.end());
    // A short page is the last one and saves a further query. With pages of 20, a page of 7 ends
    // the loop, while a full one asks again and may get an empty page.
    if (older.size() < static_cast<std::size_t>(kPageSize)) break;
  }
  return copy;
}

// --- Emoji keyboard and text input ---

void ChatViewController::emojiBtnInput(int emojiId) {
  // The expression is added at the end of the text, wherever the cursor stands.
  inputTextView_->setText(inputTextView_->text() + CommonTools::getExpressionStrById(emojiId));
}

void ChatViewController::backspaceText() {
  std::string text = inputTextView_->text();
  // Also protects the size minus one below, which would wrap around on an empty string.
  if (text.empty()) return;
  // One whole character (a UTF-8 sequence) goes.
  std::size_t cut = text.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  // For "a中", 4 bytes, the cut moves from 3 back over two continuation bytes to 1, and "a"
  // remains.
  text.erase(cut);
  inputTextView_->setText(text);
}

void ChatViewController::emojiSendBtn(ui::Button&) {
  sendTextMessage();
  // sendTextMessage is given no text, so the field is cleared only after the call.
  inputTextView_->setText({});
}

void ChatViewController::willChangeHeight(ui::GrowingTextView& view, double height) {
  // Negative when the field grows: from 36 to 55 it is -19. The container's top then rises by 19
  // and its height gains 19, so its lower edge stays put while the list gets 19 shorter.
  const double change = view.frame().height() - height;
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  ui::View::animate(
      kInputGrowSeconds, 0, ui::AnimationOptions::BeginFromCurrentState,
      [weak, change] {
        auto screen = weak.lock();
        if (!screen) return;
        ui::Rect container = screen->containerView_->frame();
        container.origin.y += change;
        container.size.height -= change;
        screen->containerView_->setFrame(container);
        ui::Rect list = screen->tableView_->frame();
        list.size.height += change;
        screen->tableView_->setFrame(list);
      },
      [weak](bool) {
        auto screen = weak.lock();
        if (screen && !screen->messageArray_.empty()) screen->scrollViewToBottom(true);
      });
}

bool ChatViewController::shouldChangeText(ui::GrowingTextView& view, foundation::text::Range,
                                          const std::string& replacement) {
  // The return key arrives as a single newline and sends the message; returning false keeps the
  // newline out of the cleared field. A longer text that merely contains newlines is inserted as
  // usual.
  if (replacement == "\n") {
    sendTextMessage();
    view.setText({});
    return false;
  }
  // Only notes that a mention was begun; didBeginEditing uses the note once a member's name has
  // been chosen.
  if (isGroup_ && replacement.find('@') != std::string::npos) isOpenMembersList_ = true;
  return true;
}

void ChatViewController::didBeginEditing(ui::GrowingTextView& view) {
  ui::MenuController::shared().setMenuItems({});
  const std::string text = view.text();
  if (!isGroup_ || text.find('@') == std::string::npos || !isOpenMembersList_ || groupMemberNickName_.empty()) return;
  isOpenMembersList_ = false;
  std::string mentioned = text;
  // Brings the stored position into the text's range, so insert cannot throw: -1 becomes 0, and 10
  // in a text of 4 becomes 4. With "hi @", position 4 and the name "Ann", the result is "hi @Ann
  // ".
  const auto at = std::min(static_cast<std::size_t>(std::max<std::int64_t>(arrowLocation_, 0)), mentioned.size());
  mentioned.insert(at, groupMemberNickName_ + " ");
  view.setText(mentioned);
  // Together with the flag cleared above, this makes a chosen name go in once and not again at the
  // next edit.
  groupMemberNickName_.clear();
}

// --- Voice recording ---

void ChatViewController::stopPlayingVoice(bool reloadRows) {
  if (!playVoiceMessage_) return;
  // The local copy keeps the message alive once the member is cleared. Clearing first means a
  // nested call would return at once.
  auto playing = playVoiceMessage_;
  playVoiceMessage_.reset();
  // Must come before the reload, because the voice cells read this flag to start or stop their
  // animation.
  QVMessageFlags::setVoicePlayingFlag(*playing, false);
  if (auto manager = chatMessageManager()) manager->stopPlayingVoiceMessage();
  if (reloadRows) tableView_->reloadData();
}

void ChatViewController::recordButtonTouchDown() {
  if (chatGateStops(true)) return;
  // Ends playback before the audio session is switched over for recording; the reload stops the
  // row's animation.
  stopPlayingVoice(true);
  const std::string name = nextVoiceClipName();
  recordingBody_ = foundation::make<QVVoiceMessageBody>();
  recordingBody_->initWithFile(foundation::files::cachesDir() + "/" + name, name);
  media::AudioSession::shared().setCategory(media::AudioSession::Category::PlayAndRecord);
  auto manager = chatMessageManager();
  if (!manager) return;
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  // The callback keeps its own reference to this clip, so a later recording that replaces
  // recordingBody_ cannot change which one is sent. The screen is held weakly and may be gone by
  // then.
  auto body = recordingBody_;
  manager->startVoiceRecording(body, [weak, body](const QVError& error, const std::shared_ptr<QVVoiceMessageBody>&) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->view()->sendSubviewToBack(screen->amplitudeImageView_.get());
    // A recording that ended without the finger being lifted is sent from here; the normal send
    // happens in the stop callback.
    if (error.errorCode() == kVoiceClipEndedByItself) screen->sendMediaMessage(body);
  });
  // Resets the hint, since an earlier drag outside may have left the text about releasing to
  // cancel.
  recordInfoLabel_->setText("手指上划,取消发送");
  view()->bringSubviewToFront(amplitudeImageView_.get());
}

void ChatViewController::recordButtonTouchUpInside() {
  auto manager = chatMessageManager();
  // recordingBody_ is null until a first recording was begun, for example when the chat gate
  // stopped the touch down.
  if (!manager || !recordingBody_) return;
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  auto body = recordingBody_;
  manager->stopVoiceRecording([weak, body](const QVError& error, const std::shared_ptr<QVVoiceMessageBody>&) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->view()->sendSubviewToBack(screen->amplitudeImageView_.get());
    // Only a successful stop sends the clip. A too short one shows a banner for 2 seconds, and
    // other codes just put the level picture away.
    if (error.errorCode() == kAnswerOk) {
      screen->sendMediaMessage(body);
    } else if (error.errorCode() == kVoiceClipTooShort) {
      screen->showTextBanner("录音时间过短", 2);
    }
  });
}

void ChatViewController::recordButtonTouchUpOutside() {
  auto manager = chatMessageManager();
  if (!manager) return;
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  // Ends the recording like a lift inside, but the result is ignored, so nothing is sent.
  manager->stopVoiceRecording([weak](const QVError&, const std::shared_ptr<QVVoiceMessageBody>&) {
    if (auto screen = weak.lock()) screen->view()->sendSubviewToBack(screen->amplitudeImageView_.get());
  });
}

// Dragging changes only the hint; whether the clip is sent depends on where the finger is lifted.
void ChatViewController::recordDragOutside() { recordInfoLabel_->setText("松开手指,取消发送"); }

void ChatViewController::recordDragInside() { recordInfoLabel_->setText("手指上划,取消发送"); }

void ChatViewController::recordingAmplitude(double level) {
  static constexpr double kSteps[] = {0.14, 0.28, 0.42, 0.57, 0.71, 0.85};
  // Counts down from 7, the quietest picture, by one for each step reached. A level of 0.5 passes
  // three steps and gives 4; from 0.85 on it is 1.
  int image = 7;
  for (double step : kSteps) {
    if (level >= step) --image;
  }
  amplitudeImageView_->setImage(ui::Image::named(foundation::format("press_speak_icon_0%d", image)));
}

std::shared_ptr<ui::ProgressHud> ChatViewController::showTextBanner(const std::string& text, double hideAfter) {
  auto hud = ui::ProgressHud::show(*view(), true);
  hud->setMode(ui::ProgressHudMode::Text);
  hud->setLabelText(text);
  hud->setMargin(10);
  hud->setRemoveFromSuperViewOnHide(true);
  // With hideAfter 0 or less the banner stays until the caller hides it through the returned
  // object. Hiding also takes it out of the view, so old banners do not pile up.
  if (hideAfter > 0) hud->hide(true, hideAfter);
  return hud;
}
