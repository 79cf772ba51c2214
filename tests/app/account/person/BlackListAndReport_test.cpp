/*
 * Drives the report screen and the blacklist screen against demo people handlers installed on the
 * fixture's loopback server. A test pushes a screen, acts on it as a user would, lets the network
 * settle, and then compares what the screen shows with what the handlers recorded. The blacklist
 * is changed behind the screen's back and reloads on a notification, so the post has to come after
 * the server's state is in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/settings/BlackListVC.h"
#include "app/account/person/FeedBackViewController.h"
#include "app/account/settings/MoreViewController.h"
#include "app/account/person/PersonDetailVC.h"
#include "app/shell/models/HomeUsers.h"
#include "demo/appserver/discovery/PeopleHandlers.h"
#include "tests/app/account/profile_fixture.h"

namespace {

using demo::PeopleHandlers;
using foundation::Value;

std::string repeatedText(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class PeopleScreens : public ProfileScreens {
 protected:
  void SetUp() override {
    ProfileScreens::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it is checked here
    // before loopback is dereferenced.
    if (HasFatalFailure()) return;
    people = PeopleHandlers::install(*loopback);
  }

  // The style and the user are set before the push, so the screen comes up already as a report on
  // that user.
  std::shared_ptr<FeedBackViewController> openReport(const std::string& userID) {
    auto report = foundation::make<FeedBackViewController>();
    report->setUpStytle(FeedBackViewController::kReportStyle);
    report->setUserID(userID);
    return push(report);
  }

  std::vector<std::string> listedIds(BlackListVC& list) {
    std::vector<std::string> ids;
    for (const auto& row : list.muArrayData()) {
      // A row that isn't a HomeUsers is left out, so a wrong row type shows up as a missing id in
      // the comparison.
      if (auto user = std::dynamic_pointer_cast<HomeUsers>(row)) ids.push_back(user->userID());
    }
    return ids;
  }

  std::shared_ptr<PeopleHandlers> people;
};

TEST_F(PeopleScreens, AReportHoldsTwoThousandUnitsAndCountsInIdeographs) {
  auto report = openReport("700");
  EXPECT_EQ(report->labelTitle()->text(), "举报");
  // The limit is given in ideographs, and one ideograph weighs as much as two Latin letters: 1000
  // of them are 2000 units. 999 typed here make 1998 units, the next one reaches 2000 and is
  // taken, and the one after is refused.
  EXPECT_EQ(report->limitCount(), 1000);
  EXPECT_EQ(report->labelCount()->text(), "0/1000");
  auto text = report->textView();
  ASSERT_TRUE(text->becomeFirstResponder());
  // All but the last character in one paste; the keystrokes that matter are those at the limit.
  ASSERT_TRUE(text->simulateTyping(repeatedText("字", 999)));
  EXPECT_EQ(report->labelCount()->text(), "999/1000");
  EXPECT_EQ(h.type(text, "字"), 1u) << "the 2000th unit";
  EXPECT_EQ(report->labelCount()->text(), "1000/1000");
  EXPECT_TRUE(report->labelPlaceHolder()->isHidden());
  EXPECT_EQ(h.type(text, "字"), 0u) << "past 2000 units";
  EXPECT_TRUE(text->simulateDeleteBackward()) << "a deletion is always allowed";
  EXPECT_EQ(report->labelCount()->text(), "999/1000");

  text->setText("");
  // Letters weigh one unit, so 1999 of them plus one more make the same 2000 units, which the
  // label shows as 1000. The count on the label is thus units halved, not characters.
  ASSERT_TRUE(text->simulateTyping(repeatedText("a", 1999)));
  EXPECT_EQ(h.type(text, "a"), 1u);
  EXPECT_EQ(report->labelCount()->text(), "1000/1000");
  EXPECT_EQ(h.type(text, "b"), 0u);
}

TEST_F(PeopleScreens, ChineseCompositionIsCutOnlyOnceCommitted) {
  auto report = openReport("700");
  auto text = report->textView();
  ASSERT_TRUE(text->becomeFirstResponder());
  // The input language is set so that the text view is treated as composing Chinese, the case in
  // which the cut waits for the commit.
  text->setInputLanguageForTest("zh-Hans");
  // A committed composition may leave more than the limit at once.
  text->setText(repeatedText("字", 1001));
  text->simulateMarkedTyping("");
  // utf16Length gives 1001 because this ideograph is a single UTF-16 unit; the two units it weighs
  // belong to the screen's own count.
  EXPECT_EQ(foundation::text::utf16Length(text->text()), 1001u) << "left alone while composing";
  text->simulateCommitMarked();
  // 1001 ideographs weigh 2002 units, so the commit drops the last one and leaves 1000.
  EXPECT_EQ(text->text(), repeatedText("字", 1000));
}

TEST_F(PeopleScreens, AReportNeedsAReasonAndGoesBackToTheSettingsScreen) {
  // The plain page between the settings screen and the report tells the two ways back apart:
  // popping one screen would land on that page, while the test expects the settings screen.
  auto settings = push(foundation::make<MoreViewController>());
  auto page = foundation::make<BaseViewController>();
  push(page);
  auto report = openReport("700");
  h.tap(h.find(testkit::byText("提交")));
  EXPECT_TRUE(h.overlays().showing(FeedBackViewController::kEmptyReasonText));
  // The empty reason is refused on the screen itself, so no request reaches the server.
  EXPECT_TRUE(received(FeedBackViewController::kReportPath).empty());

  ASSERT_TRUE(report->textView()->becomeFirstResponder());
  h.type(report->textView(), "骚扰");
  h.tap(h.find(testkit::byText("提交")));
  settle();
  ASSERT_EQ(people->reports().size(), 1u);
  EXPECT_EQ(people->reports()[0], (Value{{"user_id", "700"}, {"desc", "骚扰"}}));
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), PeopleHandlers::kReportText);
  // The return runs on a timer, so the clock is moved one second past the delay. The alert isn't
  // dismissed first, which shows that the return doesn't wait for the user.
  h.advance(FeedBackViewController::kReturnDelay + 1);
  EXPECT_EQ(h.top(), settings) << "back to the settings screen, the alert still up";
  EXPECT_TRUE(h.alertShowing());
}

TEST_F(PeopleScreens, TheBlacklistShowsItsEmptyViewAndReloadsOnNotice) {
  auto list = push(foundation::make<BlackListVC>());
  EXPECT_TRUE(listedIds(*list).empty());
  ASSERT_TRUE(list->defaltView());
  EXPECT_TRUE(list->defaltView()->superview()) << "the empty-list view is the footer";
  EXPECT_EQ(list->defaltView()->labelMessage()->text(), BlackListVC::kEmptyText);
  // The footer is tall while it carries the empty-list view and shrinks to 50 once there are rows,
  // as checked further down.
  EXPECT_EQ(list->tableView()->tableFooterView()->frame().height(), 404);

  // These calls give the server the records it will list; the users join the blacklist only
  // through the posts below.
  people->setListedUser("700", {{"user_id", "700"}, {"nick_name", "小美"}, {"sex", 2}});
  people->setListedUser("701", {{"user_id", "701"}, {"nick_name", "小兰"}, {"sex", 2}});
  for (const char* id : {"700", "701"}) {
    NetWorkConnect::manager()->postDataWith(Value{{"kind", "1"}, {"user_id", id}}, PeopleHandlers::kBlackUserPath,
                                            {});
    // Waiting for each post before the next fixes the order 700, 701 that the list is compared
    // with.
    settle();
  }
  // The posts went around the screen, so the notification is what makes it load again.
  foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshBlackList);
  settle();
  EXPECT_EQ(listedIds(*list), (std::vector<std::string>{"700", "701"}));
  EXPECT_EQ(list->tableView()->tableFooterView()->frame().height(), 50);

  h.pullDown(list->tableView());
  settle();
  EXPECT_EQ(listedIds(*list), (std::vector<std::string>{"700", "701"})) << "a reload replaces, never appends";

  // The index path is section 1, row 0: a user has a section to itself, so the second section is
  // 701.
  h.select(list->tableView(), {1, 0});
  h.advance(1);
  auto opened = std::dynamic_pointer_cast<PersonDetailVC>(h.top());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->userID(), "701");
}

}  // namespace
