/*
 * Checks the earning page, whose sections depend on the user's sex, the remote switch for the
 * offer wall and the share apps installed. All of these are set before the page opens, and the
 * tests then read the resulting section list, the rows and what a tap on them does. A section that
 * does not apply is left out, so the index of the later ones shifts.
 */
#include "app/economy/MakeMoneyVC.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/economy/IntegralWallVC.h"
#include "app/economy/MyDiscipleVC.h"
#include "app/shell/AppSettings.h"
#include "platform/services/analytics.h"
#include "platform/services/remote_config.h"
#include "tests/app/economy/mentoring_fixture.h"

namespace {

using Sections = std::vector<std::vector<std::string>>;

class EarningPage : public MentoringScreens {
 protected:
  std::shared_ptr<MakeMoneyVC> openPage(double sex, bool weChat, bool qq) {
    logIn();
    UserModel::sharedInstance()->setSex(sex);
    install(weChat, qq);
    screen = open(foundation::make<MakeMoneyVC>());
    return screen;
  }

  // Opens the offer wall by meeting both conditions: the switch is on and the closed version is
  // not the running one. Call it before openPage().
  static void openTasks() {
    services::RemoteConfig::shared().set(MakeMoneyVC::kOpenConfigKey, R"({"isOpen": 1})");
    services::RemoteConfig::shared().set("CloseVersion", "1.0.0");
  }

  // Gives null when the cell is missing or of another type, so tests assert on it before reading
  // labels.
  std::shared_ptr<MakeMoneyCell> row(int section, int item = 0) {
    return std::dynamic_pointer_cast<MakeMoneyCell>(h.cell(screen->tableView(), {section, item}));
  }

  std::shared_ptr<MakeMoneyVC> screen;
};

TEST_F(EarningPage, AManEarnsCoinsAndTakesNoApprentices) {
  // Sex 1 is the man, who earns coins (金币); 2 is the woman, who earns points (积分) and also gets
  // the apprentice section.
  openPage(1, false, false);
  EXPECT_TRUE(h.exists(testkit::byText("赚取金币")));
  EXPECT_EQ(screen->sections(), (Sections{{"立即关注"}}));
  // The red part is empty here but its tags stay in the header text.
  EXPECT_EQ(screen->headerTextOf(0), "关注公众号送金币 <red></red>");
  EXPECT_FALSE(h.exists(testkit::byText("收徒弟")));
  auto follow = row(0);
  ASSERT_TRUE(follow);
  EXPECT_EQ(follow->labelRight()->text(), "每日都送");
  EXPECT_EQ(follow->imgType()->image()->name(), "icon_task");
}

TEST_F(EarningPage, AWomanWithTheOfferWallOpenSeesEverySection) {
  openTasks();
  openPage(2, true, true);
  EXPECT_TRUE(h.exists(testkit::byText("赚取积分")));
  // With everything available the order is apprentices 0, follow 1, tasks 2 and sharing 3, which
  // are the indices used below.
  EXPECT_EQ(screen->sections(), (Sections{{"收徒弟"}, {"立即关注"}, {"任务"}, {"微信好友", "朋友圈", "QQ好友"}}));
  EXPECT_EQ(screen->headerTextOf(0), "收徒弟赚积分 <red>[徒弟越多，赚的越多]</red>");
  EXPECT_EQ(screen->headerTextOf(2), "做任务赚积分 <red>[完成越多，赚的越多]</red>");
  EXPECT_EQ(screen->headerTextOf(3), "分享APP赚积分 <red>[分享越多，赚的越多]</red>");
  EXPECT_EQ(row(0)->labelRight()->text(), "5% 提成");
  auto tasks = row(2);
  ASSERT_TRUE(tasks);
  EXPECT_EQ(tasks->labelRight()->text(), "每日500+ 积分");
  EXPECT_EQ(tasks->labelRight()->attributedText()->runs()[0].attributes.color, ui::Color::red());
  auto moments = row(3, 1);
  ASSERT_TRUE(moments);
  // Share rows carry no reward text. The cell must have neither plain nor red text, even though
  // the tasks row uses both.
  EXPECT_EQ(moments->labelRight()->text(), "");
  EXPECT_FALSE(moments->labelRight()->attributedText());
  const auto& events = services::Analytics::shared().events();
  EXPECT_NE(std::find(events.begin(), events.end(), "MakeCoinClicked"), events.end());
}

TEST_F(EarningPage, TheOfferWallNeedsTheSwitchAndAnotherVersion) {
  const struct {
    const char* config;
    const char* closeVersion;
    bool tasks;
  } cases[] = {
      {R"({"isOpen": 1})", "1.0.0", true},
      {R"({"isOpen": "1"})", "1.0.0", true},
      {R"({"isOpen": 1})", "2.0.1", false},  // the running version is the closed one
      {R"({"isOpen": 0})", "1.0.0", false},
      {"broken", "1.0.0", false},
      {"", "1.0.0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    services::RemoteConfig::shared().set(MakeMoneyVC::kOpenConfigKey, c.config);
    services::RemoteConfig::shared().set("CloseVersion", c.closeVersion);
    openPage(1, false, false);
    // A man without share apps has only the follow section, so the open wall must make exactly
    // two, with the tasks second.
    const bool shown = screen->sections().size() == 2 && screen->sections()[1] == std::vector<std::string>{"任务"};
    EXPECT_EQ(shown, c.tasks);
  }
}

TEST_F(EarningPage, TheShareSectionHoldsTheInstalledTargetsOnly) {
  openPage(2, false, true);
  EXPECT_EQ(screen->sections().back(), (std::vector<std::string>{"QQ好友"}));
  EXPECT_EQ(screen->headerTextOf(static_cast<int>(screen->sections().size()) - 1),
            "分享APP赚积分 <red>[分享越多，赚的越多]</red>");

  // With no target installed the share section disappears as a whole instead of staying empty.
  openPage(2, false, false);
  EXPECT_EQ(screen->sections(), (Sections{{"收徒弟"}, {"立即关注"}}));
}

TEST_F(EarningPage, ShareRowsShareTheAppLink) {
  openPage(1, true, true);
  ASSERT_EQ(screen->sections().back().size(), 3u);
  // The share section comes last, so its index is taken from the count and not fixed: here it is
  // 1, after the follow section.
  const int shareSection = static_cast<int>(screen->sections().size()) - 1;
  for (int item = 0; item < 3; ++item) h.select(screen->tableView(), {shareSection, item});
  ASSERT_EQ(shares().size(), 3u);
  const services::ShareTarget targets[] = {services::ShareTarget::WeChatFriend, services::ShareTarget::WeChatMoments,
                                           services::ShareTarget::QQFriend};
  // Moments gets the content text as its title, while the two friend targets get the link title.
  const char* titles[] = {MakeMoneyVC::kLinkTitle, MakeMoneyVC::kContentText, MakeMoneyVC::kLinkTitle};
  const std::string link = AppSettings::current()->services.shareWebHost + "/share?p=";
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shares()[i].target, targets[i]);
    EXPECT_EQ(shares()[i].content.title, titles[i]);
    EXPECT_EQ(shares()[i].content.text, MakeMoneyVC::kContentText);
    EXPECT_EQ(shares()[i].content.imageName, "logo");
    // Only the start of the link is compared; what follows p= is left open.
    EXPECT_TRUE(shares()[i].content.url.starts_with(link)) << shares()[i].content.url;
  }
}

TEST_F(EarningPage, RowsOpenTheApprenticesAndTheOfferWall) {
  openTasks();
  openPage(2, false, false);
  h.select(screen->tableView(), {0, 0});
  EXPECT_TRUE(std::dynamic_pointer_cast<MyDiscipleVC>(pushed()));
  settle();
  ASSERT_TRUE(h.back());
  // Going back is animated, so the transition has to end before the next row is tapped.
  h.advance(ui::NavigationController::kTransitionDuration);

  // For a woman the tasks sit at index 2, behind apprentices and follow.
  h.select(screen->tableView(), {2, 0});
  auto wall = std::dynamic_pointer_cast<IntegralWallVC>(pushed());
  ASSERT_TRUE(wall);
  EXPECT_TRUE(wall->hidesBottomBarWhenPushed());
}

}  // namespace
