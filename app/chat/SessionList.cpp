/*
 * Supplies the steps that the conversation lists share: filling rows, opening and deleting
 * conversations, the hint and empty views, and the login. The functions keep no state of their
 * own; the caller passes in its table, sessions and navigation. A row is dequeued, then filled
 * from its session, and a tap or deletion acts on that same session object. Deletion reaches the
 * store through deleteFromStore, either at once with the row or on a background queue with a
 * callback. The login's outcome is posted as a notification instead of being returned.
 */
#include "app/chat/SessionList.h"

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "KRTiPhoneSDK/QVManagers.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/links/ChatScreen.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/categories/View+AddLayer.h"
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
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace session_list {
namespace {

constexpr const char* kMissedCallText = "未接音频呼叫";
constexpr const char* kMissedCallShown = "有一个未接来电";

double listScreenWidth() { return ui::Screen::main().bounds().width(); }

// The search resumes behind the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty: it would match at every position and the loop would
// not end.
std::string replaceAllOf(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

std::string trimmedSummary(const std::string& text) {
  return replaceAllOf(foundation::text::trim(text), kChatInviteListMarker, "");
}

// Chooses the summary in rising priority: the trimmed text, the part before a house marker, the
// marked text in red, and last a gift line, which overrides the others.
void fillSummary(ui::Label& label, const QVSession& session, Markup markup) {
  const std::string& text = session.text();
  std::string shown = trimmedSummary(text);
  // Cells are reused, so styling left by an earlier row is cleared first.
  label.setAttributedText(std::nullopt);
  const auto marked = splitChatText(text, kChatUserMarker);
  if (markup == Markup::Shown) {
    // Exactly three parts mean a complete house mark; only the text before it is shown.
    if (const auto house = splitChatText(text, kChatHouseMarker); house.size() == 3) shown = house[0];
  }
  // The parts "Hi ", "Ann" and "!" show as "Hi [Ann]!" with only Ann in red. The brackets are
  // added here and keep the default colour.
  if (markup == Markup::Shown && marked.size() == 3) {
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
  // The check looks at the shortened text, but the fields are split from the full one, as trimming
  // and marker removal may have altered the former.
  if (!isBeEncoded(shown)) return;
  const auto gift = splitChatFields(text);
  if (gift.size() < 4) return;
  // Field 0 is the giver's user id, field 1 the gift and field 3 the number. With "42", "Rose",
  // any third field and "3", user 42 reads "赠送礼物:Rose X3" and anyone else "收到礼物:Rose X3". With
  // fewer than four fields the summary set above stays.
  const bool sentByMe = gift[0] == UserModel::sharedInstance()->userID();
  label.setAttributedText(std::nullopt);
  label.setText(foundation::format(sentByMe ? "赠送礼物:%@ X%@" : "收到礼物:%@ X%@", gift[1], gift[3]));
}

}  // namespace

void openNotificationSettings() {
  ui::Application::shared().openURL(foundation::format("%@%@", kSettingsURLPrefix, foundation::Bundle::main().identifier()));
}

std::shared_ptr<SessionViewCell> dequeueCell(ui::TableView& table,
                                             std::function<void(ui::GestureRecognizer&)> onLongPress) {
  auto cell = std::dynamic_pointer_cast<SessionViewCell>(table.dequeueReusableCell(SessionViewCell::kIdentifier));
  // A reused cell keeps the handler it was made with, and the one passed now is dropped. The
  // handler must therefore find its row from the gesture and not capture a row or session.
  if (cell) return cell;
  cell = foundation::make<SessionViewCell>(ui::TableViewCellStyle::Default, SessionViewCell::kIdentifier);
  cell->contentView().setUserInteractionEnabled(true);
  auto press = foundation::make<ui::LongPressGestureRecognizer>();
  press->addAction(std::move(onLongPress));
  cell->contentView().addGestureRecognizer(press);
  return cell;
}

// Each branch sets the visibility of the icons both ways, because a reused cell still carries the
// state of its previous row.
void fill(SessionViewCell& cell, const QVSession& session, Markup markup) {
  const auto placeholder = ui::Image::named("logo");
  if (session.sessionId() == AppGeneral::MarIMVoipNum()) {
    cell.nameLabel()->setText(kAssistantDisplayName);
    ui::WebImage::setImage(*cell.portraitImg(), "", placeholder);
    cell.imgSex()->setHidden(true);
  } else {
    cell.nameLabel()->setText(session.userName());
    ui::WebImage::setImage(*cell.portraitImg(), session.headUrl(), placeholder);
    cell.imgSex()->setHidden(false);
  }
  fillSummary(*cell.contentLabel(), session, markup);
  cell.dateLabel()->setText(dateText(session.dateTime()));

  // A group with notices switched off shows the mute icon and no badge, even with 5 unread;
  // outside groups only the count decides.
  bool badgeAllowed = true;
  if (isGroupSessionId(session.sessionId())) {
    const bool noticesOn = IMMsgDBAccess::sharedInstance()->isNoticeOfGroupId(session.sessionId());
    cell.noPushImg()->setHidden(noticesOn);
    badgeAllowed = noticesOn;
  } else {
    cell.noPushImg()->setHidden(true);
  }
  cell.unReadLabel()->setHidden(!badgeAllowed || session.unreadCount() == 0);
  if (session.unreadCount() != 0) cell.unReadLabel()->setText(std::to_string(session.unreadCount()));

  // Any value other than 2, an unset one included, gets the male icon.
  cell.imgSex()->setImage(ui::Image::named(session.sex() == 2 ? "girl.png" : "man.png"));
  cell.setNowFrame();
}

std::string dateText(std::int64_t milliseconds) {
  // The store's time is in milliseconds: 1500 becomes 1.5 seconds.
  const auto moment = foundation::Date::since1970(static_cast<double>(milliseconds) / 1000.0);
  const auto& calendar = foundation::Calendar::current();
  const auto now = calendar.components(foundation::Date::now());
  const auto then = calendar.components(moment);
  // Compares calendar fields, not elapsed hours: at 00:10 a message from 23:50 is no longer
  // today's. If today is 10 May, one of 9 May gets "昨天", one of 3 May "05-03" and one of last year
  // the full date. The quotes in the patterns make the Chinese words literal.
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

void select(ui::TableView& table, ui::IndexPath path, const std::shared_ptr<QVSession>& session, ui::View& hudHost,
            const std::shared_ptr<ui::NavigationController>& navigation) {
  table.deselectRow(path, true);
  // Cleared before the kind of row is looked at, so the badge goes even where nothing opens; the
  // reload at the end shows it.
  session->setUnreadCount(0);
  if (session->type() == kGroupNoticeType) {
    // The badge goes; nothing opens.
  } else if (session->sessionId() == kCustomerServiceAccount) {
    auto hud = ui::ProgressHud::show(hudHost, true);
    hud->setLabelText("请稍等...");
    hud->setRemoveFromSuperViewOnHide(true);
    std::weak_ptr<ui::ProgressHud> weakHud = hud;
    // The progress view is hidden on any answer, an error too, and is held weakly in case its
    // screen has gone by then.
    QVDevice::sharedInstance()->messageManager()->startConsultationWithOSAccount(
        kCustomerServiceAccount, 0, [weakHud](const QVError&, const std::any&) {
          if (auto shown = weakHud.lock()) shown->hide(true);
        });
  } else if (auto chat = ChatScreen::make(session->sessionId(), session->headUrl(), session->userName(), session->sex())) {
    chat->setHidesBottomBarWhenPushed(true);
    if (navigation) navigation->pushViewController(chat, true);
  }
  table.reloadData();
}

// Group notices have a table of their own, which is cleared as a whole; for other rows only the
// messages under that session id go. The list on screen is left to the caller.
void deleteFromStore(const QVSession& session) {
  auto store = DeviceDBHelper::sharedInstance();
  if (session.type() == kGroupNoticeType) {
    store->clearGroupMessageTable();
  } else {
    store->deleteAllMessageOfSession(session.sessionId());
  }
}

void commitDeletion(ui::TableView& table, ui::IndexPath path, std::vector<std::shared_ptr<QVSession>>& sessions) {
  // A path that no longer fits the list is ignored.
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= sessions.size()) return;
  // A copy of the pointer, not a reference into the list: it keeps the session alive and gives
  // std::erase a stable value to compare while it shifts elements.
  const auto session = sessions[static_cast<std::size_t>(path.row)];
  deleteFromStore(*session);
  // The list shrinks before the table animates, so that the row count the table then asks for
  // matches. Equal pointers all go while the table drops one row, so a session may be listed only
  // once.
  std::erase(sessions, session);
  table.deleteRows({path}, ui::TableViewRowAnimation::Fade);
}

// The sheet carries just the displayed name, so the caller has to remember which session it asks
// about until the delegate is answered.
std::shared_ptr<ui::ActionSheet> askToDelete(SessionViewCell& cell, std::weak_ptr<ui::ActionSheetDelegate> delegate) {
  auto sheet = foundation::make<ui::ActionSheet>(cell.nameLabel()->text(), std::move(delegate), "取消", "删除",
                                                std::vector<std::string>{});
  sheet->showInView(cell);
  return sheet;
}

void deleteInBackground(ui::View& hudHost, std::shared_ptr<QVSession> session,
                        std::function<void(const std::shared_ptr<QVSession>&)> done) {
  auto hud = ui::ProgressHud::show(hudHost, true);
  hud->setLabelText("删除该会话");
  hud->setMargin(10);
  hud->setRemoveFromSuperViewOnHide(true);
  std::weak_ptr<ui::ProgressHud> weakHud = hud;
  // The store work leaves the main thread; the progress view and `done` are handled back on the
  // main queue, after the deletion. `done` may be empty, and it has to remove the row itself. It
  // runs even if the screen has closed meanwhile, so it should hold that screen weakly.
  dispatch::Queue::global().async([weakHud, session = std::move(session), done = std::move(done)] {
    deleteFromStore(*session);
    dispatch::Queue::main().async([weakHud, session, done] {
      if (auto shown = weakHud.lock()) shown->hide(true);
      if (done) done(session);
    });
  });
}

std::shared_ptr<ui::View> pushHintHeader() {
  // Null means no header, while notifications are on.
  if (!AppGeneral::sharedInstance()->isClosePush()) return nullptr;
  const double w = listScreenWidth();
  auto header = foundation::make<ui::View>(ui::Rect{0, 0, w, 0});
  header->setBackgroundColor(ui::Color::hex("ffe5b2"));
  // The text is measured with the same font size and width as the label uses; change them together
  // or the text is cut off.
  auto hint = foundation::make<ui::Label>(ui::Rect{45, 10, w - 115, AppGeneral::sizeAutoline(kPushHint, 13, w - 115)});
  hint->setNumberOfLines(0);
  hint->setText(kPushHint);
  hint->setFont(ui::Font::system(13));
  hint->setTextColor(ui::Color::hex("ff6600"));
  header->addSubview(hint);
  // The height follows from the wrapped text: a hint 32 high gives 10 + 32 + 10 = 52, which puts
  // the icon at 17.25 and the "去设置" label at 13.5, both centred.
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
  // The whole header reacts to the tap; "去设置" is only a label drawn like a button.
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addAction([](ui::GestureRecognizer&) { openNotificationSettings(); });
  header->addGestureRecognizer(tap);
  return header;
}

std::shared_ptr<DefaultView> emptyListView() {
  auto view = foundation::make<DefaultView>(ui::Rect{0, 104, listScreenWidth(), 300}, "no_news", kEmptyText, "chat");
  // The button leads to the first tab.
  view->btnBottomClicked([] { AppGeneral::sharedInstance()->setCusTabbarSelectIndex(0); });
  return view;
}

// Logs in with the current user's id and the stored credentials; a missing token or key is sent as
// an empty text.
void logIn() {
  auto global = DemoGlobalClass::sharedInstance();
  auto info = foundation::make<QVLoginInfo>();
  info->setUsername(UserModel::sharedInstance()->userID());
  info->setUserPassword(global->userPassword());
  info->setAppToken(global->appToken().value_or(""));
  info->setAppKey(global->appKey().value_or(""));
  info->setAuthType(global->loginAuthType());
  info->setMode(1);
  QVDevice::sharedInstance()->login(info, [](const QVError& error) {
    // Posted on success and failure alike, so observers must read the error code, as
    // GiftsAwaitingSignIn does to end its wait.
    foundation::NotificationCenter::defaultCenter().post(kNotificationConnected, chatErrorValue(error));
  });
}

}  // namespace session_list
