/*
 * Checks the info line above a call, the follow icon, and gifts sent and received while a call is
 * open. The line and the icon are computed from a partner model alone, while the gift tests open a
 * call through the shared fixture and answer its requests. A sent gift appears in the call after
 * the server's success, and for one kind of call it is also reported as a chat message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/calls/CallExtras.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/views/CoinNotEnough.h"
#include "platform/net/http_error.h"
#include "platform/foundation/notification_center.h"
#include "platform/testing/find.h"
#include "tests/app/calls/calls_fixture.h"

namespace {

using CallGifts = CallScreens;

// From 1000 metres on, kilometres would read 1500 as 1.50 km, while 20 stays 20.00 m; a distance
// of 0 is unknown and a price of 0 is free. Sex 2 gives the female pronoun, 1 and 0 the male one.
// Without withPrice the 10 coins are left out.
TEST(CallInfoLine, PronounDistanceAndPrice) {
  struct Case {
    double sex;
    double distance;
    double price;
    bool withPrice;
    const char* line;
  };
  for (const Case& c : {Case{2, 1500, 10, true, "她离我1.50 km 10金币/分钟"}, Case{1, 0, 0, true, "他离我未知 免费"},
                        Case{0, 20, 10, false, "他离我20.00 m"}}) {
    PersonInfoModel partner;
    partner.setSex(c.sex);
    partner.setDistance(c.distance);
    partner.setChatCoin(c.price);
    EXPECT_EQ(call_extras::infoLine(partner, c.withPrice), c.line);
  }
}

// One direction alone gives focus_on_2, whichever it is, and both together give focus_on_3.
TEST(CallInfoLine, TheFollowIconCountsBothDirections) {
  struct Case {
    bool fans;
    bool myFans;
    const char* image;
  };
  for (const Case& c : {Case{false, false, "focus_on_0"}, Case{true, false, "focus_on_2"},
                        Case{false, true, "focus_on_2"}, Case{true, true, "focus_on_3"}}) {
    PersonInfoModel partner;
    partner.setIsFans(c.fans);
    partner.setIsMyFans(c.myFans);
    EXPECT_EQ(call_extras::followImage(partner), c.image);
  }
}

TEST_F(CallGifts, AGiftFromTheCallIsMirroredOnlyForKindOnePartners) {
  for (int64_t kind : {0, 1}) {
    SCOPED_TRACE(kind);
    auto call = openCall(kind);
    answerProfile(kind, 10);
    ASSERT_TRUE(call->messageView());
    EXPECT_EQ(call->messageView()->labelMessage()->text(), "他离我未知 10金币/分钟");
    // Opening a call may itself send reports, and the server is shared by both rounds, so the gift
    // is measured against this count.
    const size_t mirrors = server.sent(kChatReportPath).size();
    call->giveGift(rose(), 3);
    auto& gift = server.expect(kSendGiftPath);
    ASSERT_TRUE(gift);
    EXPECT_EQ(gift.param("place"), "2");
    EXPECT_EQ(gift.param("count"), "3");
    EXPECT_EQ(gift.param("gift_id"), "12");
    EXPECT_EQ(gift.param("user_id"), kPartner);
    gift.reply({{"result", 1}});
    h.runUntilIdle();
    ASSERT_TRUE(call->giftCell());
    EXPECT_EQ(testkit::textsIn(*call->giftCell())[0], "赠送礼物\n玫瑰");
    const auto sent = server.sent(kChatReportPath);
    if (kind != 1) {
      EXPECT_EQ(sent.size(), mirrors);
      continue;
    }
    ASSERT_EQ(sent.size(), mirrors + 1);
    EXPECT_EQ(sent.back().param("receiver_id"), kPartner);
    EXPECT_EQ(sent.back().param("sender_id"), kSelf);
    EXPECT_EQ(sent.back().param("type"), "2");
    // The content joins sender, gift name, picture name and count with SPTKEY, the same form in
    // which a received gift arrives.
    EXPECT_EQ(sent.back().param("content"), "500SPTKEY玫瑰SPTKEYrose01SPTKEY3");
  }
}

// A purchase that ends without an answer may have been taken: the user is told, and the screens
// that show the coins ask the server for them again.
TEST_F(CallGifts, AGiftWhosePurchaseGetsNoAnswerIsToldAndTheCoinsAskedAgain) {
  auto call = openCall();
  answerProfile();
  // Earlier requests for the user info are forgotten here, so the one counted below comes from the
  // failed purchase.
  h.notifications().clear();
  call->giveGift(rose(), 3);
  auto& gift = server.expect(kSendGiftPath);
  ASSERT_TRUE(gift);
  gift.fail(net::Error::timedOut());
  h.runUntilIdle();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), CoinNotEnough::kGiftUnansweredText);
  EXPECT_EQ(h.notifications().count(kNotificationGetUserInfo), 1u);
  EXPECT_FALSE(call->giftCell()) << "no gift message";
}

TEST_F(CallGifts, AReceivedGiftShowsInTheRowAndFollowingUpdatesTheIcon) {
  auto call = dialled(2, 0);
  EXPECT_EQ(call->messageView()->labelMessage()->text(), "他离我未知 免费");
  // The sender comes first, here the partner 700, and the cell is in place as soon as the post
  // returns.
  foundation::NotificationCenter::defaultCenter().post(call_extras::kNotificationRefreshGiftDetails,
                                                       foundation::Value("700SPTKEY跑车SPTKEYcar01SPTKEY1"));
  ASSERT_TRUE(call->giftCell());
  EXPECT_EQ(testkit::textsIn(*call->giftCell())[0], "收到礼物\n跑车");
  const double infoBottom = call->messageView()->frame().maxY();
  const double functionTop = call->functionAreaView()->frame().origin.y;
  // Centres a cell of 100 points in the gap: with the info ending at 200 and the buttons starting
  // at 400 it begins at 400 - 150 = 250, with 50 points free on both sides.
  EXPECT_DOUBLE_EQ(call->giftCell()->frame().origin.y, functionTop - (functionTop - infoBottom + 100) / 2);

  EXPECT_EQ(call->messageView()->button()->image(ui::ControlState::Normal)->name(), "focus_on_0");
  ASSERT_TRUE(h.tap(call->messageView()->button()));
  auto& follow = server.expect(kFollowPath);
  EXPECT_EQ(follow.param("type"), "1");
  follow.reply({{"result", 1}});
  h.runUntilIdle();
  EXPECT_TRUE(h.overlays().showing("关注成功"));
  EXPECT_EQ(call->messageView()->button()->image(ui::ControlState::Normal)->name(), "focus_on_2");
}

}  // namespace
