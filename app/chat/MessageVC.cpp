#include "app/chat/MessageVC.h"

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "KRTiPhoneSDK/QVManagers.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/SessionViewCell.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/ChatScreen.h"
#include "app/shell/UserModel.h"
#include "app/shell/View+AddLayer.h"
#include "platform/base/date.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

constexpr const char* kPushStateNotification = "UPDATE_PUSH_STATE";
constexpr const char* kMissedCallText = "未接音频呼叫";
constexpr const char* kMissedCallShown = "有一个未接来电";

double listScreenWidth() { return ui::Screen::main().bounds().width(); }

std::string replaceAllOf(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

std::string trimmedSummary(const std::string& text) {
  return replaceAllOf(foundation::text::trim(text), kChatInviteListMarker, "");
}

}  // namespace

MessageVC::~MessageVC() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void MessageVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, kTitle, false);
  tableView_ = foundation::make<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  tableView_->setBackgroundColor(ui::Color::clear());
  tableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  tableView_->setDelegate(weakSelf<MessageVC>());
  tableView_->setDataSource(weakSelf<MessageVC>());
  view()->addSubview(tableView_);
  sessionArray_.clear();

  std::weak_ptr<MessageVC> weak = weakSelf<MessageVC>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  for (const char* name : {kNotificationMessageChanged, kNotificationReceivedGroupNotice, kNotificationMainViewDidAppear}) {
    center.addObserver(this, name, [weak](const foundation::Notification&) {
      if (auto screen = weak.lock()) screen->prepareDisplay();
    });
  }
  center.addObserver(this, kNotificationReloadSessionGroup, [weak](const foundation::Notification&) {
    if (auto screen = weak.lock()) screen->tableView_->reloadData();
  });
  autoLoginClient();
  prepareDisplay();
  tableView_->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, listScreenWidth(), 5}));
  setDefaltView();
  setHeaderView();
  center.addObserver(this, kPushStateNotification, [weak](const foundation::Notification& notification) {
    if (auto screen = weak.lock()) screen->refreashPushState(foundation::boolValue(notification.object));
  });
  addImageItemWithTitle("一键清空", "", &MessageVC::clearAll, false);
  AppGeneral::addNotice();
}

void MessageVC::prepareDisplay() {
  std::weak_ptr<MessageVC> weak = weakSelf<MessageVC>();
  dispatch::Queue::main().async([weak] {
    if (auto screen = weak.lock()) screen->rebuildRows();
  });
}

void MessageVC::rebuildRows() {
  sessionArray_ = DeviceDBHelper::sharedInstance()->getMyCustomSession();
  setFooterView();
  tableView_->reloadData();
}

void MessageVC::autoLoginClient() {
  auto global = DemoGlobalClass::sharedInstance();
  if (!global->isAutoLogin()) return;
  global->setIsAutoLogin(false);
  loginWithHaveUserLogined();
}

void MessageVC::loginWithHaveUserLogined() {
  auto global = DemoGlobalClass::sharedInstance();
  auto info = foundation::make<QVLoginInfo>();
  info->setUsername(UserModel::sharedInstance()->userID());
  info->setUserPassword(global->userPassword());
  info->setAppToken(global->appToken().value_or(""));
  info->setAppKey(global->appKey().value_or(""));
  info->setAuthType(global->loginAuthType());
  info->setMode(1);
  QVDevice::sharedInstance()->login(info, [](const QVError& error) {
    foundation::NotificationCenter::defaultCenter().post(kNotificationConnected, chatErrorValue(error));
  });
}

void MessageVC::setHeaderView() {
  if (!AppGeneral::sharedInstance()->isClosePush()) {
    tableView_->setTableHeaderView(nullptr);
    return;
  }
  const double w = listScreenWidth();
  auto header = foundation::make<ui::View>(ui::Rect{0, 0, w, 0});
  header->setBackgroundColor(ui::Color::hex("ffe5b2"));
  auto hint = foundation::make<ui::Label>(ui::Rect{45, 10, w - 115, AppGeneral::sizeAutoline(kPushHint, 13, w - 115)});
  hint->setNumberOfLines(0);
  hint->setText(kPushHint);
  hint->setFont(ui::Font::system(13));
  hint->setTextColor(ui::Color::hex("ff6600"));
  header->addSubview(hint);
  const double height = hint->frame().maxY() + 10;
  header->setFrame({0, 0, w, height});
  auto icon = foundation::make<ui::ImageView>(ui::Rect{15, (height - 17.5) / 2, 17.5, 17.5});
  icon->setImage(ui::Image::named("!!"));
  header->addSubview(icon);
  auto go = foundation::make<ui::Label>(ui::Rect{w - 70, (height - 25) / 2, 50, 25});
  go->setText("去设置");
  go->setTextColor(ui::Color::red());
  go->setTextAlignment(ui::TextAlignment::Center);
  go->setFont(ui::Font::system(14));
  ViewAddLayer::addborderColor(*go, ui::Color::red(), 0.3, 5);
  header->addSubview(go);
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weakSelf<MessageVC>(), &MessageVC::tapClicked);
  header->addGestureRecognizer(tap);
  tableView_->setTableHeaderView(header);
}

void MessageVC::refreashPushState(bool allSwitchedOff) {
  AppGeneral::sharedInstance()->setIsClosePush(allSwitchedOff);
  setHeaderView();
}

void MessageVC::tapClicked() {
  ui::Application::shared().openURL(foundation::format("%@%@", kSettingsURLPrefix, foundation::Bundle::main().identifier()));
}

void MessageVC::setDefaltView() {
  if (!defaltView_) {
    defaltView_ = foundation::make<DefaultView>(ui::Rect{0, 104, listScreenWidth(), 300}, "no_news", kEmptyText, "chat");
    std::weak_ptr<MessageVC> weak = weakSelf<MessageVC>();
    defaltView_->btnBottomClicked([weak] {
      if (auto screen = weak.lock()) screen->setCustabSelect();
    });
    view()->addSubview(defaltView_);
  }
  setFooterView();
}

void MessageVC::setFooterView() {
  if (defaltView_) defaltView_->setHidden(!sessionArray_.empty());
}

void MessageVC::setCustabSelect() { AppGeneral::sharedInstance()->setCusTabbarSelectIndex(0); }

std::string MessageVC::getDateDisplayString(std::int64_t milliseconds) {
  const auto moment = foundation::Date::since1970(static_cast<double>(milliseconds) / 1000.0);
  const auto& calendar = foundation::Calendar::current();
  const auto now = calendar.components(foundation::Date::now());
  const auto then = calendar.components(moment);
  const char* pattern = "yyyy-MM-dd HH:mm:ss";
  if (now.year == then.year && now.month == then.month && now.day == then.day) {
    pattern = "'今天 'HH:mm:ss";
  } else if (now.year == then.year && now.month == then.month && now.day - then.day == 1) {
    pattern = "'昨天 'HH:mm:ss";
  } else if (now.year == then.year) {
    pattern = "MM-dd HH:mm:ss";
  }
  return foundation::DateFormatter(pattern).string(moment);
}

double MessageVC::heightForRow(ui::TableView&, ui::IndexPath) { return SessionViewCell::kHeight; }

std::shared_ptr<ui::TableViewCell> MessageVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  table.setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  auto cell = std::dynamic_pointer_cast<SessionViewCell>(table.dequeueReusableCell(SessionViewCell::kIdentifier));
  if (!cell) {
    cell = foundation::make<SessionViewCell>(ui::TableViewCellStyle::Default, SessionViewCell::kIdentifier);
    cell->contentView().setUserInteractionEnabled(true);
    auto press = foundation::make<ui::LongPressGestureRecognizer>();
    press->addTarget(weakSelf<MessageVC>(), &MessageVC::cellLongPress);
    cell->contentView().addGestureRecognizer(press);
  }
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= sessionArray_.size()) return cell;
  const QVSession& session = *sessionArray_[static_cast<std::size_t>(path.row)];

  const auto placeholder = ui::Image::named("logo");
  if (session.sessionId() == AppGeneral::MarIMVoipNum()) {
    cell->nameLabel()->setText(kAssistantDisplayName);
    ui::WebImage::setImage(*cell->portraitImg(), "", placeholder);
    cell->imgSex()->setHidden(true);
  } else {
    cell->nameLabel()->setText(session.userName());
    ui::WebImage::setImage(*cell->portraitImg(), session.headUrl(), placeholder);
    cell->imgSex()->setHidden(false);
  }
  fillSummary(*cell, session);
  cell->dateLabel()->setText(getDateDisplayString(session.dateTime()));

  bool badgeAllowed = true;
  if (isGroupSessionId(session.sessionId())) {
    const bool noticesOn = IMMsgDBAccess::sharedInstance()->isNoticeOfGroupId(session.sessionId());
    cell->noPushImg()->setHidden(noticesOn);
    badgeAllowed = noticesOn;
  } else {
    cell->noPushImg()->setHidden(true);
  }
  cell->unReadLabel()->setHidden(!badgeAllowed || session.unreadCount() == 0);
  if (session.unreadCount() != 0) cell->unReadLabel()->setText(std::to_string(session.unreadCount()));

  cell->imgSex()->setImage(ui::Image::named(session.sex() == 2 ? "girl.png" : "man.png"));
  cell->setNowFrame();
  return cell;
}

void MessageVC::fillSummary(SessionViewCell& cell, const QVSession& session) {
  const std::string& text = session.text();
  std::string shown = trimmedSummary(text);
  if (const auto house = splitChatText(text, kChatHouseMarker); house.size() == 3) shown = house[0];

  auto& label = *cell.contentLabel();
  label.setAttributedText(std::nullopt);
  if (const auto marked = splitChatText(text, kChatUserMarker); marked.size() == 3) {
    ui::AttributedString styled(marked[0]);
    styled.append(ui::AttributedString("["));
    ui::TextAttributes red;
    red.color = ui::Color::red();
    styled.append(ui::AttributedString(marked[1], red));
    styled.append(ui::AttributedString("]" + marked[2]));
    label.setText(styled.text());
    label.setAttributedText(styled);
  } else {
    label.setText(replaceAllOf(shown, kMissedCallText, kMissedCallShown));
  }
  if (!isBeEncoded(shown)) return;
  const auto gift = splitChatFields(text);
  if (gift.size() < 4) return;
  const bool sentByMe = gift[0] == UserModel::sharedInstance()->userID();
  label.setAttributedText(std::nullopt);
  label.setText(foundation::format(sentByMe ? "赠送礼物:%@ X%@" : "收到礼物:%@ X%@", gift[1], gift[3]));
}

void MessageVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  if (sessionArray_.empty() || path.row < 0 || static_cast<std::size_t>(path.row) >= sessionArray_.size()) return;
  table.deselectRow(path, true);
  const auto session = sessionArray_[static_cast<std::size_t>(path.row)];
  session->setUnreadCount(0);
  if (session->type() == kGroupNoticeType) {
    // The badge goes; nothing opens.
  } else if (session->sessionId() == kCustomerServiceAccount) {
    auto hud = ui::ProgressHud::show(*view(), true);
    hud->setLabelText("请稍等...");
    hud->setRemoveFromSuperViewOnHide(true);
    std::weak_ptr<ui::ProgressHud> weakHud = hud;
    QVDevice::sharedInstance()->messageManager()->startConsultationWithOSAccount(
        kCustomerServiceAccount, 0, [weakHud](const QVError&, const std::any&) {
          if (auto shown = weakHud.lock()) shown->hide(true);
        });
  } else if (auto chat = ChatScreen::make(session->sessionId(), session->headUrl(), session->userName(),
                                                         session->sex())) {
    chat->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(chat, true);
  }
  table.reloadData();
}

void MessageVC::deleteFromStore(const QVSession& session) {
  auto store = DeviceDBHelper::sharedInstance();
  if (session.type() == kGroupNoticeType) {
    store->clearGroupMessageTable();
  } else {
    store->deleteAllMessageOfSession(session.sessionId());
  }
}

void MessageVC::removeRow(const std::shared_ptr<QVSession>& session) {
  std::erase(sessionArray_, session);
}

void MessageVC::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle, ui::IndexPath path) {
  if (path.row >= 0 && static_cast<std::size_t>(path.row) < sessionArray_.size()) {
    const auto session = sessionArray_[static_cast<std::size_t>(path.row)];
    deleteFromStore(*session);
    removeRow(session);
    table.deleteRows({path}, ui::TableViewRowAnimation::Fade);
  }
  setFooterView();
}

void MessageVC::cellLongPress(ui::GestureRecognizer& press) {
  if (press.state() != ui::GestureState::Began) return;
  const auto at = tableView_->indexPathForRowAt(press.locationIn(tableView_.get()));
  if (!at || at->row < 0 || static_cast<std::size_t>(at->row) >= sessionArray_.size()) return;
  auto cell = std::dynamic_pointer_cast<SessionViewCell>(tableView_->cellForRow(*at));
  if (!cell) return;
  memoryCell_ = cell;
  pressedSession_ = sessionArray_[static_cast<std::size_t>(at->row)];
  deleteSheet_ = foundation::make<ui::ActionSheet>(cell->nameLabel()->text(), weakSelf<MessageVC>(), "取消", "删除",
                                                  std::vector<std::string>{});
  deleteSheet_->showInView(*cell);
}

void MessageVC::clickedButton(ui::ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex != sheet.destructiveButtonIndex() || !pressedSession_) return;
  auto hud = ui::ProgressHud::show(*view(), true);
  hud->setLabelText("删除该会话");
  hud->setMargin(10);
  hud->setRemoveFromSuperViewOnHide(true);
  const auto session = std::exchange(pressedSession_, nullptr);
  std::weak_ptr<MessageVC> weak = weakSelf<MessageVC>();
  std::weak_ptr<ui::ProgressHud> weakHud = hud;
  dispatch::Queue::global().async([weak, weakHud, session] {
    deleteFromStore(*session);
    dispatch::Queue::main().async([weak, weakHud, session] {
      if (auto shown = weakHud.lock()) shown->hide(true);
      auto screen = weak.lock();
      if (!screen) return;
      screen->removeRow(session);
      screen->memoryCell_.reset();
      screen->setFooterView();
      screen->tableView_->reloadData();
    });
  });
}

void MessageVC::clearAll() {
  if (sessionArray_.empty()) {
    AppGeneral::showMessage(kNoRecordsToast, 0.4);
    return;
  }
  for (const auto& session : sessionArray_) deleteFromStore(*session);
  sessionArray_.clear();
  setFooterView();
  tableView_->reloadData();
}
