/*
 * Drives the chat screen against a loopback server and a local message store, and checks what it
 * lists, stores and asks for. Server answers and stored messages are put in place before the chat
 * is opened, because the screen reads them as it opens. The tests then act through the screen's
 * own methods, through taps and menus, or by posting the notifications that the messaging layer
 * would send. Results are read from the screen's message list and views, from the store and from
 * the requests received. Work that ends after the call which started it has to be settled or
 * pumped for before it is checked.
 */
#include "app/chat/screen/ChatViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "app/shell/views/cells/ChatGiftCell.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/shell/models/GiftItems.h"
#include "app/chat/cells/QVMessage+Flags.h"
#include "app/chat/screen/Sensitive.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/AppSettings.h"
#include "app/shell/views/CoinNotEnough.h"
#include "app/economy/WalletVC.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/pasteboard.h"
#include "demo/appserver/CoinLedger.h"
#include "demo/appserver/economy/EconomyHandlers.h"
#include "tests/app/chat/screen/chat_screen_fixture.h"

namespace {

using demo::ChatHandlers;

// A null entry is the placeholder above the loaded messages; it gets a text of its own so that a
// wrong index shows as a failed comparison. The cast is unchecked, so the message must be a text
// message.
std::string textOfEntry(const std::shared_ptr<QVMessage>& message) {
  if (!message) return "<placeholder>";
  return static_cast<const QVTextMessageBody&>(*message->messageBody()).text();
}

TEST_F(ChatScreenTest, OpeningAsksProfilePermissionAndTodaysFilterOnce) {
  peerProfile({{"nick_name", "Bob"}, {"head_image", "http://h/b.png"}, {"sex", 2}});
  chat->setChatPower(kPeer, {{"is_refuse_harass", 1}});
  chat->setSensitiveConfig(R"({"no_send_keywords":["freecoins"]})");
  auto screen = openChat();

  // The size is asserted before the first element is read, as an empty list would otherwise be
  // indexed.
  ASSERT_EQ(received(kChatPowerPath).size(), 1u);
  EXPECT_EQ(received(kChatPowerPath)[0].param("user_id"), kPeer);
  EXPECT_EQ(received(demo::DiscoveryHandlers::kFriendInfoPath).size(), 1u);
  EXPECT_EQ(screen->userName(), "Bob");
  EXPECT_EQ(screen->userHeadPath(), "http://h/b.png");
  EXPECT_EQ(screen->chatPower()->isRefuseHarass(), 1);
  EXPECT_EQ(Sensitive::listOf(screen->dicSensitive(), "no_send_keywords").size(), 1u);
  // The configuration is kept as the server's raw text under today's date, so it serves for that
  // day only and a new date finds nothing stored.
  EXPECT_EQ(foundation::UserDefaults::standard().stringFor(AppGeneral::getCurrentDate()),
            R"({"no_send_keywords":["freecoins"]})");

  // A second chat the same day reads the stored configuration.
  auto second = foundation::make<ChatViewController>();
  second->initWithSessionId("30003", "", "c", 1);
  stack->pushViewController(second, false);
  settle();
  // Still the single request of the first chat: the second one has its word list without asking.
  EXPECT_EQ(received(kSensitiveWordsPath).size(), 1u);
  EXPECT_EQ(Sensitive::listOf(second->dicSensitive(), "no_send_keywords").size(), 1u);
}

TEST_F(ChatScreenTest, AssistantChatIsReadOnly) {
  const std::string assistant = AppSettings::current()->services.assistantAccount;
  // Stored before opening, so that the list has something to show although nothing is asked of a
  // server.
  stored("hello", 1, true, assistant);
  auto screen = openChat(assistant);
  EXPECT_EQ(screen->labelTitle()->text(), "Hi.助手");
  // Neither profile, permission nor filter is asked for, unlike in a chat with a person.
  EXPECT_EQ(loopback->requestCount(), 0u);
  EXPECT_FALSE(screen->viewBottom());
  EXPECT_FALSE(screen->containerView());
  EXPECT_FALSE(screen->giftBtn());
  // The drag handler normally deals with the input bar, which this chat lacks, so it has to do
  // without one.
  screen->willBeginDragging(*screen->tableView());
  EXPECT_EQ(screen->toolbarDisplay(), 0);
  // One message is less than a page of fifteen, so no placeholder stands before it.
  EXPECT_EQ(screen->messageArray().size(), 1u);
}

TEST_F(ChatScreenTest, FortyMessagesPageInFifteens) {
  storeMany(40);
  auto screen = openChat();
  // Fifteen messages and the placeholder. The newest page comes first, so of m0 to m39 it holds
  // m25 to m39.
  ASSERT_EQ(screen->messageArray().size(), 16u);
  EXPECT_FALSE(screen->messageArray()[0]);
  EXPECT_EQ(textOfEntry(screen->messageArray()[1]), "m25");

  screen->loadMoreMessage();
  // Thirty messages and the placeholder: the older page goes in behind the placeholder and before
  // m25.
  ASSERT_EQ(screen->messageArray().size(), 31u);
  EXPECT_FALSE(screen->messageArray()[0]) << "a full page keeps the placeholder";
  EXPECT_EQ(textOfEntry(screen->messageArray()[1]), "m10");

  screen->loadMoreMessage();
  // Only ten were left. A page that is not full shows that the store has no more, so the
  // placeholder goes and m0 takes index 0.
  ASSERT_EQ(screen->messageArray().size(), 40u);
  EXPECT_EQ(textOfEntry(screen->messageArray()[0]), "m0");
  // With everything loaded a further call must neither add messages twice nor bring the
  // placeholder back.
  screen->loadMoreMessage();
  EXPECT_EQ(screen->messageArray().size(), 40u);
}

TEST_F(ChatScreenTest, PagingOrDeletingWithOnlyThePlaceholderLeftStaysInTheList) {
  // Exactly one full page: the placeholder is there although nothing older exists, since a full
  // page alone cannot tell.
  storeMany(15);
  auto screen = openChat();
  ASSERT_EQ(screen->messageArray().size(), 16u);
  // Delete every loaded message, newest first.
  while (screen->messageArray().size() > 1) {
    const ui::IndexPath last{0, static_cast<int>(screen->messageArray().size()) - 1};
    ASSERT_TRUE(h.cell(screen->tableView(), last));
    screen->cellHandleLongPress(last);
    ASSERT_TRUE(ui::MenuController::shared().choose("删除"));
  }
  ASSERT_EQ(screen->messageArray().size(), 1u);
  // With no row remembered from a long press the action has nothing to delete and must leave the
  // list as it is.
  screen->deleteMenuAction();  // nothing pressed
  // No loaded message is left to page back from, so this also covers a missing starting point.
  screen->loadMoreMessage();
  EXPECT_TRUE(screen->messageArray().empty()) << "nothing is left in the store, the placeholder goes";
}

TEST_F(ChatScreenTest, RowHeightsFollowTheThreeMinuteRuleAndGiftRows) {
  stored("a", 0);
  stored("b", 180);      // exactly 3 minutes later: no strip
  stored("c", 361, true);  // 3 minutes and 1 s after b: strip
  // A gift travels as a text of four parts joined by SPTKEY: the giver's id, the gift's name, its
  // code and the number given. The row is chosen by that form.
  stored("10001SPTKEYroseSPTKEYr1SPTKEY1", 362);
  auto screen = openChat();
  auto& table = *screen->tableView();
  ASSERT_EQ(screen->messageArray().size(), 4u);
  const double first = screen->heightForRow(table, {0, 0});
  const double second = screen->heightForRow(table, {0, 1});
  // The first message always carries the time strip and the second, at exactly 180 seconds, does
  // not, so the strip is the whole difference between the two rows.
  EXPECT_EQ(first - second, ChatViewController::kTimeStripHeight);
  EXPECT_FALSE(QVMessageFlags::showTimeFlag(*screen->messageArray()[1]));
  EXPECT_EQ(screen->heightForRow(table, {0, 2}), first);
  // One second after the message before it, so the row has no strip to add to the gift height.
  EXPECT_EQ(screen->heightForRow(table, {0, 3}), ChatViewController::kGiftRowHeight);
}

TEST_F(ChatScreenTest, DeleteRulesKeepTheConversationSummaryRight) {
  stored("old", 0);
  stored("mid", 10);
  stored("new", 20);
  auto screen = openChat();
  auto& menu = ui::MenuController::shared();
  // Three messages are less than a page, so there is no placeholder and row 2 is the newest.
  screen->cellHandleLongPress({0, 2});
  EXPECT_EQ(menu.titles(), (std::vector<std::string>{"复制", "删除"}));
  ASSERT_TRUE(menu.choose("复制"));
  EXPECT_EQ(ui::Pasteboard::general().string(), "new");
  // Choosing an item forgets the pressed row, which is why every delete below needs a long press
  // of its own.
  EXPECT_FALSE(screen->longPressIndexPath());
  screen->cellHandleLongPress({0, 2});
  ASSERT_TRUE(menu.choose("删除"));
  // Deleting the newest message moves the summary back to the one before it.
  EXPECT_EQ(store->sessionDic().at(kPeer)->text(), "mid");
  // Row 0 is "old" here. Deleting a message that is not the newest leaves the summary alone.
  screen->cellHandleLongPress({0, 0});
  screen->deleteMenuAction();
  EXPECT_EQ(store->sessionDic().at(kPeer)->text(), "mid");
  // Row 0 is now "mid", the last message, and with it the whole conversation entry goes.
  screen->cellHandleLongPress({0, 0});
  screen->deleteMenuAction();
  EXPECT_FALSE(store->sessionDic().contains(kPeer));
  EXPECT_TRUE(store->getAllMessagesOfSessionId(kPeer).empty());
}

TEST_F(ChatScreenTest, FilteredTextIsShownAsSentReportedAndNeverSent) {
  // The doubled backslash is JSON's escape, so the expression that reaches the filter is .*\d{5}.*
  // and finds five digits in a row anywhere in the text.
  chat->setSensitiveConfig(R"({"no_send_keywords":["freecoins"],"send_keywords":["qq"],"send_regex_real":[".*\\d{5}.*"]})");
  auto screen = openChat();
  // Two forms of one text: only the outer blanks are cut for the bubble, "Free Coins", while the
  // filter compares the lower-cased text without spaces, "freecoins".
  screen->inputTextView()->setText("  Free Coins ");
  screen->sendTextMessage();
  settle();
  ASSERT_EQ(screen->messageArray().size(), 1u);
  EXPECT_EQ(textOfEntry(screen->messageArray()[0]), "Free Coins");
  // The message reads as sent although it was held back, so the user gets no sign of the filter.
  EXPECT_EQ(screen->messageArray()[0]->messageState(), kQVMessageStateSent);
  auto reports = received(kSaveSensitiveMessagePath);
  ASSERT_EQ(reports.size(), 1u);
  // Kind 2 reports a text that was held back; the report-only hits further down carry kind 1.
  EXPECT_EQ(reports[0].param("kind"), "2");
  EXPECT_EQ(reports[0].param("words"), "freecoins");
  EXPECT_EQ(reports[0].param("to_user_id"), kPeer);

  // Sent, with two report-only hits: keyword first. The expression runs off the main thread.
  screen->inputTextView()->setText("qq 12345");
  screen->sendTextMessage();
  // With an expression to run, the message is not yet listed when sendTextMessage returns, so the
  // test has to wait for it.
  h.pumpUntil([&] { return screen->messageArray().size() == 2; });
  settle();
  reports = received(kSaveSensitiveMessagePath);
  ASSERT_EQ(reports.size(), 3u);
  // Two requests on their way at once: either may reach the server first.
  std::set<std::string> words{reports[1].param("words"), reports[2].param("words")};
  EXPECT_EQ(words, (std::set<std::string>{"qq", ".*\\d{5}.*"}));
  // Both kinds are joined to one text, so that the check holds whichever report came first.
  EXPECT_EQ(reports[1].param("kind") + reports[2].param("kind"), "11");

  // Nothing is left once spaces and tabs are trimmed, and the user gets an alert instead of an
  // empty bubble.
  screen->inputTextView()->setText(" \t ");
  screen->sendTextMessage();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), "不能发送空白消息");
}

// What the keyboard brings is text: bytes that are not UTF-8 reach the message, the bubble and the
// conversation's last line as U+FFFD, never as an empty message.
TEST_F(ChatScreenTest, BytesThatAreNotTextAreSentAsReplacementMarksNotAsAnEmptyMessage) {
  auto screen = openChat();
  h.type(screen->inputTextView()->internalTextView(), "hi\xff\xfe");
  screen->sendTextMessage();
  settle();
  // Each bad byte becomes one mark of three bytes, EF BF BD: two bytes in, six out, after an
  // unchanged "hi".
  const std::string shown = "hi\xEF\xBF\xBD\xEF\xBF\xBD";
  ASSERT_EQ(screen->messageArray().size(), 1u);
  EXPECT_EQ(textOfEntry(screen->messageArray()[0]), shown);
  const auto stored = store->getAllMessagesOfSessionId(kPeer);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(textOfEntry(stored[0]), shown);
  EXPECT_EQ(store->sessionDic().at(kPeer)->text(), shown) << "the conversation's last line";
  // The table makes its cells as it lays out, so without this the row might have no cell to read.
  screen->tableView()->layoutIfNeeded();
  const auto cell = screen->tableView()->cellForRow({0, 0});
  ASSERT_TRUE(cell);
  const auto texts = testkit::textsIn(*cell);
  EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << "the bubble shows it";
}

// A gift given before the login the screen started as it opened has ended waits for that login:
// sent at once its message would fail as not logged in. It is listed as sending meanwhile, goes
// when the login ends, and when it fails its row shows the failure mark, which offers to send it
// again.
TEST_F(ChatScreenTest, AGiftMessageWaitsForTheScreensLoginAndAFailedOneShowsItsMark) {
  // The test rests on this: with a login already in place the gift would have nothing to wait for.
  ASSERT_FALSE(QVDevice::sharedInstance()->isRegisted());
  auto screen = foundation::make<ChatViewController>();
  screen->initWithSessionId(kPeer, "", "peer", 1);
  // Opening the screen starts the login that the gift has to wait for.
  open(screen);
  auto rose = foundation::make<GiftItems>();
  rose->setGiftName("玫瑰");
  rose->setGiftCode("rose01");
  // Given straight after opening, with no settling in between, so that the login is still under
  // way.
  screen->sendGiftMessage(rose, 2);
  settle();
  const auto held = store->getAllMessagesOfSessionId(kPeer);
  ASSERT_EQ(held.size(), 1u) << "not stored while the login is under way";
  EXPECT_EQ(held[0]->messageState(), kQVMessageStateSending);
  ASSERT_EQ(screen->messageArray().size(), 1u) << "not listed while the login is under way";
  EXPECT_EQ(screen->messageArray()[0]->messageState(), kQVMessageStateSending);

  // Here no communication service answers: the login ends failed, and the gift's send with it.
  ASSERT_TRUE(h.pumpUntil([&] {
    // The clock moves only when told to, so each round of waiting pushes it on by half a second to
    // let the login run out.
    h.advance(0.5);
    const auto stored = store->getAllMessagesOfSessionId(kPeer);
    // Store and list are both waited for, as one may show the failure before the other.
    return !stored.empty() && stored[0]->messageState() == kQVMessageStateFailed &&
           !screen->messageArray().empty() && screen->messageArray()[0]->messageState() == kQVMessageStateFailed;
  }, 30));
  EXPECT_EQ(textOfEntry(store->getAllMessagesOfSessionId(kPeer)[0]), std::string(kSelf) + "SPTKEY玫瑰SPTKEYrose01SPTKEY2");
  const auto& posted = h.notifications().entries();
  // Gives the position of the first match in the log, or the log's length when there is none. A
  // login end that was never posted is thus below no position, and the comparison fails.
  const auto first = [&](const std::function<bool(const testkit::NotificationLog::Entry&)>& match) {
    return std::find_if(posted.begin(), posted.end(), match) - posted.begin();
  };
  const auto loginEnded = first([](const auto& entry) {
    const std::int64_t code = chatErrorOf(entry.object).errorCode();
    // The same notification also tells of other states of the connection; entries with these two
    // codes are passed over and do not count as the login's end.
    return entry.name == kNotificationConnected && code != 100 && code != 171143;
  });
  const auto sendReported = first([](const auto& entry) { return entry.name == kNotificationSendMessageCompletion; });
  EXPECT_LT(loginEnded, sendReported) << "sent before the login ended";
  screen->tableView()->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<ChatGiftCell>(screen->tableView()->cellForRow({0, 0}));
  // The cast gives null for any other kind of cell, so this also checks that the row is a gift
  // row.
  ASSERT_TRUE(cell);
  ASSERT_FALSE(cell->failureMark()->isHidden());
  ASSERT_TRUE(h.tap(cell->failureMark()->self<ui::View>()));
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), "重发该消息？");
}

TEST_F(ChatScreenTest, SendCompletionUpdatesOnlyItsRow) {
  stored("a", 0, false);
  stored("b", 10, false);
  stored("c", 20, false);
  auto screen = openChat();
  // A second object with the same session and message id, as a completion may bring one that is
  // not the listed object. The row has to be found by id.
  auto done = foundation::make<QVMessage>();
  done->setSessionId(kPeer);
  done->setMessageId("m10");
  done->setMessageState(kQVMessageStateFailed);
  foundation::Notification completion;
  completion.name = kNotificationSendMessageCompletion;
  completion.userObjects[kChatMessageKey] = done;
  foundation::NotificationCenter::defaultCenter().post(std::move(completion));
  // The post may be taken up later than it is made, so the state is waited for and then checked
  // again for a clear failure.
  h.pumpUntil([&] { return screen->messageArray()[1]->messageState() == kQVMessageStateFailed; });
  EXPECT_EQ(screen->messageArray()[1]->messageState(), kQVMessageStateFailed);
  EXPECT_EQ(screen->messageArray()[2]->messageState(), kQVMessageStateSent);
  EXPECT_NE(screen->messageArray()[1], done) << "the listed object itself changes";
}

TEST_F(ChatScreenTest, AFetchedAttachmentReplacesItsRowOnlyWhenTheFetchSucceeded) {
  stored("a", 0, false);
  stored("b", 10, false);
  auto screen = openChat();
  // Returns the posted object, so that the test can tell by identity whether the row took it over.
  const auto announceFetch = [&](const std::string& id, int code) {
    auto fetched = foundation::make<QVMessage>();
    fetched->setSessionId(kPeer);
    fetched->setMessageId(id);
    foundation::Notification completion;
    completion.name = kNotificationDownloadMessageCompletion;
    completion.userInfo = foundation::Value{{kChatErrorKey, chatErrorValue(QVError::errorWithCode(code))}};
    completion.userObjects[kChatMessageKey] = fetched;
    foundation::NotificationCenter::defaultCenter().post(std::move(completion));
    return fetched;
  };
  // Announced before the good one, so that row 0 is checked only after a later announcement has
  // been taken in.
  const auto failed = announceFetch("m0", 171139);
  const auto fetched = announceFetch("m10", 200);
  // Compared as pointers: the fetched object takes the row's place, where a send completion only
  // changes the listed one.
  EXPECT_TRUE(h.pumpUntil([&] { return screen->messageArray()[1] == fetched; }));
  EXPECT_NE(screen->messageArray()[0], failed) << "a failed fetch leaves its row";
}

TEST_F(ChatScreenTest, CallButtonFillGrowsWithReceivedMessages) {
  auto screen = openChat();
  const double height = screen->waterBtn()->frame().height();
  // With nothing received the fill stands at a fifth of the button's height, not at zero.
  EXPECT_DOUBLE_EQ(screen->waterLevel(), 0.2 * height);
  const double fills[] = {0.45, 0.75, 1.0};
  for (int i = 0; i < 3; ++i) {
    // The level is read straight after the post, with no waiting, so the screen has to handle this
    // notification before post returns.
    foundation::NotificationCenter::defaultCenter().post(kNotificationMessageChanged, {}, {}, stored("r", 60 * i));
    EXPECT_DOUBLE_EQ(screen->waterLevel(), fills[i] * height) << i + 1 << " received";
  }
  // Checked once the button is full, after the third received message.
  EXPECT_TRUE(screen->getRightPhone());
}

TEST_F(ChatScreenTest, ChatReportCountsOwnMessagesForKindOnePeers) {
  // No communication service runs here: the screen's login is refused and gives the sends no
  // sender. They go as the user's, as after a login the core took.
  QVDevice::sharedInstance()->messageManagerImp()->setSenderName(kSelf);
  // Set before the chat opens, as the screen learns the peer's kind from the profile it asks for
  // then.
  peerProfile({{"kind", 1}});
  auto screen = openChat();
  for (int i = 0; i < 4; ++i) {
    screen->inputTextView()->setText("hi");
    screen->sendTextMessage();
    settle();
  }
  // Four messages lead to three reports and a count of 6, so the count is not simply the number of
  // messages sent.
  EXPECT_EQ(received(kChatReportPath).size(), 3u);
  EXPECT_EQ(screen->sendCount(), 6);
}

TEST_F(ChatScreenTest, BlacklistFlipsBetweenAddAndRemove) {
  auto screen = openChat();
  // The first round adds and the second removes. The second passes only if the screen has changed
  // its menu title after the first answer.
  for (const char* expected : {"1", "2"}) {
    screen->btnMoreClicked();
    auto sheet = screen->menuSheet();
    const char* choice = std::string(expected) == "1" ? "加入黑名单" : "移除黑名单";
    // The index is negative when the sheet has no button of that title, and it must not be clicked
    // then.
    ASSERT_GE(sheet->buttonIndex(choice), 0) << choice;
    sheet->simulateClick(sheet->buttonIndex(choice));
    settle();
    ASSERT_TRUE(h.alertShowing());
    // The alert is closed before the next round opens the menu again.
    h.alert().click("我知道了");
    EXPECT_EQ(received(kBlackUserPath).back().param("kind"), expected);
  }
  // The server's own list is empty again, so the removal reached it and did not only change the
  // title.
  EXPECT_TRUE(people->blacklist().empty());
}

TEST_F(ChatScreenTest, PhotoIsSentUprightAt960HighAndSameMillisecondPhotosKeepBothFiles) {
  UserModel::sharedInstance()->setVipLevel(1);
  auto screen = openChat();
  // Turned by its orientation the picture stands 3000 wide and 4000 high. Brought to a height of
  // 960 that is a factor of 0.24, which gives a width of 720.
  auto image = ui::Image::filled(ui::Color::white(), {4000, 3000})->withOrientation(ui::ImageOrientation::Right);
  const std::string first = screen->saveToDocument(image);
  // Saved again at once, most likely within the same millisecond, so a name made from the time
  // alone would overwrite the first file.
  const std::string second = screen->saveToDocument(image);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  const auto written = ui::Image::fromFile(first);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->size().width, 720);
  EXPECT_EQ(written->size().height, 960);
  // The thumbnail lies beside the photo, under the photo's full path with this ending added.
  EXPECT_TRUE(foundation::files::exists(first + ".jpg_thum"));
  EXPECT_FALSE(screen->convertToMp4("/nowhere.mov")) << "a failed export is no file";
}

TEST_F(ChatScreenTest, VoiceClipNamesAndLevelImages) {
  const std::string name = ChatViewController::nextVoiceClipName();
  EXPECT_TRUE(name.starts_with("tmp")) << name;
  EXPECT_TRUE(name.ends_with(".amr")) << name;
  // "tmp", fourteen characters, a counter of three and ".amr": 24 in all.
  EXPECT_EQ(name.size(), 3 + 14 + 3 + 4u);
  std::string last;
  for (int i = 0; i < 1000; ++i) last = ChatViewController::nextVoiceClipName();
  // The counter starts at 3 + 14 = 17. Only these three characters are compared, because the part
  // before them may have moved on during the loop.
  EXPECT_EQ(last.substr(17, 3), name.substr(17, 3)) << "the counter goes round after 1000";

  auto screen = openChat();
  // The image number falls as the level rises, and 0.13 and 0.14 stand on either side of one step.
  const std::pair<double, const char*> levels[] = {{0.13, "press_speak_icon_07"}, {0.14, "press_speak_icon_06"},
                                                   {0.85, "press_speak_icon_01"}};
  for (const auto& [level, image] : levels) {
    foundation::NotificationCenter::defaultCenter().post(kNotificationRecordingAmplitude, level);
    EXPECT_TRUE(testkit::byImage(image)(*screen->amplitudeImageView())) << level;
  }
}

// A gift whose purchase the servers answer only after the app's request time-out, stalled
// meanwhile: the user is told the gift may not have gone, and the coins shown are the server's once
// it goes on and takes them.
TEST_F(ChatScreenTest, AGiftWhosePurchaseOutlastsTheTimeOutIsToldAndTheCoinsShownAreTheServers) {
  // One ledger serves both the gift and the coin handlers, so a purchase changes the balance that
  // the wallet is told.
  auto ledger = std::make_shared<demo::CoinLedger>(kSelf);
  ledger->setBalance(kSelf, demo::CoinLedger::Purse::Coins, 1888);
  people = demo::PeopleHandlers::install(*loopback, ledger);
  people->setGiftPrices({{"8", {30, "咖啡"}}});
  const auto economy = demo::EconomyHandlers::install(*loopback, ledger);
  // The wallet is opened first and stays beneath the chat, so its label shows whether the coins
  // are brought up to date from elsewhere.
  auto wallet = open(foundation::make<WalletVC>());
  ASSERT_EQ(wallet->labelCode()->text(), "1888");
  auto screen = foundation::make<ChatViewController>();
  screen->initWithSessionId(kPeer, "", "peer", 1);
  stack->pushViewController(screen, false);
  h.advance(1);
  settle();

  // From here on a request times out by the test's clock, so the long wait costs no real time.
  transport->timeOutOnTheClock(true);
  // Both holds are set before the gift is given, as a hold catches only a request that comes after
  // it.
  const auto purchase = people->holdNext(demo::PeopleHandlers::kSendGiftPath);
  const auto coins = economy->holdNext(demo::EconomyHandlers::kCoinRecordPath);
  auto coffee = foundation::make<GiftItems>();
  coffee->setItemsIdentifier("8");
  coffee->setGiftName("咖啡");
  coffee->setGiftCode("gift_8");
  screen->giveGift(coffee, 1);
  // The purchase has to have reached the server before the clock moves, or the time-out would not
  // be that of a purchase under way.
  ASSERT_TRUE(purchase->waitArrived());
  h.advance(AppSettings::current()->appServer.requestTimeout + 1);
  ASSERT_TRUE(h.pumpUntil([&] { return h.alertShowing(); }, 30)) << "nothing said of the gift";
  EXPECT_EQ(h.alert().message(), CoinNotEnough::kGiftUnansweredText);
  // After the time-out the app cannot know whether the gift was paid for, so it asks the server
  // for the balance.
  ASSERT_TRUE(coins->waitArrived()) << "the coins are not asked of the server again";

  // The servers go on, in the order the requests came: the purchase, then the coins.
  purchase->release();
  // 1888 less the price of 30 is 1858. Waiting for it here makes sure the coins request is
  // answered after the purchase was booked; released earlier it could still report 1888.
  ASSERT_TRUE(h.pumpUntil([&] { return ledger->balance(kSelf, demo::CoinLedger::Purse::Coins) == 1858.0; }, 30));
  coins->release();
  settle();
  EXPECT_EQ(wallet->labelCode()->text(), "1858");
  // The purchase did go through at the server, but the app had given up on its answer, and that
  // answer is what lets a gift message go out.
  EXPECT_TRUE(store->getAllMessagesOfSessionId(kPeer).empty()) << "no gift message without the purchase's answer";
}

}  // namespace
