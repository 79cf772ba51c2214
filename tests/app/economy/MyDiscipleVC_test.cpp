/*
 * Drives the apprentice list screen and its share panel against the loopback server's mentoring
 * handlers. openList logs in, sets which outside apps count as installed and keeps the opened
 * screen in a member that openPanel and row read, so it has to run before either of them.
 * openPanel taps the invite button and lets the slide finish, so the panel it returns is at rest.
 * What the screen did is then read back from the recorded shares, the table rows, the received
 * requests or the navigation stack.
 */
#include "app/economy/MyDiscipleVC.h"

#include <gtest/gtest.h>

#include "app/economy/DiscipleCell.h"
#include "app/economy/MactutorialViewController.h"
#include "app/economy/ShareView.h"
#include "app/shell/AppSettings.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "tests/app/economy/mentoring_fixture.h"

namespace {

using demo::ServerReply;
using foundation::Value;

class Apprentices : public MentoringScreens {
 protected:
  // The apps are set before the screen opens, so the first load already sees them.
  std::shared_ptr<MyDiscipleVC> openList(bool weChat, bool qq) {
    logIn();
    install(weChat, qq);
    screen = open(foundation::make<MyDiscipleVC>());
    return screen;
  }

  std::shared_ptr<ShareView> openPanel() {
    // A gtest ASSERT can't be used in a function that returns a value, so a missing button is
    // reported with EXPECT and then returned as null for the caller to assert on.
    EXPECT_TRUE(screen->buttonBottom());
    if (!screen->buttonBottom()) return nullptr;
    EXPECT_TRUE(h.tap(screen->buttonBottom()));
    h.advance(ShareView::kSlideDuration);
    return h.find<ShareView>();
  }

  // The items of the panel's bar: left edge and title.
  static std::vector<std::pair<double, std::string>> items(const ShareView& panel) {
    std::vector<std::pair<double, std::string>> found;
    for (const auto& item : panel.viewBottom()->subviews()) {
      auto label = std::dynamic_pointer_cast<ui::Label>(item->viewWithTag(ShareView::kTitleTag));
      // An item without a title label gives an empty string, so the comparison fails with readable
      // output and no null is dereferenced.
      found.emplace_back(item->frame().minX(), label ? label->text() : "");
    }
    return found;
  }

  // Each apprentice has a section of its own with one row, so the section is the index of the
  // record. The result is null when the cell is missing or of another class.
  std::shared_ptr<DiscipleCell> row(int section) {
    return std::dynamic_pointer_cast<DiscipleCell>(h.cell(screen->tableView(), {section, 0}));
  }

  std::shared_ptr<MyDiscipleVC> screen;
};

// The expected lefts fit items 60 wide whose edges lie 85 apart: two span 85 + 60 = 145 and three
// span 170 + 60 = 230. On a screen 320 wide, three items start at 45, 130 and 215.
TEST_F(Apprentices, ThePanelCentresTheTargetsThePhoneHas) {
  const double w = ui::Screen::main().bounds().width();
  const struct {
    bool weChat;
    bool qq;
    std::vector<std::pair<double, std::string>> items;
  } cases[] = {
      {false, true, {{(w - 60) / 2, "QQ好友"}}},
      {true, false, {{(w - 145) / 2, "微信好友"}, {(w - 145) / 2 + 85, "朋友圈"}}},
      {true, true, {{(w - 230) / 2, "微信好友"}, {(w - 230) / 2 + 85, "朋友圈"}, {(w - 230) / 2 + 170, "QQ好友"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "WeChat " << c.weChat << ", QQ " << c.qq);
    openList(c.weChat, c.qq);
    EXPECT_TRUE(h.exists(testkit::byText(MyDiscipleVC::kInviteTitle)));
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(items(*panel), c.items);
    const double screenHeight = ui::Screen::main().bounds().height();
    // At rest the bar fills the last 120 points of the screen; its hidden frame has the same size
    // and starts right below the edge.
    EXPECT_EQ(panel->viewBottom()->frame(), (ui::Rect{0, screenHeight - 120, w, 120}));
    EXPECT_EQ(panel->hiddenFrame(), (ui::Rect{0, screenHeight, w, 120}));
    h.tap(panel);
    // The panel leaves its superview only once the slide has run, so the clock moves on before the
    // check.
    h.advance(ShareView::kSlideDuration);
    EXPECT_FALSE(panel->superview()) << "a tap on the cover closes the panel";
  }
}

TEST_F(Apprentices, WithoutWeChatOrQQThereIsNoInviteButton) {
  openList(false, false);
  EXPECT_FALSE(screen->buttonBottom());
  EXPECT_FALSE(h.exists(testkit::byText(MyDiscipleVC::kInviteTitle)));
}

// The whole way of one invitation: panel, item, recorded share, and the answer that comes back
// from the outside app.
TEST_F(Apprentices, ChoosingQQSharesTheInvitationWithTheUsersCode) {
  openList(false, true);
  auto panel = openPanel();
  ASSERT_TRUE(panel);
  ASSERT_TRUE(h.tap(h.find(testkit::byImage("qq01"))));
  h.advance(ShareView::kSlideDuration);
  EXPECT_FALSE(panel->superview());
  ASSERT_EQ(shares().size(), 1u);
  const auto& shared = shares()[0];
  EXPECT_EQ(shared.target, services::ShareTarget::QQFriend);
  EXPECT_EQ(shared.content.title, MyDiscipleVC::kLinkTitle);
  // The 500 in the text is the user id that logIn sets.
  EXPECT_EQ(shared.content.text, "聊着天就把钱挣了，还有比这更简单的嘛。有钱大家一起赚，邀请码【500】");
  EXPECT_TRUE(shared.content.text.ends_with("【500】"));
  EXPECT_EQ(shared.content.imageName, "logo.png");
  const std::string link = AppSettings::current()->services.shareWebHost + "/mastershare?p=";
  EXPECT_TRUE(shared.content.url.starts_with(link)) << shared.content.url;
  // The value after p= isn't pinned down, only that there is one.
  EXPECT_GT(shared.content.url.size(), link.size());
  EXPECT_TRUE(services::Share::shared().completeShare(services::kSocialSucceeded));
  EXPECT_FALSE(h.alertShowing()) << "a share's answer shows nothing";
}

// The panel closes after each choice, so it is opened again for every item. The newest share is
// the one to compare, and the final count of three shows that no tap shared twice.
TEST_F(Apprentices, TheTappedItemNamesItsOwnTarget) {
  const struct {
    const char* image;
    services::ShareTarget target;
  } cases[] = {{"weixin01", services::ShareTarget::WeChatFriend},
               {"pengyouquan01", services::ShareTarget::WeChatMoments},
               {"qq01", services::ShareTarget::QQFriend}};
  openList(true, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    ASSERT_TRUE(openPanel());
    ASSERT_TRUE(h.tap(h.find(testkit::byImage(c.image))));
    h.advance(ShareView::kSlideDuration);
    ASSERT_FALSE(shares().empty());
    EXPECT_EQ(shares().back().target, c.target);
  }
  EXPECT_EQ(shares().size(), 3u);
}

// Calls sharePlatform directly, without the panel, since the title alone picks the target. Three
// calls leave two shares because the last title matches no target.
TEST_F(Apprentices, EachTitleStartsItsOwnShare) {
  openList(true, true);
  screen->sharePlatform("朋友圈");
  screen->sharePlatform("微信好友");
  screen->sharePlatform("微博");
  ASSERT_EQ(shares().size(), 2u) << "an unknown title shares nothing";
  EXPECT_EQ(shares()[0].target, services::ShareTarget::WeChatMoments);
  EXPECT_EQ(shares()[0].content.title, screen->shareContent()) << "the moments use the invitation as title";
  EXPECT_EQ(shares()[0].content.imageName, "logo");
  EXPECT_EQ(shares()[1].target, services::ShareTarget::WeChatFriend);
  EXPECT_EQ(shares()[1].content.title, MyDiscipleVC::kLinkTitle);
  EXPECT_NE(shares()[0].content.url, shares()[1].content.url) << "the share type differs";
}

// Sex 1 gives the man icon and 2 the girl icon; 0 falls to the girl icon as well. The last two
// records carry no head_image at all, and their rows must still be built.
TEST_F(Apprentices, RowsShowTheCommissionAndTheSexIcon) {
  mentoring->setApprentices({Value{{"user_id", 7}, {"nick_name", "小红"}, {"sex", 2}, {"head_image", ""}},
                             Value{{"user_id", 8}, {"nick_name", "Tom"}, {"sex", 1}},
                             Value{{"user_id", 9}, {"nick_name", "无名"}, {"sex", 0}}});
  openList(true, false);
  ASSERT_EQ(screen->tableView()->numberOfSections(), 3);
  const char* icons[] = {"girl", "man", "girl"};
  for (int i = 0; i < 3; ++i) {
    auto cell = row(i);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelMoney()->text(), "5% 提成");
    const auto& runs = cell->labelMoney()->attributedText()->runs();
    ASSERT_FALSE(runs.empty());
    // The first run covers the two characters "5%", so only the rate is red and the word after it
    // is not.
    EXPECT_EQ(runs[0].length, 2u);
    EXPECT_EQ(runs[0].attributes.color, ui::Color::red());
    EXPECT_EQ(cell->imgSex()->image()->name(), icons[i]);
    // The icon follows the end of the name, so the name label has to be fitted to its text before
    // the icon is placed.
    EXPECT_EQ(cell->imgSex()->frame().minX(), cell->labelName()->frame().maxX() + 5);
  }
  EXPECT_EQ(row(1)->labelName()->text(), "Tom");
  EXPECT_NE(screen->tableView()->tableFooterView(), screen->defaltView());
}

TEST_F(Apprentices, AFailedOrEmptyAnswerShowsTheEmptyState) {
  // One row is loaded first, so that the empty state below can only come from the failed reload.
  // This list drops its rows on a failure, where the wallet keeps them.
  mentoring->setApprentices({Value{{"user_id", 7}, {"nick_name", "小红"}}});
  openList(true, true);
  ASSERT_EQ(screen->muArrayData().size(), 1u);
  for (const ServerReply& reply : {ServerReply::json({{"result", 0}, {"msg", "失败"}}), ServerReply::raw("", 500)}) {
    mentoring->scriptNext(reply);
    h.pullDown(screen->tableView());
    settle();
    EXPECT_TRUE(screen->muArrayData().empty());
    EXPECT_EQ(screen->tableView()->tableFooterView(), screen->defaltView());
    EXPECT_EQ(screen->defaltView()->labelMessage()->text(), MyDiscipleVC::kEmptyText);
  }
}

TEST_F(Apprentices, APullDownEndsItsIndicatorBeforeTheAnswer) {
  openList(true, true);
  auto held = mentoring->holdNext();
  h.pullDown(screen->tableView());
  // Waiting until the request has reached the server proves that the indicator ended while the
  // answer was still held back, not because of it.
  ASSERT_TRUE(held->waitArrived());
  EXPECT_FALSE(screen->tableView()->refresh().isHeaderRefreshing());
  mentoring->setApprentices({Value{{"user_id", 7}, {"nick_name", "小红"}}});
  held->release();
  settle();
  EXPECT_EQ(screen->muArrayData().size(), 1u);
  // One request came from opening the screen and one from the pull-down.
  EXPECT_EQ(received(demo::MentoringHandlers::kApprenticesPath).size(), 2u);
}

// Opened without WeChat and QQ on purpose: the guide in the header doesn't depend on the invite
// button being there.
TEST_F(Apprentices, TheHeaderOpensTheApprenticeGuide) {
  openList(false, false);
  ASSERT_TRUE(h.tap(h.find(testkit::byText(MyDiscipleVC::kGuideTitle))));
  auto guide = std::dynamic_pointer_cast<MactutorialViewController>(pushed());
  ASSERT_TRUE(guide);
  EXPECT_EQ(guide->titleStr(), "收徒说明");
  EXPECT_TRUE(guide->hidesBottomBarWhenPushed());
}

}  // namespace
