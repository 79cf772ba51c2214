/*
 * Runs one conversation's screen: it builds the views, fetches the peer's data, loads the stored
 * messages and keeps the listed rows in step with what the rest of the app announces. A session id
 * must be set before viewDidLoad, which hands it to the message receiver and the server requests.
 * Nearly everything works on messageArray_, where a null first entry stands for older messages
 * still to be loaded. Sends and receipts reach the list as notifications, subscribed to in
 * viewWillAppear, and end in refreshTableView or updateListedMessage. Asynchronous replies hold
 * the screen weakly and give up once it is gone.
 */
#include "app/chat/screen/ChatViewController.h"

#include "KRTiPhoneSDK/QVDevice.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/chat/GiftsAwaitingSignIn.h"
#include "app/shell/models/GiftItems.h"
#include "app/shell/views/ShowGiftView.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/AppSettings.h"
#include "app/shell/links/CallScreen.h"
#include "app/shell/views/CoinNotEnough.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/views/NoticeView.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
#include "servicecore/source/qverrors.h"

namespace {

// Used twice: as the list's top content inset and as the position handed to the notice view, so
// both move together.
constexpr double kChatListTopInset = 64;
constexpr double kChatListFooterHeight = 80;
constexpr double kChatScrollDelay = 0.3;
constexpr double kChatReloadDelay = 0.3;
constexpr double kChatToastSeconds = 0.4;
// Compared with sendCount_ in upDateState, which advances by listed messages of the user and not
// by reports sent.
constexpr std::int64_t kChatReportLimit = 5;

// getInfo compares against this account, while isAssistant compares against
// AppGeneral::MarIMVoipNum(). The two values come from different sources, so a change to one does
// not carry over to the other.
std::string chatAssistantDefaultId() { return AppSettings::current()->services.assistantAccount; }

}  // namespace

ChatViewController::~ChatViewController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  // The receiver holds a single session id. Another chat screen may have put its own there since,
  // and clearing without this comparison would wipe the newer one.
  if (auto receiver = DeviceDelegateHelper::sharedInstance(); receiver && receiver->sessionId() == sessionId_)
    receiver->setSessionId({});
}

// Sets the id that the list, the requests and the notification filters compare against, and
// derives isGroup_ from it. Both must be in place before viewDidLoad picks the title and the
// buttons.
void ChatViewController::initWithSessionId(std::string sessionId) {
  sessionId_ = std::move(sessionId);
  isGroup_ = isGroupSessionId(sessionId_);
}

// The head picture, name and sex given here serve until getInfo's reply overwrites all three with
// the server's values.
void ChatViewController::initWithSessionId(const std::string& sessionId, const std::string& headPath,
                                           const std::string& name, std::int64_t sex) {
  initWithSessionId(sessionId);
  userHeadPath_ = headPath;
  userName_ = name;
  perSex_ = sex;
}

bool ChatViewController::isAssistant() const { return sessionId_ == AppGeneral::MarIMVoipNum(); }

// Order matters here: the table must exist before refreshTableView(nullptr) fills it at the end,
// and the requests go out before that, so their replies may find a list that is already loaded.
void ChatViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const bool loggedIn = QVDevice::sharedInstance()->isRegisted();
  // Logged in but not yet registered means the sign-in is still running. Marking it lets
  // sendGiftMessage hold a gift paid for in the meantime instead of sending it at once.
  if (DemoGlobalClass::logIn() && !loggedIn) GiftsAwaitingSignIn::sharedInstance()->signInStarted();
  setBackgroundImg();
  setNavStaus(1, "", true);
  DeviceDelegateHelper::sharedInstance()->setSessionId(sessionId_);
  viewHeight_ = ui::Screen::main().bounds().height();
  view()->setBackgroundColor(ui::Color::clear());
  messageArray_.clear();

  const ui::Rect bounds = view()->bounds();
  tableView_ = foundation::make<ui::TableView>(ui::Rect{0, 0, bounds.width(), bounds.height()});
  tableView_->setDataSource(weakSelf<ChatViewController>());
  tableView_->setDelegate(weakSelf<ChatViewController>());
  auto inset = tableView_->contentInset();
  inset.top = kChatListTopInset;
  tableView_->setContentInset(inset);
  tableView_->setBackgroundColor(ui::Color::clear());
  tableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  // An empty footer keeps 80 points free below the last row, so the newest message can be scrolled
  // clear of the bottom edge.
  tableView_->setTableFooterView(
      foundation::make<ui::View>(ui::Rect{0, 0, ui::Screen::main().bounds().width(), kChatListFooterHeight}));
  isScrollToButtom_ = true;

  // The assistant's chat makes none of the peer requests and takes a fixed title. Its bottom view
  // is not built here either; refreshTableView does that when it finds viewBottom_ unset.
  if (isAssistant()) {
    changeTitle(kAssistantDisplayName);
  } else {
    getInfo();
    getChatPower();
    getSensitiveWords();
    setBottomView();
    changeTitle(userName_);
  }
  view()->addSubview(tableView_);

  // Three cases: a group gets a single title bar item, an ordinary peer gets the gift and more
  // buttons, and the assistant gets neither.
  if (isGroup_) {
    isDiscussOrGroupName_ = DemoGlobalClass::sharedInstance()->isDiscussGroupOfId(sessionId_) ? "讨论组" : "群组";
    addItemWithTitle<ChatViewController>("", "title_bar_more", &ChatViewController::btnRightClicked, false);
  } else if (!isAssistant()) {
    setRightButtons();
  }
  createToolBarView();
  createRecordingViews();
  // Null asks for a full load from the store, as opposed to appending one message.
  refreshTableView(nullptr);
}

// Both buttons sit side by side in one 88-point holder, because the navigation item takes it as a
// single bar item: gift at 0 to 44, more at 44 to 88.
void ChatViewController::setRightButtons() {
  giftBtn_ = foundation::make<ui::Button>(ui::Rect{0, 0, 44, 44});
  giftBtn_->setImage(ui::Image::named("gift"));
  giftBtn_->setImageEdgeInsets({7, 7, 7, 7});
  giftBtn_->addTarget(weakSelf<ChatViewController>(), &ChatViewController::clearBtnClicked,
                      ui::ControlEvent::TouchUpInside);
  moreNavBtn_ = foundation::make<ui::Button>(ui::Rect{44, 0, 44, 44});
  moreNavBtn_->setImage(ui::Image::named("more_icon"));
  moreNavBtn_->addTarget(weakSelf<ChatViewController>(), &ChatViewController::btnMoreClicked,
                         ui::ControlEvent::TouchUpInside);
  auto holder = foundation::make<ui::View>(ui::Rect{0, 0, 88, 44});
  holder->addSubview(giftBtn_);
  holder->addSubview(moreNavBtn_);
  navigationItem().setRightBarButtonItem(foundation::make<ui::BarButtonItem>(holder));
  NoticeView::AddNotice(*view(), kChatListTopInset);
}

// The label is a child of the picture and is placed from its height: with a picture 150 high it
// covers 110 to 140, leaving 10 below. A missing picture gives a zero size, not a failure.
void ChatViewController::createRecordingViews() {
  auto picture = ui::Image::named("press_speak_icon_07");
  const ui::Size size = picture ? picture->size() : ui::Size{};
  amplitudeImageView_ = foundation::make<ui::ImageView>(ui::Rect{0, 0, size.width, size.height});
  amplitudeImageView_->setImage(picture);
  const ui::Rect bounds = view()->bounds();
  amplitudeImageView_->setCenter({bounds.width() / 2, bounds.height() / 2});
  recordInfoLabel_ = foundation::make<ui::Label>(ui::Rect{0, size.height - 40, size.width, 30});
  recordInfoLabel_->setFont(ui::Font::system(13));
  recordInfoLabel_->setTextColor(ui::Color::white());
  recordInfoLabel_->setTextAlignment(ui::TextAlignment::Center);
  recordInfoLabel_->setBackgroundColor(ui::Color::clear());
  amplitudeImageView_->addSubview(recordInfoLabel_);
  view()->addSubview(amplitudeImageView_);
  // Starts behind its sibling views; code that shows the recording state has to bring it forward.
  view()->sendSubviewToBack(amplitudeImageView_.get());
}

void ChatViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  tableView_->reloadData();
  // Just the first appearance jumps to the end. Coming back from a pushed screen keeps the place
  // the user had scrolled to. The reload above comes first so that the content height is current.
  if (!scrolledOnce_) {
    scrolledOnce_ = true;
    scrollViewToBottom(true);
  }
  registerObservers();
  // Read again on each appearance, so a nickname changed on another screen is picked up on return.
  groupMemberNickName_ = foundation::UserDefaults::standard().stringFor("GroupMemberNickName");
}

void ChatViewController::registerObservers() {
  auto& center = foundation::NotificationCenter::defaultCenter();
  // viewWillAppear runs each time the screen returns, while viewWillDisappear drops just three of
  // the subscriptions. Without this removal the others would be registered twice and a new message
  // would be listed twice.
  center.removeObserver(this);
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  // The centre keeps the handler, so it captures the screen weakly; a strong pointer would keep
  // the screen alive and its destructor, which unsubscribes, would not run.
  auto on = [&center, this, weak](const char* name, std::function<void(ChatViewController&, const foundation::Notification&)> act) {
    center.addObserver(this, name, [weak, act](const foundation::Notification& n) {
      if (auto screen = weak.lock()) act(*screen, n);
    });
  };
  on(kNotificationMessageChanged, [](ChatViewController& s, const foundation::Notification& n) {
    s.onMessageChanged(std::dynamic_pointer_cast<QVMessage>(n.sender));
  });
  on(kNotificationRecordingAmplitude,
     [](ChatViewController& s, const foundation::Notification& n) { s.recordingAmplitude(foundation::doubleValue(n.object)); });
  on(ui::notify::kKeyboardWillShow, [](ChatViewController& s, const foundation::Notification& n) {
    s.keyboardWillShow(foundation::doubleValue(foundation::get(n.userInfo, "height")),
                       foundation::doubleValue(foundation::get(n.userInfo, "duration")));
  });
  on(ui::notify::kKeyboardWillHide, [](ChatViewController& s, const foundation::Notification& n) {
    s.keyboardWillHide(foundation::doubleValue(foundation::get(n.userInfo, "duration")));
  });
  on(kNotificationSendMessageCompletion, [](ChatViewController& s, const foundation::Notification& n) {
    auto message = std::dynamic_pointer_cast<QVMessage>(n.userObject(kChatMessageKey));
    if (!message) return;
    // Just the state is taken over. The listed entry stays the same object, and
    // updateListedMessage ignores the call if the message belongs to another conversation.
    const std::int64_t state = message->messageState();
    s.updateListedMessage(message->sessionId(), message->messageId(),
                          [state](std::shared_ptr<QVMessage>& entry) { entry->setMessageState(state); });
  });
  on(kNotificationDownloadMessageCompletion, [](ChatViewController& s, const foundation::Notification& n) {
    auto message = std::dynamic_pointer_cast<QVMessage>(n.userObject(kChatMessageKey));
    // A failed download leaves the listed entry as it was. On success the whole entry is replaced,
    // since the downloaded message carries more than a new state.
    if (!message || chatErrorOf(foundation::get(n.userInfo, kChatErrorKey)).errorCode() != kAnswerOk) return;
    s.updateListedMessage(message->sessionId(), message->messageId(),
                          [message](std::shared_ptr<QVMessage>& entry) { entry = message; });
  });
  on(kNotificationReceiveMessageDelete, [](ChatViewController& s, const foundation::Notification& n) {
    s.updateListedMessage(foundation::textOf(foundation::get(n.userInfo, "sessionid")),
                          foundation::textOf(foundation::get(n.userInfo, "msgid")),
                          [](std::shared_ptr<QVMessage>& entry) {
                            // The row stays in the list; a file message merely loses its local
                            // path. Entries with another kind of body fail the cast and are left
                            // unchanged, though their row is still reloaded.
                            if (auto body = std::dynamic_pointer_cast<QVFileMessageBody>(entry->messageBody()))
                              body->setLocalPath({});
                          });
  });
  on(kNotificationDeleteLocalSessionMessage, [](ChatViewController& s, const foundation::Notification& n) {
    // The store may post this from a background queue: the list belongs to the main thread.
    if (foundation::textOf(n.object) != s.sessionId()) return;
    // The clearing may run later on the main queue, after the screen has closed, so it looks the
    // screen up again at that time.
    std::weak_ptr<ChatViewController> screen = s.weakSelf<ChatViewController>();
    auto clear = [screen] {
      if (auto alive = screen.lock()) alive->clearTableView();
    };
    if (foundation::isMainThread()) {
      clear();
    } else {
      dispatch::Queue::main().async(clear);
    }
  });
  on(kNotificationScrollTable, [](ChatViewController& s, const foundation::Notification&) { s.scrollTableView(); });
  on(kNotificationRefreshMoreData, [](ChatViewController& s, const foundation::Notification&) { s.loadMoreMessage(); });
  on(kNotificationShowAlertCoin, [](ChatViewController& s, const foundation::Notification&) { s.showCoin(); });
}

void ChatViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (!emojiCreated_) {
    emojiCreated_ = true;
    // One panel for every chat screen: the screen that appears takes it over.
    emojiView_ = CustomEmojiView::shardInstance();
    emojiView_->setDelegate(weakSelf<ChatViewController>());
    const ui::Rect bounds = view()->bounds();
    // Placed just below the visible area, with its top at the view's bottom edge, so it stays out
    // of sight until it is moved up.
    emojiView_->setFrame({0, bounds.height(), bounds.width(), kEmojiPanelHeight});
  }
  // The panel has one superview at a time. If another chat screen took it while this one was
  // covered, it is attached here again.
  if (emojiView_->superview() != view().get()) view()->addSubview(emojiView_);
  DeviceDBHelper::sharedInstance()->markMessagesAsReadOfSession(sessionId_);
}

// Keyboard and recording events concern the visible screen, so they are dropped here. The message
// subscriptions stay, which keeps the list current while another screen covers this one.
void ChatViewController::viewWillDisappear(bool animated) {
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.removeObserver(this, ui::notify::kKeyboardWillShow);
  center.removeObserver(this, ui::notify::kKeyboardWillHide);
  center.removeObserver(this, kNotificationRecordingAmplitude);
  stopPlayingVoice(false);
  BaseViewController::viewWillDisappear(animated);
}

// --- Opening requests ---

void ChatViewController::getInfo() {
  // Has its own check although viewDidLoad already skips the assistant, because the two compare
  // with different account settings.
  if (sessionId_ == chatAssistantDefaultId()) return;
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  NetWorkConnect::manager()->postDataWith(
      {{"user_id", sessionId_}}, kFriendInfoPath, [weak](const foundation::Value& reply, const auto&) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->personModel_ = PersonInfoModel::modelObjectWithDictionary(reply);
        const auto& person = *screen->personModel_;
        screen->userHeadPath_ = person.headImage();
        screen->userName_ = reply.is_object() ? person.nickName() : "";
        screen->perSex_ = static_cast<std::int64_t>(person.sex());
        // Must follow the replacement of personModel_: the call button's level is computed from
        // the model's blacklist and call flags.
        screen->refreashWaterBtn();
        AppGeneral::storePersonHeadUrl(person.headImage(), screen->userName_, std::to_string(screen->perSex_),
                                       person.userId());
      });
}

void ChatViewController::getChatPower() {
  // Also called from giveGift, after a gift that went through while chatPower_ still reported
  // isSendGift() as 0.
  if (isAssistant()) return;
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  NetWorkConnect::manager()->postDataWith({{"user_id", sessionId_}}, kChatPowerPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock())
                                              screen->chatPower_ = ChatPowerMD::modelObjectWithDictionary(reply);
                                          });
}

void ChatViewController::getSensitiveWords() {
  auto& defaults = foundation::UserDefaults::standard();
  const std::string dayKey = AppGeneral::getCurrentDate();
  const std::string stored = defaults.stringFor(dayKey);
  // The words are kept in the defaults under the string getCurrentDate returns, so a stored text
  // is reused without a request for as long as that string stays the same. Text that does not
  // parse gives an empty configuration.
  if (!stored.empty()) {
    dicSensitive_ = AppGeneral::dictionaryWithJsonString(stored).value_or(foundation::Value());
    return;
  }
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  NetWorkConnect::manager()->postDataWith(
      {}, kSensitiveWordsPath, [weak, dayKey](const foundation::Value& reply, const auto&) {
        auto screen = weak.lock();
        const auto& config = foundation::get(reply, "config");
        if (!screen || replyResult(reply) != kResultSuccess || !config.is_string()) return;
        const std::string text = foundation::textOf(config);
        if (text.empty()) return;
        screen->dicSensitive_ = AppGeneral::dictionaryWithJsonString(text).value_or(foundation::Value());
        auto& store = foundation::UserDefaults::standard();
        // Stored under the key taken when the request was made, so a reply that arrives after the
        // date has changed does not count for the new date.
        store.set(dayKey, text);
        store.synchronize();
      });
}

// --- The list ---

void ChatViewController::onMessageChanged(const std::shared_ptr<QVMessage>& message) {
  // The null test matters beyond safety: refreshTableView reads null as a request to reload
  // everything, so a notification without a message must stop here.
  if (!message || message->sessionId() != sessionId_) return;
  refreshTableView(message);
}

void ChatViewController::refreshTableView(const std::shared_ptr<QVMessage>& appended) {
  if (appended) {
    foundation::NotificationCenter::defaultCenter().post(kNotificationMainViewDidAppear);
    // The array grows before the row is inserted, because the table asks its data source for the
    // new count during the insertion. The new row's index is then size minus one.
    messageArray_.push_back(appended);
    tableView_->insertRows({ui::IndexPath{0, static_cast<int>(messageArray_.size()) - 1}},
                           ui::TableViewRowAnimation::None);
  } else {
    messageArray_.clear();
    auto latest = DeviceDBHelper::sharedInstance()->getLatestHundredMessageOfSessionId(sessionId_, kPageSize);
    GiftsAwaitingSignIn::sharedInstance()->showHeldIn(latest);
    // A full page means older messages may exist, so a null placeholder goes in front. If the
    // store held exactly kPageSize messages, the next load returns an empty page and takes the
    // placeholder away again.
    if (latest.size() == static_cast<std::size_t>(kPageSize)) messageArray_.push_back(nullptr);
    messageArray_.insert(messageArray_.end(), latest.begin(), latest.end());
    tableView_->reloadData();
  }
  if (!messageArray_.empty()) {
    // Scrolling waits 0.3 seconds for the table to settle and goes through a notification, so the
    // block holds no screen: one that has closed by then simply does not react.
    dispatch::Queue::main().after(kChatScrollDelay, [] {
      foundation::NotificationCenter::defaultCenter().post(kNotificationScrollTable);
    });
  }
  if (!viewBottom_) setBottomView();
  // Received messages count towards the call permission, so the button's level is worked out again
  // after each change to the list.
  refreashWaterBtn();
}

void ChatViewController::loadMoreMessage() {
  // Every entry behind the placeholder may have been deleted before the page was asked for:
  // then the oldest message is the stored conversation's newest, and there is nothing older
  // to show than what a first load would give.
  if (messageArray_.empty() || messageArray_.front()) return;
  auto store = DeviceDBHelper::sharedInstance();
  std::vector<std::shared_ptr<QVMessage>> page;
  // Index 0 is the placeholder, so index 1 is the oldest listed message, and its timestamp marks
  // where the older page ends.
  if (messageArray_.size() > 1) {
    page = store->getMessageOfSessionId(sessionId_, messageArray_[1]->timestamp(), kPageSize);
  } else {
    page = store->getLatestHundredMessageOfSessionId(sessionId_, kPageSize);
  }
  const double h0 = tableView_->contentSize().height;
  const double y0 = tableView_->contentOffset().y;
  // The page goes in between the placeholder and the oldest message, which keeps the order by age.
  // A page shorter than kPageSize means the store is exhausted, so the placeholder goes and later
  // calls return at the first check.
  messageArray_.insert(messageArray_.begin() + 1, page.begin(), page.end());
  if (page.size() < static_cast<std::size_t>(kPageSize)) messageArray_.erase(messageArray_.begin());
  tableView_->reloadData();
  // Keeps the same rows in view by holding the distance to the content's end. With h0 at 2000, y0
  // at 100 and a new height of 3500, the offset becomes 3500 - 1900 = 1600, which is 1500 further
  // down, exactly the height added above.
  tableView_->setContentOffset({0, tableView_->contentSize().height - (h0 - y0)}, false);
}

void ChatViewController::reloadTableView() { tableView_->reloadData(); }

void ChatViewController::scrollViewToBottom(bool /*animated*/) {
  // Content shorter than the frame is left alone, since the difference would be negative and push
  // the rows down. A height of 900 in a frame of 600 gives an offset of 300. The parameter is
  // unused: the movement is animated either way.
  const double contentHeight = tableView_->contentSize().height;
  const double frameHeight = tableView_->frame().height();
  if (contentHeight > frameHeight) tableView_->setContentOffset({0, contentHeight - frameHeight}, true);
  showBottomPanelForContainer();
}

void ChatViewController::scrollTableView() {
  // The notification arrives after a delay, and the list may have been emptied meanwhile; the row
  // index would then be -1.
  if (!tableView_ || messageArray_.empty()) return;
  tableView_->scrollToRow({0, static_cast<int>(messageArray_.size()) - 1}, ui::TableViewScrollPosition::Bottom, true);
  const double contentHeight = tableView_->contentSize().height;
  const double frameHeight = tableView_->frame().height();
  if (contentHeight > frameHeight) tableView_->setContentOffset({0, contentHeight - frameHeight}, true);
}

void ChatViewController::clearTableView() {
  // Empties the displayed list alone; nothing is removed from the store here.
  messageArray_.clear();
  tableView_->reloadData();
  toolbarDisplayChangedToFrameY(viewHeight_, 0.25);
}

void ChatViewController::endOperation() {
  toolbarDisplay_ = 0;
  // With the keyboard up, ending the editing is enough, as the keyboard's own hide notification
  // then runs keyboardWillHide. Otherwise no such notification comes, so the toolbar is moved
  // directly.
  if (isDisplayKeyborad_) {
    view()->endEditing(true);
  } else {
    toolbarDisplayChangedToFrameY(viewHeight_ - containerView_->frame().height() + 110, 0.25);
  }
}

void ChatViewController::willBeginDragging(ui::ScrollView&) {
  if (isAssistant()) return;
  // The user has taken over the scrolling, so the flag set in viewDidLoad is dropped before the
  // input area is put away.
  isScrollToButtom_ = false;
  if (isDisplayKeyborad_) {
    view()->endEditing(true);
  } else {
    toolbarDisplay_ = 0;
    toolbarDisplayChangedToFrameY(viewHeight_, 0.25);
  }
}

// --- Gifts, coins, the chat report ---

void ChatViewController::clearBtnClicked() {
  // Action of the gift button, despite its name: it clears nothing. The keyboard is dismissed
  // first, and the list is reloaded once that has had 0.3 seconds.
  if (inputTextView_) inputTextView_->resignFirstResponder();
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  dispatch::Queue::main().after(kChatReloadDelay, [weak] {
    if (auto screen = weak.lock()) screen->reloadTableView();
  });
  ShowGiftView::ShowGiftScroPage(0, [weak](const std::shared_ptr<GiftItems>& gift, std::int64_t count) {
    if (auto screen = weak.lock()) screen->giveGift(gift, count);
  });
}

void ChatViewController::giveGift(const std::shared_ptr<GiftItems>& gift, std::int64_t count) {
  if (!gift) return;
  // The server is asked first, and the gift appears in the chat after it has accepted. That way a
  // refused gift leaves no message behind.
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  foundation::Value parameters = {
      {"user_id", sessionId_}, {"count", count}, {"place", "1"}, {"gift_id", gift->itemsIdentifier()}};
  NetWorkConnect::manager()->postDataWith(
      parameters, kSendGiftPath,
      [weak, gift, count](const foundation::Value& reply, const std::optional<net::Error>& error) {
        // The server may have taken the coins all the same, even once the chat is left.
        if (error) return CoinNotEnough::ShowGiftUnansweredAlert();
        auto screen = weak.lock();
        if (!screen) return;
        const std::int64_t result = replyResult(reply);
        // Success sends the gift text and then reports the same text. Short coins lead to the
        // purchase alert, and other results show the server's message, or nothing if it is empty.
        if (result == kResultSuccess) {
          screen->sendGiftMessage(gift, count);
          screen->upDateState(1, gift->giftMessageText(UserModel::sharedInstance()->userID(), count));
          if (screen->chatPower_->isSendGift() == 0) screen->getChatPower();
        } else if (result == kResultCoinsShort) {
          screen->showCoin();
        } else {
          const std::string msg = replyMessage(reply);
          if (!msg.empty()) AppGeneral::showMessage(msg, kChatToastSeconds);
        }
      });
}

void ChatViewController::btnMoreClicked() {
  if (inputTextView_) inputTextView_->resignFirstResponder();
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  dispatch::Queue::main().after(kChatReloadDelay, [weak] {
    if (auto screen = weak.lock()) screen->reloadTableView();
  });
  // The third title follows the blacklist state, but its position does not change, so the sheet's
  // handler has to check isInMyblack itself to tell adding from removing.
  menuSheet_ = foundation::make<ui::ActionSheet>(
      "", weakSelf<ChatViewController>(), "取消", "",
      std::vector<std::string>{"查看用户详情", "举报", personModel_->isInMyblack() ? "移除黑名单" : "加入黑名单",
                               "清空聊天记录"});
  menuSheet_->setTag(kMenuSheetTag);
  menuSheet_->showInView(*view());
}

void ChatViewController::showCoin() {
  // One alert is created on first use and kept. Both a refused gift and the coin notification end
  // here, and the visibility test stops them from stacking two alerts.
  if (!alertCoin_)
    alertCoin_ = foundation::make<ui::AlertView>("", "当前金币不足,快去购买金币吧", weakSelf<ChatViewController>(),
                                                 "取消", std::vector<std::string>{"去购买"});
  if (!alertCoin_->isVisible()) alertCoin_->show();
}

// Privacy: this reports what the user writes (the typed and gift texts) to the application
// server, for peers of account kind 1 and only the first sends of a screen. It must go to this
// one path only and nowhere else; nothing else of the conversation is sent.
void ChatViewController::upDateState(std::int64_t type, const std::optional<std::string>& content) {
  if (personModel_->kind() != 1 || sendCount_ > kChatReportLimit) return;
  const std::string self = UserModel::sharedInstance()->userID();
  // Counts the user's own listed messages again on each call, on top of the earlier total.
  // Starting from an empty chat and one new message per call, sendCount_ goes 1, 3, 5, and the
  // fourth call makes it 6 and reports nothing. If five own messages are already listed, the first
  // call reaches 5 and reports, and the second stops.
  for (const auto& entry : messageArray_) {
    if (!entry || entry->from() != self) continue;
    const std::int64_t before = sendCount_++;
    if (before > 3) break;
  }
  if (sendCount_ > kChatReportLimit) return;
  foundation::Value parameters = {{"receiver_id", sessionId_}, {"sender_id", self}, {"type", type}};
  // Media sends pass no content, so the field is left out and just the type is reported.
  if (content) parameters["content"] = *content;
  NetWorkConnect::manager()->postDataWith(parameters, kChatReportPath, [](const auto&, const auto&) {});
}
