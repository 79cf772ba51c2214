/*
 * Drives the search screen with taps, typing and a stepped clock against a scripted loopback
 * server, then reads the requests it sent, the notifications it posted and the views it left. The
 * first fixture presents the screen over a bare root, so a choice is seen as a posted
 * notification; the second opens it from the home list and follows the same choice through to the
 * list request. Logging in comes before opening, because the user's sex decides which types are
 * asked for. settle() lets answers in, while h.advance() plays out delays and transitions.
 */
#include "app/discovery/SearchVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/account/profile/BuildCharaterVC.h"
#include "app/account/person/PersonDetailVC.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/models/FigureMD.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "tests/app/discovery/discovery_fixture.h"
#include "tests/app/discovery/home_fixture.h"

namespace {

// The screen as the home list opens it: presented in a navigation controller of its own over a
// plain root, with the types of both sexes on the server.
class SearchScreen : public DiscoveryScreens {
 protected:
  void SetUp() override {
    DiscoveryScreens::SetUp();
    // A fatal failure in the base set-up returns from that function alone, so without this check
    // the lines below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    finding->setTypes("2", {{{"id", 21}, {"title", "温柔"}}, {{"id", 22}, {"title", "可爱"}}});
    // One id is sent as text and the others as numbers, so the tests cover both forms.
    finding->setTypes("1", {{{"id", 11}, {"title", "阳光"}}, {{"id", "12"}, {"title", "成熟稳重"}}});
  }

  // Builds a new root and screen on each call, so a test may open the search several times. The
  // label is set before presenting because it names the type to be marked as chosen once the grid
  // is built; the empty default marks none. The presentation is not animated, so settle() is
  // enough to bring in the types.
  std::shared_ptr<SearchVC> open(const std::string& figureLabel = "") {
    root = foundation::make<ui::ViewController>();
    h.show(root);
    screen = foundation::make<SearchVC>();
    screen->setStrFigureLabel(figureLabel);
    root->presentViewController(foundation::make<ui::NavigationController>(screen), false);
    settle();
    return screen;
  }

  std::shared_ptr<ui::Button> gridButton(const std::string& title) {
    return h.find<ui::Button>(testkit::byText(title));
  }

  // Reads the screen's type records and not the buttons, which shows the order of the grid
  // including the entry the screen adds itself.
  std::vector<std::string> gridTitles() const {
    std::vector<std::string> titles;
    for (const auto& type : screen->arrayTitle()) titles.push_back(type->title());
    return titles;
  }

  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<SearchVC> screen;
};

TEST_F(SearchScreen, AManSeesTheGirlTypesAfterAll) {
  logIn(1);
  open();
  // Fatal on purpose: the next line indexes the first request.
  ASSERT_EQ(received(kCharacterTypesPath).size(), 1u);
  EXPECT_EQ(received(kCharacterTypesPath)[0].param("sex"), "2");
  // The server sent two types; the screen puts 全部 in front of them.
  EXPECT_EQ(gridTitles(), (std::vector<std::string>{"全部", "温柔", "可爱"}));
  EXPECT_TRUE(h.exists(testkit::byText("选择您喜欢的女孩类型")));
  // The empty label matches no type, and 全部 is not chosen by default either.
  EXPECT_EQ(screen->btnSelect(), nullptr);
  EXPECT_EQ(screen->figureType(), nullptr);
}

TEST_F(SearchScreen, AWomanSeesTheBoyTypesAndTheTypeSheHasIsChosen) {
  logIn(2);
  open("成熟稳重");
  EXPECT_EQ(received(kCharacterTypesPath)[0].param("sex"), "1");
  EXPECT_TRUE(h.exists(testkit::byText("选择您喜欢的男孩类型")));
  auto chosen = gridButton("成熟稳重");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(screen->btnSelect(), chosen);
  EXPECT_TRUE(chosen->isSelected());
  // Tags count along the grid with 全部 at 0, so 阳光 is 1 and 成熟稳重 is 2.
  EXPECT_EQ(chosen->tag(), SearchVC::kFirstButtonTag + 2);
  ASSERT_TRUE(screen->figureType());
  // This is the id that was sent as text.
  EXPECT_EQ(screen->figureType()->typesIdentifier(), "12");
}

// Rows hold what fits in W - 40 with 10 between buttons, each its title's width + 18, and are
// centred on the screen.
TEST_F(SearchScreen, TheGridWrapsIntoCentredRows) {
  logIn(1);
  // Replaces the list from SetUp for this sex, and has to come before open(), which sends the
  // request.
  finding->setTypes("2", {{{"id", 1}, {"title", "温柔体贴型"}},
                          {{"id", 2}, {"title", "活泼可爱型"}},
                          {{"id", 3}, {"title", "知性优雅型"}},
                          {{"id", 4}, {"title", "御姐"}}});
  open();
  // 全部 50, then 98 for each five-character title: 50 + 10 + 98 + 10 + 98 = 266 fits in 280,
  // the third one starts the next row with 御姐 (50).
  auto first = screen->scroView()->viewWithTag(SearchVC::kFirstRowTag);
  // Rows are tagged upwards from kFirstRowTag, so the second row is one above the first.
  auto second = screen->scroView()->viewWithTag(SearchVC::kFirstRowTag + 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->subviews().size(), 3u);
  // Worked through, x is (320 - 266) / 2 = 27. The title widths follow from 16 a character: 2 * 16
  // + 18 = 50 and 5 * 16 + 18 = 98.
  EXPECT_EQ(first->frame(), (ui::Rect{(320 - 266) / 2.0, 90, 266, 37}));
  EXPECT_EQ(second->subviews().size(), 2u);
  // The second row is 98 + 10 + 50 = 158 wide, so x is 81. Its y is 90 + 37 + 12 = 139, which
  // leaves 12 between rows.
  EXPECT_EQ(second->frame(), (ui::Rect{(320 - 158) / 2.0, 139, 158, 37}));
  EXPECT_EQ(screen->scroView()->viewWithTag(SearchVC::kFirstRowTag + 2), nullptr);
  // The last row ends at 139 + 37 = 176, so the content needs 186; the frame's height is the lower
  // limit, which keeps a short grid as tall as the view.
  EXPECT_EQ(screen->scroView()->contentSize().height,
            std::max(second->frame().maxY() + 10, screen->scroView()->frame().height()));
}

TEST_F(SearchScreen, SexButtonsPostTheirSexAndCloseThreeTenthsLater) {
  logIn(1);
  struct Case {
    int tag;
    const char* posted;
  };
  // Each pass opens a fresh screen, since the one before has closed by the end of its pass.
  for (const Case& c : {Case{SearchVC::kTagGirl, "2"}, Case{SearchVC::kTagMan, "1"}, Case{SearchVC::kTagAll, "0"}}) {
    SCOPED_TRACE(c.tag);
    open();
    // Drops what was posted earlier, so that last() can find nothing but the notification of this
    // tap.
    h.notifications().clear();
    h.tap(h.find(testkit::byTag(c.tag)));
    const auto* posted = h.notifications().last(kNotificationRefreshHomeList);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->object, c.posted);
    h.advance(0.29);
    EXPECT_TRUE(root->presentedViewController()) << "still open before 0.3 s";
    // The remaining 0.01 s completes the 0.3 s delay; the dismissal then needs its own animation
    // time before the root lets go of the screen.
    h.advance(0.01 + ui::ViewController::kPresentDuration);
    EXPECT_FALSE(root->presentedViewController());
  }
}

TEST_F(SearchScreen, AnotherTagPostsNothingButStillCloses) {
  logIn(1);
  open();
  h.notifications().clear();
  // A loose button handed straight to the handler, with a tag that belongs to none of the three
  // sexes. Posting depends on the tag, closing does not.
  auto stray = foundation::make<ui::Button>();
  stray->setTag(13);
  screen->btnSexClicked(*stray);
  EXPECT_EQ(h.notifications().count(kNotificationRefreshHomeList), 0u);
  h.advance(0.3 + ui::ViewController::kPresentDuration);
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(SearchScreen, ChoosingATypePostsItsDictionaryAndMovesTheChoice) {
  logIn(1);
  open("温柔");
  // Kept from before the tap, so that the same button can be checked for losing its selection.
  auto before = gridButton("温柔");
  h.notifications().clear();
  h.tap(gridButton("可爱"));
  EXPECT_FALSE(before->isSelected());
  // The grey border marks a button that is not chosen; the chosen one has a clear border, so both
  // must change when the choice moves.
  EXPECT_EQ(before->layer().borderColor(), ui::Color::hex("3c3f41"));
  EXPECT_TRUE(gridButton("可爱")->isSelected());
  EXPECT_EQ(gridButton("可爱")->layer().borderColor(), ui::Color::clear());
  const auto* posted = h.notifications().last(kNotificationRefreshHomeList);
  ASSERT_TRUE(posted);
  EXPECT_EQ(foundation::textOf(foundation::get(posted->object, "title")), "可爱");
  // textOf lets the id be compared as text although the server sent the number 22.
  EXPECT_EQ(foundation::textOf(foundation::get(posted->object, "id")), "22");
  h.advance(0.3 + ui::ViewController::kPresentDuration);
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(SearchScreen, ChoosingAllPostsTheAddedEntry) {
  logIn(1);
  open();
  h.tap(gridButton("全部"));
  const auto* posted = h.notifications().last(kNotificationRefreshHomeList);
  ASSERT_TRUE(posted);
  // This entry comes from the screen and not from the server, and its id is the word "all" where
  // real types carry their own id. It is posted whole, in the same dictionary form as the others.
  EXPECT_EQ(posted->object, (foundation::Value{{"title", "全部"}, {"id", "all"}}));
}

TEST_F(SearchScreen, AFailedTypeRequestLeavesTheGridEmpty) {
  logIn(1);
  // Scripted before open(), because the types are requested while the screen opens. A result of 0
  // is a refusal inside a well-formed answer.
  finding->scriptNext(kCharacterTypesPath, demo::ServerReply::json({{"result", 0}, {"msg", "系统繁忙"}}));
  open();
  // Even 全部 is absent: it is added to a list that arrived, not shown on its own.
  EXPECT_TRUE(screen->arrayTitle().empty());
  EXPECT_EQ(screen->scroView()->viewWithTag(SearchVC::kFirstRowTag), nullptr);
}

TEST_F(SearchScreen, AnEmptyFieldOnlyToasts) {
  logIn(1);
  open();
  h.tap(screen->btnSearch());
  EXPECT_TRUE(h.overlays().showing("请输入搜索信息"));
  // Gives a request sent by mistake time to reach the server before its absence is checked.
  settle();
  EXPECT_TRUE(received(kFriendInfoPath).empty());
  // The rest period belongs to a real lookup, so an empty field leaves the button ready at once.
  EXPECT_TRUE(screen->btnSearch()->isUserInteractionEnabled());
}

TEST_F(SearchScreen, AKnownIdOpensThatUsersPage) {
  logIn(1);
  finding->addUser("8888");
  open();
  // Held, so that the dialog is seen while the lookup is on its way.
  auto held = finding->holdNext(kFriendInfoPath);
  h.type(screen->fieldID(), "8888");
  h.tap(screen->btnSearch());
  ASSERT_TRUE(held->waitArrived());
  EXPECT_TRUE(screen->hud());
  held->release();
  settle();
  // The search's lookup comes first; the opened page then asks for the profile it shows.
  const auto lookups = received(kFriendInfoPath);
  ASSERT_FALSE(lookups.empty());
  EXPECT_EQ(lookups[0].param("user_id"), "8888");
  // The page is pushed with an animation, so the clock has to pass the transition as well.
  h.advance(ui::NavigationController::kTransitionDuration);
  auto page = std::dynamic_pointer_cast<PersonDetailVC>(screen->navigationController()->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->userID(), "8888");
  EXPECT_FALSE(screen->hud());
  EXPECT_FALSE(h.overlays().everShowed("查无此人"));
}

TEST_F(SearchScreen, AnUnknownIdToastsWithoutTheServersMessage) {
  logIn(1);
  open();
  h.type(screen->fieldID(), "1");
  h.tap(screen->btnSearch());
  settle();
  EXPECT_TRUE(h.overlays().showing("查无此人"));
  // everShowed looks at the whole history, so a message that flashed up and went would be caught
  // too.
  EXPECT_FALSE(h.overlays().everShowed("用户不存在")) << "a quiet path";
  EXPECT_FALSE(screen->hud());
  // The stack still holds the search screen alone, so no page was pushed.
  EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
}

TEST_F(SearchScreen, TheSearchButtonRestsForTwoSeconds) {
  logIn(1);
  open();
  h.type(screen->fieldID(), "1");
  h.tap(screen->btnSearch());
  settle();
  EXPECT_FALSE(screen->btnSearch()->isUserInteractionEnabled());
  // Asks which view would receive a tap at the button's place; while it rests, that is some other
  // view.
  EXPECT_NE(h.catcher(screen->btnSearch()), screen->btnSearch()) << "a second tap does not reach it";
  // 1.9 s is just short of the two seconds, and the next 0.1 s completes them.
  h.advance(1.9);
  EXPECT_FALSE(screen->btnSearch()->isUserInteractionEnabled());
  h.advance(0.1);
  EXPECT_TRUE(screen->btnSearch()->isUserInteractionEnabled());
  EXPECT_EQ(received(kFriendInfoPath).size(), 1u);
}

// The page shows the id that was looked up, not what the field holds when the answer comes.
TEST_F(SearchScreen, ThePageOpensForTheIdThatWasSearched) {
  logIn(1);
  finding->addUser("8888");
  open();
  auto held = finding->holdNext(kFriendInfoPath);
  h.type(screen->fieldID(), "8888");
  h.tap(screen->btnSearch());
  ASSERT_TRUE(held->waitArrived());
  // Typing adds to what the field holds, so "8888" becomes "88889" while the lookup for "8888" is
  // still held.
  h.type(screen->fieldID(), "9");
  EXPECT_EQ(screen->fieldID()->text(), "88889");
  held->release();
  settle();
  h.advance(ui::NavigationController::kTransitionDuration);
  auto page = std::dynamic_pointer_cast<PersonDetailVC>(screen->navigationController()->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->userID(), "8888");
}

TEST_F(SearchScreen, CancelClosesAndATapOnTheGridEndsTyping) {
  logIn(1);
  open();
  h.type(screen->fieldID(), "12");
  EXPECT_TRUE(screen->fieldID()->isFirstResponder());
  h.tap(screen->scroView());
  EXPECT_FALSE(screen->fieldID()->isFirstResponder());
  h.tap(h.find(testkit::byText("取消")));
  // Cancelling has no 0.3 s delay: the dismissal's own duration is enough, unlike after a choice.
  h.advance(ui::ViewController::kPresentDuration);
  EXPECT_FALSE(root->presentedViewController());
}

}  // namespace

namespace {

// The search opened from the home list's filter button, on the same loopback server.
class HomeSearch : public HomeScreen {
 protected:
  void SetUp() override {
    HomeScreen::SetUp();
    if (HasFatalFailure()) return;
    // The base set-up must have run first, since it provides the loopback server that these
    // handlers are installed on.
    finding = demo::DiscoveryHandlers::install(*loopback);
    finding->setTypes("2", {{{"id", 21}, {"title", "温柔"}}});
  }

  // Returns null when the presented controller is not a navigation controller with the search on
  // top, so callers assert the result before using it.
  std::shared_ptr<SearchVC> openSearch() {
    h.tap(screen->navigationItem().leftBarButtonItem()->customView());
    h.advance(ui::ViewController::kPresentDuration);
    settle();
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(h.presented());
    return presented ? std::dynamic_pointer_cast<SearchVC>(presented->topViewController()) : nullptr;
  }

  std::shared_ptr<demo::DiscoveryHandlers> finding;
};

TEST_F(HomeSearch, AllTypesFiltersTheHomeListByTheOppositeSex) {
  logIn(1, "8");
  open();
  ASSERT_TRUE(openSearch());
  h.tap(h.find(testkit::byText("全部")));
  h.advance(SearchVC::kCloseDelay + ui::ViewController::kPresentDuration);
  settle();
  EXPECT_FALSE(h.presented());
  EXPECT_EQ(filterTitle(), "(全部)");
  EXPECT_EQ(lastUserListRequest().param("sex"), "2");
  // The "all" id is not passed on as a type: for a man the list falls back to sex 2 and the type
  // parameter is left out altogether.
  EXPECT_FALSE(lastUserListRequest().has("user_type_id"));
}

TEST_F(HomeSearch, AChosenTypeAndThenASexButtonFilterTheHomeList) {
  logIn(1, "8");
  open();
  ASSERT_TRUE(openSearch());
  h.tap(h.find(testkit::byText("温柔")));
  h.advance(SearchVC::kCloseDelay + ui::ViewController::kPresentDuration);
  settle();
  EXPECT_EQ(filterTitle(), "(温柔)");
  EXPECT_EQ(lastUserListRequest().param("user_type_id"), "21");

  // Opened a second time to show that the home list hands its current type back to the search as
  // the label.
  auto search = openSearch();
  ASSERT_TRUE(search);
  EXPECT_EQ(search->btnSelect(), h.find<ui::Button>(testkit::byText("温柔"))) << "the type in force is chosen";
  h.tap(search->btnMan());
  h.advance(SearchVC::kCloseDelay + ui::ViewController::kPresentDuration);
  settle();
  EXPECT_EQ(filterTitle(), "(男)");
  // The sex button overrides the default for this user: a man who picks men gets sex 1.
  EXPECT_EQ(lastUserListRequest().param("sex"), "1");
}

}  // namespace
