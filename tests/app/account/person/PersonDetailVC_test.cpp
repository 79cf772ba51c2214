#include "app/account/person/PersonDetailVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/account/person/FeedBackViewController.h"
#include "app/account/person/PlayVoiceView.h"
#include "app/shell/models/GiftItems.h"
#include "app/shell/models/GuardMD.h"
#include "app/shell/views/CoinNotEnough.h"
#include "app/shell/views/ShowGiftView.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/AppSettings.h"
#include "app/shell/links/ChatScreen.h"
#include "demo/appserver/account/AlbumHandlers.h"
#include "demo/appserver/discovery/DiscoveryHandlers.h"
#include "demo/appserver/economy/EconomyHandlers.h"
#include "demo/appserver/discovery/PeopleHandlers.h"
#include "platform/foundation/class_registry.h"
#include "platform/services/analytics.h"
#include "platform/ui/font.h"
#include "platform/ui/window.h"
#include "tests/app/account/profile_fixture.h"

namespace {

using demo::AlbumHandlers;
using demo::DiscoveryHandlers;
using demo::PeopleHandlers;
using foundation::Value;

// The chat screen as the page opens it: by name, through ChatScreen.
class StandInChatScreen : public BaseViewController, public ChatScreen {
  FOUNDATION_CLASS(StandInChatScreen)

 public:
  void initWithSessionId(const std::string& sessionId, const std::string& headPath, const std::string& name,
                         std::int64_t sex) override {
    session = sessionId;
    head = headPath;
    nick = name;
    peerSex = sex;
  }
  const std::string& sessionId() const override { return session; }
  // Nothing is sent: the request is kept as text such as "玫瑰 X3", so a test can compare both the
  // messages and their order.
  void sendGiftMessage(const std::shared_ptr<GiftItems>& gift, std::int64_t count) override {
    gifts.push_back(gift->giftName() + " X" + std::to_string(count));
  }

  std::string session, head, nick;
  std::int64_t peerSex = 0;
  std::vector<std::string> gifts;  // "name Xcount" of each gift message asked for
};

class PersonPage : public ProfileScreens {
 protected:
  static constexpr const char* kPeer = "700";

  void SetUp() override {
    ProfileScreens::SetUp();
    if (HasFatalFailure()) return;
    finding = DiscoveryHandlers::install(*loopback);
    people = PeopleHandlers::install(*loopback);
    // 500 stands for the signed-in user, whose own page offers neither follow, contact nor menu;
    // 700 is somebody else.
    albums = AlbumHandlers::install(*loopback, "500");
    finding->setFriendInfo(kPeer, peerProfile());
    finding->setFriendInfo("500", {{"nick_name", "小红"}, {"sex", 2}});
    // The page makes its chat by class name, so this registration has to be in place before a test
    // opens one. The tests then cast the top screen to StandInChatScreen to read what it was
    // given.
    foundation::ClassRegistry::add(ChatScreen::kClassName, [] { return foundation::make<StandInChatScreen>(); });
  }

  // A full profile: the charm level, distance, tags and authentication fields give the sections
  // the first test lists, and the audio path gives the voice player. With is_fans at 0 the bar
  // offers 关注TA. Tests that need another state overwrite single keys.
  static Value peerProfile() {
    return {{"nick_name", "小美"},       {"sex", 2},        {"head_image", "http://img/700.jpg"},
            {"tags", "旅行,音乐"},       {"distance", 1500}, {"charm_level", 3},
            {"Is_authened", 1},          {"is_fans", 0},     {"is_in_my_black", 0},
            {"audio_sign_visit_path", "http://voice/700.mp3"}};
  }

  // The user id has to be set before the push, since the page loads for that id. On return the
  // answers have been handled, so tests read sections and bar without further waiting.
  std::shared_ptr<PersonDetailVC> open(const std::string& userID) {
    auto page = foundation::make<PersonDetailVC>();
    page->setUserID(userID);
    push(page);
    settle();
    h.runUntilIdle();
    return page;
  }

  std::vector<std::string> barTitles(const PersonDetailVC& page) {
    std::vector<std::string> titles;
    for (const auto& button : page.barButtons()) titles.push_back(button->title());
    return titles;
  }

  // Returns null when the bar has no such title, so a caller can tell a missing button from one
  // that did nothing.
  std::shared_ptr<ui::Button> barButton(const PersonDetailVC& page, const std::string& title) {
    for (const auto& button : page.barButtons()) {
      if (button->title() == title) return button;
    }
    return nullptr;
  }

  // The menu is opened afresh, since its entries follow the user's state. A failed ASSERT here
  // leaves only this helper, not the calling test, which is why the title is traced. settle() then
  // lets the request behind the entry be answered.
  void chooseInMenu(PersonDetailVC& page, const std::string& title) {
    page.btnRightClicked();
    ASSERT_TRUE(page.menu() && page.menu()->isVisible());
    const int index = page.menu()->buttonIndex(title);
    ASSERT_GE(index, 0) << title;
    page.menu()->simulateClick(index);
    settle();
    h.runUntilIdle();
  }

  std::vector<std::string> menuEntries(PersonDetailVC& page) {
    page.btnRightClicked();
    std::vector<std::string> titles;
    for (int i = 0; i < page.menu()->numberOfButtons(); ++i) titles.push_back(page.menu()->buttonTitle(i));
    // The menu is hidden again so that it doesn't stay open over what the test does next.
    page.menu()->hide();
    return titles;
  }

  // The identifier 11 is what the purchase is later expected to carry as gift_id, and the name is
  // what the gift message shows.
  std::shared_ptr<GiftItems> rose() {
    auto gift = foundation::make<GiftItems>();
    gift->setItemsIdentifier("11");
    gift->setGiftName("玫瑰");
    gift->setGiftCode("rose01");
    return gift;
  }

  std::shared_ptr<DiscoveryHandlers> finding;
  std::shared_ptr<PeopleHandlers> people;
  std::shared_ptr<AlbumHandlers> albums;
};

TEST_F(PersonPage, AnotherUsersPageShowsItsSectionsInOrderWithAlbumFirstAndGuardsLast) {
  albums->setAlbum(kPeer, {"a.jpg", "b.jpg"});
  // The album and the guards come from answers of their own, apart from the profile, and must be
  // set before open() asks for them.
  people->setGuards(kPeer, {{{"sender_id", "9"}, {"head_image", "http://img/g9.jpg"}, {"watch_type", 1}}});
  auto page = open(kPeer);
  EXPECT_EQ(page->sectionKeys(),
            (std::vector<std::string>{"相册", "ID", "魅力等级", "距离", "兴趣话题", "身份认证", "ANGLEGUARD"}));
  EXPECT_EQ(barTitles(*page), (std::vector<std::string>{"关注TA", "联系TA"}));
  ASSERT_TRUE(page->playVoice());
  EXPECT_EQ(page->playVoice()->voiceURL(), "http://voice/700.mp3");
  ASSERT_TRUE(page->guardItem());
  EXPECT_EQ(page->guardItem()->senderId(), "9");
  EXPECT_EQ(menuEntries(*page), (std::vector<std::string>{"举报", "加入黑名单", "取消"}));

  // A reload rebuilds the rows; the album and the guards come back only with their answers.
  albums->setAlbum(kPeer, {});
  people->setGuards(kPeer, {});
  // This notification makes an open page load again without being pushed anew.
  foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshUserDetails);
  settle();
  h.runUntilIdle();
  EXPECT_EQ(page->sectionKeys(), (std::vector<std::string>{"ID", "魅力等级", "距离", "兴趣话题", "身份认证"}));
  // With no guards in the new answer the old one must go too, or the page would keep a guard
  // without a section for it.
  EXPECT_FALSE(page->guardItem());
  EXPECT_EQ(page->playVoice()->voiceURL(), "http://voice/700.mp3") << "one player for the page's life";
}

TEST_F(PersonPage, TheBarFollowsWhosePageItIsAndTheUsersState) {
  struct Case {
    // extra is laid over the user's base profile, bar is the expected row of titles and menu says
    // whether the right bar button exists. is_fans 1 takes 关注TA away, and a disabled user leaves
    // one title in place of the usual buttons. The menu depends on whose page it is: it stays for
    // a disabled peer and is absent on the own page.
    const char* user;
    Value extra;
    std::vector<std::string> bar;
    bool menu;
  } cases[] = {
      {"500", Value::object(), {}, false},
      {"500", {{"is_friend_disabled", 1}}, {"该用户已被禁用"}, false},
      {kPeer, {{"is_friend_disabled", 1}}, {"该用户已被禁用"}, true},
      {kPeer, {{"is_fans", 1}}, {"联系TA"}, true},
      {kPeer, {{"sex", 1}}, {"关注TA", "联系TA"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.extra.dump());
    Value profile = std::string(c.user) == kPeer ? peerProfile() : Value{{"nick_name", "小红"}, {"sex", 2}};
    // Keys already in the base profile are replaced, so {"sex", 1} turns the peer's 2 into 1 and
    // leaves the rest.
    for (const auto& [key, value] : c.extra.items()) profile[key] = value;
    finding->setFriendInfo(c.user, profile);
    auto page = open(c.user);
    EXPECT_EQ(barTitles(*page), c.bar);
    // The gift button has no title in the bar, so it is found by counting: one view beyond the
    // titled buttons is not enough. With two titles there must be at least four subviews; with an
    // empty bar none is expected.
    const bool giftButton = page->viewBottom() && page->viewBottom()->subviews().size() > c.bar.size() + 1;
    EXPECT_EQ(giftButton, !c.bar.empty() && c.bar[0] != PersonDetailVC::kDisabledTitle);
    EXPECT_EQ(page->navigationItem().rightBarButtonItem() != nullptr, c.menu);
    const char* level = c.extra.contains("sex") ? "富豪等级" : "魅力等级";
    // No album is set here, so ID comes first and the level is at index 1. Its title follows the
    // sex: 富豪等级 for 1, 魅力等级 for 2.
    EXPECT_EQ(page->sectionKeys()[1], level);
    // Going back to the screen below keeps the pages of earlier cases off the stack.
    stack->popToViewController(below.get(), false);
    h.advance(1);
  }
}

TEST_F(PersonPage, FollowAndUnfollowChangeTheBarAndTellTheFriendLists) {
  auto page = open(kPeer);
  // Clears what opening the page posted, so the count below covers the follow alone.
  h.notifications().clear();
  ASSERT_TRUE(h.tap(barButton(*page, "关注TA")));
  settle();
  EXPECT_TRUE(h.overlays().showing("关注成功"));
  EXPECT_EQ(people->follows().count(kPeer), 1u);
  EXPECT_EQ(barTitles(*page), (std::vector<std::string>{"联系TA"}));
  EXPECT_EQ(posted(kNotificationRefreshFriendList).size(), 1u);
  // 取消关注 joins the menu once the user is followed, just before the closing 取消.
  EXPECT_EQ(menuEntries(*page), (std::vector<std::string>{"举报", "加入黑名单", "取消关注", "取消"}));
  h.advance(1);

  chooseInMenu(*page, "取消关注");
  EXPECT_TRUE(h.overlays().showing("取消关注成功"));
  EXPECT_EQ(people->follows().count(kPeer), 0u);
  EXPECT_EQ(barTitles(*page), (std::vector<std::string>{"关注TA", "联系TA"}));
  const auto& events = services::Analytics::shared().events();
  // Unfollowing logs the same event as following, hence two.
  EXPECT_EQ(std::count(events.begin(), events.end(), "FocusClicked"), 2);
}

TEST_F(PersonPage, ContactOpensTheChatOnceAndReturnsToAnOpenOne) {
  auto page = open(kPeer);
  ASSERT_TRUE(h.tap(barButton(*page, "联系TA")));
  h.advance(1);
  auto chat = std::dynamic_pointer_cast<StandInChatScreen>(h.top());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->session, kPeer);
  EXPECT_EQ(chat->head, "http://img/700.jpg");
  EXPECT_EQ(chat->nick, "小美");
  EXPECT_EQ(chat->peerSex, 2);

  // The chat opens this page again; contact from there goes back to the chat.
  auto again = open(kPeer);
  // The stack now holds the page, its chat and the second page on top. Going back to the chat
  // removes the second page, so the depth must fall; a newly pushed chat would raise it.
  const std::size_t depth = stack->viewControllers().size();
  ASSERT_TRUE(h.tap(barButton(*again, "联系TA")));
  h.advance(1);
  EXPECT_EQ(h.top(), chat);
  EXPECT_LT(stack->viewControllers().size(), depth);
}

TEST_F(PersonPage, AGiftSendsItsMessageReloadsThePageAndOpensTheChat) {
  // The panel stays only with a list to pick from: it is looked for once its answer is in, not
  // in the moment before an answer that closes it again.
  auto economy = demo::EconomyHandlers::install(*loopback);
  // The gift list must be on the server before the button is tapped, because the panel asks for it
  // when it opens.
  economy->setGifts({{{"id", 11}, {"gift_name", "玫瑰"}, {"gift_code", "rose01"}, {"price", 10}}});
  auto page = open(kPeer);
  // The gift button is the first subview of the bottom bar and has no title to look it up by.
  ASSERT_TRUE(h.tap(page->viewBottom()->subviews().front()));
  settle();
  EXPECT_TRUE(h.find<ShowGiftView>()) << "the gift button opens the gift panel";
  // Counted before the gift, since opening the page has loaded the profile already.
  const std::size_t loads = received(kFriendInfoPath).size();
  h.notifications().clear();
  // The gift is given straight through the page instead of being picked in the panel, so the gift
  // and the count of 3 are fixed by the test.
  page->giveGift(rose(), 3);
  settle();
  h.runUntilIdle();
  h.advance(1);

  const auto gifts = received(PeopleHandlers::kSendGiftPath);
  ASSERT_EQ(gifts.size(), 1u);
  EXPECT_EQ(gifts[0].param("user_id"), kPeer);
  EXPECT_EQ(gifts[0].param("count"), "3");
  EXPECT_EQ(gifts[0].param("place"), "3");
  EXPECT_EQ(gifts[0].param("gift_id"), "11");
  EXPECT_GT(received(kFriendInfoPath).size(), loads) << "the page reloads";
  // The message goes the chat's road, from the chat that opens: not from the page.
  auto opened = std::dynamic_pointer_cast<StandInChatScreen>(h.top());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->session, kPeer);
  EXPECT_EQ(opened->gifts, std::vector<std::string>{"玫瑰 X3"});
  // This chat is inherited from the base fixture and is not the screen in opened; it must stay
  // empty, or the message would go out twice.
  EXPECT_TRUE(chat->sent.empty());

  // With the chat in the stack already, the page goes back to it, and it sends.
  auto again = open(kPeer);
  again->giveGift(rose(), 2);
  settle();
  h.runUntilIdle();
  h.advance(1);
  EXPECT_EQ(h.top(), opened);
  // The same screen object now holds both messages, which proves that no second chat was made.
  EXPECT_EQ(opened->gifts, (std::vector<std::string>{"玫瑰 X3", "玫瑰 X2"}));
  EXPECT_TRUE(chat->sent.empty());
}

TEST_F(PersonPage, ShortCoinsShowOneAlertAndOtherRefusalsTheirMessage) {
  auto page = open(kPeer);
  // One coin doesn't cover two roses, so both purchases are refused for lack of coins.
  people->setCoins(1);
  page->giveGift(rose(), 2);
  settle();
  page->giveGift(rose(), 2);
  settle();
  // The second refusal arrives while the first alert is still up and must not stack another on it.
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  ASSERT_TRUE(page->alertCoin());
  EXPECT_TRUE(page->alertCoin()->isVisible());
  EXPECT_TRUE(chat->sent.empty());
  // Dismissed here so that the last check, that no alert shows, speaks of the next refusal alone.
  h.alert().click("取消");

  // The scripted answer replaces the handler's own for one request. A refusal with a message of
  // its own goes to an overlay, not to the coin alert.
  people->scriptNext(PeopleHandlers::kSendGiftPath,
                     demo::ServerReply::json({{"result", 0}, {"msg", "礼物已下架"}}));
  page->giveGift(rose(), 1);
  settle();
  EXPECT_TRUE(h.overlays().showing("礼物已下架"));
  EXPECT_FALSE(h.alertShowing());
}

// A purchase answered only after the app's request time-out may have been taken: the user is
// told, and the screens that show the coins ask the server for them again; no gift message goes.
TEST_F(PersonPage, AGiftWhosePurchaseOutlastsTheTimeOutIsToldAndTheCoinsAskedAgain) {
  auto page = open(kPeer);
  // Time-outs now follow the test clock, so advancing it can expire a request without real
  // waiting.
  transport->timeOutOnTheClock(true);
  // The hold must be set before the gift is given, or the purchase would be answered at once.
  const auto purchase = people->holdNext(PeopleHandlers::kSendGiftPath);
  h.notifications().clear();
  page->giveGift(rose(), 1);
  // Waiting until the request has arrived makes this a purchase the server knows of, not one that
  // never got through.
  ASSERT_TRUE(purchase->waitArrived());
  h.advance(AppSettings::current()->appServer.requestTimeout + 1);
  ASSERT_TRUE(h.pumpUntil([&] { return h.alertShowing(); }, 30)) << "nothing said of the gift";
  EXPECT_EQ(h.alert().message(), CoinNotEnough::kGiftUnansweredText);
  EXPECT_EQ(h.notifications().count(kNotificationGetUserInfo), 1u);
  // The answer comes after the page has given up on it. The late success must not open a chat or
  // send the message.
  purchase->release();
  settle();
  h.advance(1);
  EXPECT_EQ(h.top(), page) << "no chat opens for a gift message";
  EXPECT_TRUE(chat->sent.empty());
}

TEST_F(PersonPage, TheMenuBlacklistsAndReports) {
  auto page = open(kPeer);
  h.notifications().clear();
  chooseInMenu(*page, "加入黑名单");
  EXPECT_EQ(people->blacklist(), (std::vector<std::string>{kPeer}));
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().title(), "提示");
  EXPECT_EQ(h.alert().message(), "已加入黑名单");
  // The alert is closed before the menu is used again, so that the next alert read is the new one.
  h.alert().click("我知道了");
  EXPECT_EQ(posted(kNotificationRefreshBlackList).size(), 1u);
  // The second entry switches between adding and removing, so its place in the menu stays the
  // same.
  EXPECT_EQ(menuEntries(*page)[1], "移除黑名单");

  chooseInMenu(*page, "移除黑名单");
  EXPECT_TRUE(people->blacklist().empty());
  EXPECT_EQ(h.alert().message(), "已移除黑名单");
  h.alert().click("我知道了");

  chooseInMenu(*page, "举报");
  h.advance(1);
  auto report = std::dynamic_pointer_cast<FeedBackViewController>(h.top());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->upStytle(), FeedBackViewController::kReportStyle);
  EXPECT_EQ(report->userID(), kPeer);
}

TEST_F(PersonPage, TheTagRowGrowsWithItsBubbleLines) {
  finding->setFriendInfo(kPeer, {{"tags", ""}});
  auto page = open(kPeer);
  const auto tagRow = [&] {
    const auto& keys = page->sectionKeys();
    // The section is looked up on each call because a reload rebuilds the rows. If the key were
    // absent, the index would be one past the last section.
    const int section = static_cast<int>(std::find(keys.begin(), keys.end(), "兴趣话题") - keys.begin());
    return page->heightForRow(*page->tableView(), {section, 0});
  };
  const double line = ui::Font::system(15).lineHeight();
  // The row is 65 less one text line, but at least 45. With a line height of 18 that gives 47;
  // with 22 it would give 43, and 45 holds.
  EXPECT_DOUBLE_EQ(tagRow(), std::max(45.0, 65 - line));
  finding->setFriendInfo(kPeer, {{"tags", "一二三四五六,一二三四五六,一二三四五六,一二三四五六,一二三四五六"}});
  // Loads the profile again on the open page, so the same row is measured with five tags of six
  // characters.
  page->getInfo();
  settle();
  EXPECT_GT(tagRow(), 65 - line) << "several lines of bubbles";
}

}  // namespace
