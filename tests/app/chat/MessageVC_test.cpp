/*
 * Drives the conversation list in its two forms, a full screen and a view embedded in another
 * screen, and reads the result back from the cells. Tests put sessions straight into the helper's
 * cache, or add messages through the helper when the store matters, then open the list and run the
 * loop until idle before looking at rows. Both forms share the seeding and row helpers of one
 * fixture. A last test loads a message cell's layout on its own.
 */
#include "app/chat/MessageVC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVGroup.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/shell/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/MessageCell.h"
#include "app/chat/MessageRecordView.h"
#include "app/chat/SessionViewCell.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/ChatScreen.h"
#include "app/shell/UserModel.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/window.h"
#include "tests/app/chat/chat_fixture.h"

namespace {

// Stands where the chat screen is registered, and remembers what it was opened with.
class RecordingChatScreen : public ui::ViewController, public ChatScreen {
  FOUNDATION_CLASS(RecordingChatScreen)

 public:
  void initWithSessionId(const std::string& sessionId, const std::string& headPath, const std::string& name,
                         std::int64_t sex) override {
    sessionId_ = sessionId;
    // One joined string lets a test compare all four arguments at once, in the order id, head,
    // name, sex.
    opened = sessionId + "|" + headPath + "|" + name + "|" + std::to_string(sex);
  }
  const std::string& sessionId() const override { return sessionId_; }
  void sendGiftMessage(const std::shared_ptr<GiftItems>&, std::int64_t) override {}
  std::string opened;

 private:
  std::string sessionId_;
};

class ConversationList : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    // A gift text that begins with this account reads as sent in the list, so the summaries depend
    // on it.
    UserModel::sharedInstance()->setUserID(kAccount);
    helper->getMyCustomSession();  // loads the cache
  }

  // Puts the row into the cache only, so tests that check stored messages use addNewMessage
  // instead. The cache holds the same object that is returned, so a later setter call, such as
  // setType, changes the cached session too.
  std::shared_ptr<QVSession> session(const std::string& id, std::int64_t time, const std::string& text,
                                     std::int64_t unread = 0) {
    auto row = foundation::make<QVSession>();
    row->setSessionId(id);
    row->setDateTime(time);
    row->setText(text);
    row->setUnreadCount(unread);
    row->setUserName("name" + id);
    row->setHeadUrl("http://head/" + id);
    row->setSex(2);
    helper->sessionDic()[id] = row;
    return row;
  }

  std::shared_ptr<MessageVC> open() {
    auto screen = foundation::make<MessageVC>();
    navigation = h.showInNavigation(screen);
    h.runUntilIdle();
    return screen;
  }

  // Works for the screen and the embedded view alike, as both offer tableView(). The result is
  // null if the cell is of another type.
  template <class List>
  std::shared_ptr<SessionViewCell> row(List& screen, int index) {
    return std::dynamic_pointer_cast<SessionViewCell>(h.cell(screen.tableView(), {0, index}));
  }

  template <class List>
  std::vector<std::string> rowIds(const List& screen) {
    std::vector<std::string> ids;
    for (const auto& item : screen.sessionArray()) ids.push_back(item->sessionId());
    return ids;
  }

  // Calls the recognizer directly instead of simulating a held touch. The cell must already have
  // one, because front() of an empty list is undefined.
  void longPress(SessionViewCell& cell) {
    const ui::Point at = cell.contentView().convertPointTo({40, 40}, nullptr);
    cell.contentView().gestureRecognizers().front()->recognize(std::vector<ui::Point>{at});
  }

  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(ConversationList, RowsShowNameSummaryBadgeAndTheAssistantFirst) {
  const std::string assistant = AppGeneral::MarIMVoipNum();
  // The assistant has the oldest time, 1, and still comes first, so its place cannot come from the
  // newest-first order that the other three rows follow (3000, 2000, 1000).
  session(assistant, 1, "hello");
  session("20002", 3000, "a[u]b[u]c", 4);
  session("20003", 2000, "  x[bf]y[bf]z ");
  session("20004", 1000, "  您有未接音频呼叫[InviteList]");
  auto screen = open();
  EXPECT_EQ(rowIds(*screen), (std::vector<std::string>{assistant, "20002", "20003", "20004"}));
  EXPECT_TRUE(screen->defaltView()->isHidden());

  auto first = row(*screen, 0);
  EXPECT_EQ(first->nameLabel()->text(), "Hi.助手");
  EXPECT_TRUE(first->imgSex()->isHidden());
  EXPECT_TRUE(first->unReadLabel()->isHidden());

  auto marked = row(*screen, 1);
  EXPECT_EQ(marked->nameLabel()->text(), "name20002");
  EXPECT_FALSE(marked->imgSex()->isHidden());
  // The paired [u] marks turn into one pair of brackets. In "a[b]c" the b has index 2 and is red,
  // while the a at index 0 carries no colour.
  EXPECT_EQ(marked->contentLabel()->text(), "a[b]c");
  ASSERT_TRUE(marked->contentLabel()->attributedText().has_value());
  EXPECT_EQ(marked->contentLabel()->attributedText()->attributesAt(2).color, ui::Color::red());
  EXPECT_FALSE(marked->contentLabel()->attributedText()->attributesAt(0).color.has_value());
  EXPECT_EQ(marked->unReadLabel()->text(), "4");
  EXPECT_FALSE(marked->unReadLabel()->isHidden());
  EXPECT_TRUE(marked->noPushImg()->isHidden());
  EXPECT_EQ(marked->imgSex()->frame(), (ui::Rect{marked->nameLabel()->frame().maxX() + 5, 16.5, 12, 12}));

  EXPECT_EQ(row(*screen, 2)->contentLabel()->text(), "  x");
  EXPECT_EQ(row(*screen, 3)->contentLabel()->text(), "您有有一个未接来电");
}

TEST_F(ConversationList, SummaryMarksGiftsAndMutedGroups) {
  session("20002", 3000, "x[u]y", 2);
  // A gift text has four fields split by SPTKEY. The first decides between sent and received, the
  // second is the gift's name and the last its count, so this one ends in "玫瑰 X3"; the third does
  // not appear in the row.
  session("20003", 2000, std::string(kAccount) + "SPTKEY玫瑰SPTKEYg1SPTKEY3");
  session("20004", 1000, "20004SPTKEY玫瑰SPTKEYg1SPTKEY5");
  session("g77", 900, "hi", 6);
  session("g78", 800, "hi", 6);
  // Both groups have six unread messages, but only g77 is stored with its notice off. It trades
  // the badge for the mute icon, while g78, for which this test stores no group, keeps its badge.
  auto muted = foundation::make<QVGroup>();
  muted->setGroupId("g77");
  muted->setIsNotice(false);
  db->addGroupID(*muted);
  auto screen = open();
  EXPECT_EQ(row(*screen, 0)->contentLabel()->text(), "x[u]y");  // one mark: shown as it is
  EXPECT_EQ(row(*screen, 1)->contentLabel()->text(), "赠送礼物:玫瑰 X3");
  EXPECT_EQ(row(*screen, 2)->contentLabel()->text(), "收到礼物:玫瑰 X5");
  auto silent = row(*screen, 3);
  EXPECT_FALSE(silent->noPushImg()->isHidden());
  EXPECT_TRUE(silent->unReadLabel()->isHidden());
  auto heard = row(*screen, 4);
  EXPECT_TRUE(heard->noPushImg()->isHidden());
  EXPECT_FALSE(heard->unReadLabel()->isHidden());
}

TEST_F(ConversationList, DateTexts) {
  const foundation::DateFormatter full("yyyy-MM-dd HH:mm:ss");
  // The clock only moves forward, so the dates passed here have to rise through the test. A failed
  // ASSERT leaves just this lambda, and the test would go on with the clock unmoved.
  const auto moveTo = [&](const char* text) {
    const double target = full.date(text)->timeIntervalSince1970();
    ASSERT_GT(target, h.now());
    h.clock().advance(target - h.now());
  };
  const auto at = [&](const char* text) {
    return MessageVC::getDateDisplayString(static_cast<std::int64_t>(full.date(text)->timeIntervalSince1970() * 1000));
  };
  // 2040 is a leap year, so 29 February is the day before. The word for yesterday does not reach
  // across a month boundary; the month and day are shown instead.
  moveTo("2040-03-01 12:00:00");
  EXPECT_EQ(at("2040-02-29 20:00:00"), "02-29 20:00:00");  // yesterday, but last month
  moveTo("2040-03-15 12:00:00");
  EXPECT_EQ(at("2040-03-15 08:01:02"), "今天 08:01:02");
  EXPECT_EQ(at("2040-03-14 23:59:59"), "昨天 23:59:59");
  EXPECT_EQ(at("2040-02-15 08:00:00"), "02-15 08:00:00");
  EXPECT_EQ(at("2039-03-15 08:00:00"), "2039-03-15 08:00:00");
  moveTo("2041-01-01 12:00:00");
  EXPECT_EQ(at("2040-12-31 20:00:00"), "2040-12-31 20:00:00");
}

TEST_F(ConversationList, SelectingARowAsksForTheChatScreenByName) {
  // The list creates its chat screen through the registry by this name, so it opens the class
  // registered here and the test can read what that screen received.
  foundation::ClassRegistry::add(ChatScreen::kClassName,
                                 [] { return foundation::make<RecordingChatScreen>(); });
  session("20002", 3000, "hi", 3);
  session(kGroupNoticeSessionId, 2000, "notice", 2)->setType(MessageVC::kGroupNoticeType);
  session(kCustomerServiceAccount, 1000, "desk");
  auto screen = open();

  h.select(screen->tableView(), {0, 1});  // the group notices: badge gone, nothing opens
  h.runUntilIdle();
  EXPECT_EQ(helper->sessionDic()[kGroupNoticeSessionId]->unreadCount(), 0);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);

  h.select(screen->tableView(), {0, 2});  // the desk: a wait HUD, no chat
  EXPECT_TRUE(h.exists(testkit::byText("请稍等...")));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);

  // The real chat comes last because it is pushed onto the stack, and the checks above count on a
  // stack that holds just the list.
  h.select(screen->tableView(), {0, 0});
  h.runUntilIdle();
  auto chat = std::dynamic_pointer_cast<RecordingChatScreen>(navigation->topViewController());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->opened, "20002|http://head/20002|name20002|2");
  EXPECT_TRUE(chat->hidesBottomBarWhenPushed());
  EXPECT_EQ(helper->sessionDic()["20002"]->unreadCount(), 0);  // the cached session itself
}

TEST_F(ConversationList, LongPressDeletesThePressedConversationEvenAfterARebuild) {
  helper->addNewMessage(textMessage("old", "20002", 1000), "");
  helper->addNewMessage(textMessage("new", "20003", 2000), "");
  auto screen = open();
  ASSERT_EQ(rowIds(*screen), (std::vector<std::string>{"20003", "20002"}));
  auto pressed = row(*screen, 1);  // 20002
  longPress(*pressed);
  ASSERT_NE(screen->deleteSheet(), nullptr);
  EXPECT_EQ(screen->deleteSheet()->title(), pressed->nameLabel()->text());

  // A message moves 20002 to the top while the sheet is open.
  helper->addNewMessage(textMessage("newer", "20002", 3000), "");
  foundation::NotificationCenter::defaultCenter().post(kNotificationMessageChanged);
  h.runUntilIdle();
  ASSERT_EQ(rowIds(*screen), (std::vector<std::string>{"20002", "20003"}));

  // After the rebuild, index 1 is 20003. The sheet has to remember the conversation and not its
  // row, or it would delete the wrong one.
  screen->deleteSheet()->simulateClick(screen->deleteSheet()->buttonIndex("删除"));
  h.runUntilIdle();
  EXPECT_EQ(rowIds(*screen), (std::vector<std::string>{"20003"}));
  EXPECT_TRUE(helper->getAllMessagesOfSessionId("20002").empty());
  EXPECT_EQ(helper->getAllMessagesOfSessionId("20003").size(), 1u);
}

TEST_F(ConversationList, SwipeAndClearAllDeleteFromTheStore) {
  helper->addNewMessage(textMessage("a", "20002", 1000), "");
  helper->addNewMessage(textMessage("b", "20003", 2000), "");
  helper->addNewMessage(textMessage("c", "20004", 3000), "");
  auto screen = open();
  ASSERT_TRUE(h.swipeDelete(screen->tableView(), {0, 0}));
  h.runUntilIdle();
  EXPECT_EQ(rowIds(*screen), (std::vector<std::string>{"20003", "20002"}));
  EXPECT_TRUE(helper->getAllMessagesOfSessionId("20004").empty());

  screen->clearAll();
  h.runUntilIdle();
  EXPECT_TRUE(screen->sessionArray().empty());
  EXPECT_TRUE(helper->getMyCustomSession().empty());
  EXPECT_TRUE(helper->getAllMessagesOfSessionId("20002").empty());
  EXPECT_FALSE(screen->defaltView()->isHidden());
  EXPECT_EQ(screen->defaltView()->labelMessage()->text(), MessageVC::kEmptyText);

  screen->clearAll();
  EXPECT_TRUE(h.overlays().showing(MessageVC::kNoRecordsToast));
}

TEST_F(ConversationList, LogsInOnceAfterStartUpAndShowsThePushHint) {
  DemoGlobalClass::sharedInstance()->setIsAutoLogin(true);
  h.notifications().clear();
  auto first = open();
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isAutoLogin());
  h.advance(1);
  EXPECT_EQ(h.notifications().count(kNotificationConnected), 1u);
  // The first screen has already cleared the auto-login flag, so a second one finds it false and
  // the count stays at 1.
  auto second = open();
  h.advance(1);
  EXPECT_EQ(h.notifications().count(kNotificationConnected), 1u);

  EXPECT_EQ(first->tableView()->tableHeaderView(), nullptr);
  // The payload true means that push is switched off: it sets isClosePush and puts the hint above
  // the rows. False takes the hint away again.
  foundation::NotificationCenter::defaultCenter().post("UPDATE_PUSH_STATE", true);
  ASSERT_NE(first->tableView()->tableHeaderView(), nullptr);
  EXPECT_TRUE(AppGeneral::sharedInstance()->isClosePush());
  const auto& header = first->tableView()->tableHeaderView();
  header->gestureRecognizers().front()->recognize(header->convertPointTo({5, 5}, nullptr));
  ASSERT_FALSE(h.openedURLs().empty());
  EXPECT_TRUE(h.openedURLs().back().starts_with(MessageVC::kSettingsURLPrefix));
  foundation::NotificationCenter::defaultCenter().post("UPDATE_PUSH_STATE", false);
  EXPECT_EQ(first->tableView()->tableHeaderView(), nullptr);
}

}  // namespace

namespace {

// The same list as a view inside another screen.
class EmbeddedConversationList : public ConversationList {
 protected:
  // The host is shown first, so it already has a navigation stack when the list is built with it.
  // Chats opened from the list are pushed onto that stack.
  std::shared_ptr<MessageRecordView> embed() {
    host = foundation::make<BaseViewController>();
    navigation = h.showInNavigation(host);
    auto list = foundation::make<MessageRecordView>(ui::Rect{0, 64, 320, 400}, host);
    host->view()->addSubview(list);
    h.runUntilIdle();
    return list;
  }

  std::shared_ptr<BaseViewController> host;
};

TEST_F(EmbeddedConversationList, RowsShowTheirSummariesPlainlyAndOpenChatsOnTheHostsStack) {
  foundation::ClassRegistry::add(ChatScreen::kClassName, [] { return foundation::make<RecordingChatScreen>(); });
  session("20002", 3000, "a[u]b[u]c", 4);
  session("20003", 2000, "  x[bf]y[bf]z ");
  session("20004", 1000, "20004SPTKEY玫瑰SPTKEYg1SPTKEY5");
  auto list = embed();
  EXPECT_EQ(list->weakVC(), host);
  EXPECT_EQ(list->tableView()->frame(), (ui::Rect{0, 0, 320, 400})) << "its own bounds";
  EXPECT_EQ(rowIds(*list), (std::vector<std::string>{"20002", "20003", "20004"}));
  EXPECT_TRUE(list->defaltView()->isHidden());
  // The full screen turns this same text into "a[b]c" with a red b; the embedded list leaves the
  // marks alone.
  EXPECT_EQ(row(*list, 0)->contentLabel()->text(), "a[u]b[u]c");
  EXPECT_FALSE(row(*list, 0)->contentLabel()->attributedText().has_value());
  // Blanks at both ends are trimmed and the [bf] marks stay, where the full screen cuts at the
  // first mark and keeps the leading blanks.
  EXPECT_EQ(row(*list, 1)->contentLabel()->text(), "x[bf]y[bf]z");
  EXPECT_EQ(row(*list, 2)->contentLabel()->text(), "收到礼物:玫瑰 X5");
  EXPECT_EQ(host->navigationItem().rightBarButtonItem(), nullptr) << "no clear-all button";

  h.select(list->tableView(), {0, 0});
  h.runUntilIdle();
  auto chat = std::dynamic_pointer_cast<RecordingChatScreen>(navigation->topViewController());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->sessionId(), "20002");
}

TEST_F(EmbeddedConversationList, TheHintFollowsTheNotificationSwitchWhileTheViewLives) {
  auto list = embed();
  EXPECT_EQ(list->tableView()->tableHeaderView(), nullptr);
  AppGeneral::sharedInstance()->setIsClosePush(true);
  ASSERT_NE(list->tableView()->tableHeaderView(), nullptr);
  AppGeneral::sharedInstance()->setIsClosePush(false);
  EXPECT_EQ(list->tableView()->tableHeaderView(), nullptr);
  // Once out of the view tree and released by the test, the list must have no owner left. If
  // listening to AppGeneral held a strong reference to it, the weak pointer would not expire.
  list->removeFromSuperview();
  std::weak_ptr<MessageRecordView> gone = list;
  list.reset();
  EXPECT_TRUE(gone.expired());
  AppGeneral::sharedInstance()->setIsClosePush(true);  // heard by nobody
}

TEST_F(EmbeddedConversationList, TheTimerLogsInAgainEveryTenSecondsWhileLoggedIn) {
  auto list = embed();
  h.notifications().clear();
  h.advance(30);
  EXPECT_EQ(h.notifications().count(kNotificationConnected), 0u) << "nothing starts the timer";
  foundation::UserDefaults::standard().set(kLoginStateKey, true);
  list->reStartTimer();
  // Ticks fall at 10 and 20 seconds, so 21 seconds give two logins.
  h.advance(21);
  EXPECT_EQ(h.notifications().count(kNotificationConnected), 2u);
  foundation::UserDefaults::standard().set(kLoginStateKey, false);
  // The tick at 30 seconds falls into this step but finds the login state false.
  h.advance(10);
  EXPECT_EQ(h.notifications().count(kNotificationConnected), 2u) << "logged out: no login";
  // The state goes back to logged in so that only the closed timer can explain why the count stays
  // at 2.
  foundation::UserDefaults::standard().set(kLoginStateKey, true);
  list->closeTimer();
  EXPECT_FALSE(list->timer());
  h.advance(30);
  EXPECT_EQ(h.notifications().count(kNotificationConnected), 2u);
}

TEST(MessageCellLayout, ItsHeadHasRoundCorners) {
  testkit::Harness h;
  MessageCell::registerLayout();
  auto cell = MessageCell::load();
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->imgHead() && cell->imgSex() && cell->labelName() && cell->labelDetail());
  EXPECT_EQ(cell->imgHead()->layer().cornerRadius(), 5);
  // As in UIKit, a corner radius alone does not cut off the picture's corners; the view has to
  // clip as well.
  EXPECT_TRUE(cell->imgHead()->clipsToBounds());
  EXPECT_EQ(cell->labelName()->superview(), &cell->contentView());
}

}  // namespace
