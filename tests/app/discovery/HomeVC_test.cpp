/*
 * Tests the home list of users: which request the filter produces, how pages are added or
 * replaced, and which screens the rows and the filter button open. Tests log in and fill the
 * scripted server first, because opening the screen sends the request for page 1 at once. Filter
 * changes arrive as notifications whose object is either a type or a text, and they load page 1
 * again. The paging tests then script failures or hold back answers and check that the list and
 * the page number stay in step.
 */
#include "app/discovery/HomeVC.h"

#include <gtest/gtest.h>

#include "app/account/profile/BuildCharaterVC.h"
#include "app/account/login/LoginViewController.h"
#include "app/account/person/PersonDetailVC.h"
#include "app/discovery/SearchVC.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/views/DefaultView.h"
#include "platform/foundation/class_registry.h"
#include "tests/app/discovery/home_fixture.h"

namespace {

using demo::ServerReply;
using foundation::Value;

// The kind of object matters: a dictionary stands for a type, a text for a sex or for dropping the
// type. Call settle() afterwards before reading the list.
void postFilter(const Value& object) {
  foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshHomeList, object);
}

// The id is a Value because the tests send it both as a number (12) and as text ("0").
Value figureType(const Value& id, const std::string& title) { return Value{{"id", id}, {"title", title}}; }

TEST_F(HomeScreen, TheFirstPageListsTheOppositeSexOfTheUser) {
  struct Case {
    const char* name;
    std::optional<double> ownSex;  // none: nobody is logged in
    const char* sex;
    const char* title;
  };
  const Case cases[] = {
      {"a man sees women", 1.0, "2", "(女)"},
      {"a woman sees men", 2.0, "1", "(男)"},
      {"an unknown sex counts as a woman", 0.0, "1", "(男)"},
      {"a visitor sees everybody", std::nullopt, "0", "(全部)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Logs out what an earlier case logged in, so that the case without a sex really runs as a
    // visitor.
    UserModel::SaveLogIN(false);
    if (c.ownSex) logIn(*c.ownSex);
    open();
    const auto request = lastUserListRequest();
    EXPECT_EQ(request.param("page"), "1");
    EXPECT_EQ(request.param("sex"), c.sex);
    EXPECT_FALSE(request.has("user_type_id"));
    EXPECT_EQ(filterTitle(), c.title);
  }
}

TEST_F(HomeScreen, TheAppOpensOnTheHomeList) {
  logIn(2);
  home->setUsers({listedUser(3, 1)});
  start(true);
  settle();
  // The app built this screen itself, so the fixture's pointer has to be set by hand before
  // listedIds() can read it.
  screen = std::dynamic_pointer_cast<HomeVC>(h.top());
  ASSERT_TRUE(screen);
  EXPECT_EQ(listedIds(), (std::vector<std::string>{"3"}));
  EXPECT_TRUE(h.exists(testkit::byText("用户3")));
  EXPECT_TRUE(h.exists(testkit::byText("在线")));
}

TEST_F(HomeScreen, ListsTheUsersOfTheAnswerInServerOrder) {
  logIn(1);
  // A user of sex 1 asks for sex 2, so user 3, who has sex 1, is left out while 7 and 9 keep their
  // order.
  home->setUsers({listedUser(7, 2), listedUser(3, 1), listedUser(9, 2)});
  open();
  EXPECT_EQ(listedIds(), (std::vector<std::string>{"7", "9"}));
  // One section per user, each with a single row 0; the second user is therefore at {1, 0}.
  EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
  EXPECT_EQ(screen->tableView()->rectForRow({1, 0}).height(), HomeVC::kRowHeight);
  EXPECT_EQ(screen->tableView()->contentInset(), (ui::EdgeInsets{64, 0, 50, 0}));
  EXPECT_FALSE(h.exists(testkit::byText("暂无在线用户"))) << "a list with users has no empty view";
}

TEST_F(HomeScreen, TheFilterFollowsTheNotificationsAndReloadsPageOne) {
  logIn(1);
  open();
  struct Step {
    const char* name;
    Value object;
    const char* sex;  // "" when none is sent
    const char* type;
    const char* title;
  };
  // The steps share one screen and build on each other, so their order matters. The text "1" sets
  // the sex filter, type 12 then takes its place in the request without erasing it, and "4" drops
  // the type so that sex 1 is sent again. The number 4 is not the text "4" and changes nothing.
  const Step steps[] = {
      {"a type sends its id and no sex", figureType(12, "文艺"), "", "12", "(文艺)"},
      {"the type 全部 sends the opposite sex", figureType(3, "全部"), "2", "", "(全部)"},
      {"the type with id 0 sends the sex filter", figureType("0", "随便"), "2", "", "(女)"},
      {"a sex text becomes the sex filter", "1", "1", "", "(男)"},
      {"a type again", figureType(12, "文艺"), "", "12", "(文艺)"},
      {"4 drops the type and keeps the sex", "4", "1", "", "(男)"},
      {"another object leaves the filter", 4, "1", "", "(男)"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    postFilter(step.object);
    settle();
    const auto request = lastUserListRequest();
    EXPECT_EQ(request.param("page"), "1");
    EXPECT_EQ(request.param("sex"), step.sex);
    // An empty expected sex means that the parameter is absent, not that it is sent empty.
    EXPECT_EQ(request.has("sex"), *step.sex != '\0');
    EXPECT_EQ(request.param("user_type_id"), step.type);
    EXPECT_EQ(filterTitle(), step.title);
  }
}

TEST_F(HomeScreen, AnEmptyListSaysWhichTypeItLookedFor) {
  logIn(1);
  // This user has type "5", so the unfiltered list shows the user and a filter on type 12 finds
  // nobody.
  home->setUsers({listedUser(1, 2, "5")});
  open();
  EXPECT_FALSE(h.exists(testkit::byText("暂无在线用户")));

  postFilter(figureType(12, "文艺"));
  settle();
  EXPECT_TRUE(listedIds().empty());
  EXPECT_EQ(screen->defaltView()->labelMessage()->text(), "很抱歉未查找到【文艺】类型的用户");
  EXPECT_EQ(screen->tableView()->tableFooterView()->frame().height(), 388);
  EXPECT_TRUE(h.exists(testkit::byText("很抱歉未查找到【文艺】类型的用户")));

  // The server is emptied because dropping the type would otherwise list user 1 again, and the
  // general message would not appear.
  home->setUsers({});
  postFilter("4");
  settle();
  EXPECT_EQ(screen->defaltView()->labelMessage()->text(), "暂无在线用户");
}

TEST_F(HomeScreen, PagesFollowEachOtherAndAPullDownStartsAgain) {
  logIn(1);
  // With 10 users to a page, the 25 make pages 1-10, 11-20 and 21-25.
  fillUsers(25, 2);
  open();
  EXPECT_EQ(listedIds(), idRange(1, 10));
  h.pullUp(screen->tableView());
  settle();
  EXPECT_EQ(lastUserListRequest().param("page"), "2");
  EXPECT_EQ(listedIds(), idRange(1, 20));
  EXPECT_EQ(screen->currentPage(), 2);
  EXPECT_FALSE(screen->tableView()->refresh().isFooterRefreshing());

  h.pullDown(screen->tableView());
  settle();
  EXPECT_EQ(lastUserListRequest().param("page"), "1");
  EXPECT_EQ(listedIds(), idRange(1, 10));
  EXPECT_FALSE(screen->tableView()->refresh().isHeaderRefreshing());
}

// Page 2 of a list that started again since it was asked for would stand as page 1 if answers
// merged into the page of the moment; page 2 answered before the page 1 it follows would be
// added to the old list and then lost.
TEST_F(HomeScreen, ALateAnswerLandsOnThePageItAskedFor) {
  using Pull = void (testkit::Harness::*)(const std::shared_ptr<ui::ScrollView>&);
  // The two pulls are member pointers, so both orders of overtaking run through the same steps.
  struct Case {
    const char* title;
    Pull held;     // its request is held back
    Pull overtaking;  // answered meanwhile
  };
  const Case cases[] = {
      {"a pull-down overtakes a pull-up", &testkit::Harness::pullUp, &testkit::Harness::pullDown},
      {"a pull-up overtakes a pull-down", &testkit::Harness::pullDown, &testkit::Harness::pullUp},
  };
  logIn(1);
  fillUsers(25, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    open();
    // Holds the next list request alone, so it has to be placed right before the pull that is
    // meant to wait.
    auto held = home->holdNext(demo::HomeListHandlers::kUserListPath);
    (h.*c.held)(screen->tableView());
    // The first request must have reached the server before the second pull, or the hold could
    // catch the wrong one.
    ASSERT_TRUE(held->waitArrived());
    (h.*c.overtaking)(screen->tableView());
    settle(1);
    EXPECT_EQ(listedIds(), idRange(1, 10));

    held->release();
    settle();
    // The released answer must change nothing visible. In the first case it is page 2 of a list
    // that has been reloaded since, in the second it is page 1 itself.
    EXPECT_EQ(listedIds(), idRange(1, 10));
    EXPECT_EQ(screen->currentPage(), 1);
    // Continuing with page 2 and getting 1 to 20 shows that the late answer neither skipped a page
    // nor left one in the list twice.
    h.pullUp(screen->tableView());
    settle();
    EXPECT_EQ(lastUserListRequest().param("page"), "2");
    EXPECT_EQ(listedIds(), idRange(1, 20));
  }
}

TEST_F(HomeScreen, AFailedPullUpDoesNotSkipAPage) {
  logIn(1);
  fillUsers(25, 2);
  open();
  // Two ways to fail: a readable answer that refuses with result 0, and a server error whose body
  // is not JSON.
  const ServerReply failures[] = {ServerReply::json({{"result", 0}, {"msg", "系统繁忙"}}),
                                  ServerReply::raw("down", 500)};
  for (const auto& failure : failures) {
    home->scriptNext(demo::HomeListHandlers::kUserListPath, failure);
    h.pullUp(screen->tableView());
    settle();
    EXPECT_EQ(listedIds(), idRange(1, 10));
    EXPECT_FALSE(screen->tableView()->refresh().isFooterRefreshing());
  }
  h.pullUp(screen->tableView());
  settle();
  const auto requests = received(kUserListPath);
  // Page 1 from opening, two failed tries for page 2 and the one that succeeds. Had a failure
  // advanced the page number, the second try would have asked for page 3.
  ASSERT_EQ(requests.size(), 4u);
  for (const auto& request : requests) EXPECT_NE(request.param("page"), "3");
  EXPECT_EQ(requests.back().param("page"), "2");
  EXPECT_EQ(listedIds(), idRange(1, 20));
}

TEST_F(HomeScreen, ARefusedFirstPageKeepsTheListOnShow) {
  logIn(1);
  fillUsers(25, 2);
  open();
  h.pullUp(screen->tableView());
  settle();
  // Refuses the reload while pages 1 and 2 are on show. The 20 users and the page number 2 have to
  // survive together: a number reset to 1 would make the next pull-up ask for page 2 again instead
  // of 3.
  home->scriptNext(demo::HomeListHandlers::kUserListPath,
                   ServerReply::json({{"result", 0}, {"msg", "系统繁忙"}}));
  h.pullDown(screen->tableView());
  settle();
  EXPECT_EQ(listedIds(), idRange(1, 20));
  EXPECT_TRUE(h.overlays().showing("系统繁忙"));
  EXPECT_FALSE(screen->tableView()->refresh().isHeaderRefreshing());

  h.pullUp(screen->tableView());
  settle();
  EXPECT_EQ(lastUserListRequest().param("page"), "3");
  EXPECT_EQ(listedIds(), idRange(1, 25));
}

TEST_F(HomeScreen, AFailedFirstLoadIsAskedForAgainByAPullUp) {
  logIn(1);
  fillUsers(5, 2);
  home->scriptNext(demo::HomeListHandlers::kUserListPath, ServerReply::raw("down", 500));
  open();
  EXPECT_TRUE(listedIds().empty());
  EXPECT_TRUE(h.exists(testkit::byText("暂无在线用户")));
  h.pullUp(screen->tableView());
  settle();
  // No page has arrived yet, so the pull-up asks for page 1. Asking for page 2 would miss these 5
  // users.
  EXPECT_EQ(lastUserListRequest().param("page"), "1");
  EXPECT_EQ(listedIds(), idRange(1, 5));
}

TEST_F(HomeScreen, ARowOpensThatUsersPage) {
  logIn(1);
  home->setUsers({listedUser(41, 2), listedUser(42, 2)});
  open();
  h.select(screen->tableView(), {1, 0});
  h.advance(ui::NavigationController::kTransitionDuration);
  auto page = std::dynamic_pointer_cast<PersonDetailVC>(stack->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->userID(), "42");
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
  EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());
}

TEST_F(HomeScreen, WithoutAPersonalityTypeTheFilterButtonAsksForOneOnce) {
  logIn(1);
  open();
  auto filter = screen->navigationItem().leftBarButtonItem()->customView();
  h.tap(filter);
  // The second tap comes while the alert is still up and must not stack another one.
  h.tap(filter);
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(h.alert().message(), "需要完善您的性格类型，才可使用哦");
  h.alert().click("去完善");
  h.advance(ui::NavigationController::kTransitionDuration);
  auto chooser = std::dynamic_pointer_cast<BuildCharaterVC>(stack->topViewController());
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->isNeedGetInfo());
  EXPECT_TRUE(chooser->hidesBottomBarWhenPushed());
}

TEST_F(HomeScreen, WithAPersonalityTypeTheFilterButtonOpensTheSearch) {
  // The "8" is the user's own type and opens the way to the search. It is separate from the
  // filter's type 12, whose title is handed to the search screen.
  logIn(1, "8");
  open();
  postFilter(figureType(12, "文艺"));
  settle();
  h.tap(screen->navigationItem().leftBarButtonItem()->customView());
  h.advance(ui::NavigationController::kTransitionDuration);
  // The search is presented in its own navigation controller, unlike the type chooser, which is
  // pushed on the home stack.
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(h.presented());
  ASSERT_TRUE(presented);
  auto search = std::dynamic_pointer_cast<SearchVC>(presented->topViewController());
  ASSERT_TRUE(search);
  EXPECT_EQ(search->strFigureLabel(), "文艺");
  EXPECT_FALSE(h.alertShowing());
}

}  // namespace
