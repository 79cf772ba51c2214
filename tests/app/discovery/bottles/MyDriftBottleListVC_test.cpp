/*
 * Follows the user's own bottles from the list to a conversation and on to a person's page, using
 * the table gestures a user would make. Tests put bottles on the demo server, open the list from
 * the sea and compare rows, dots and recorded requests after each pull, swipe or selection.
 * Bottles added after the list has loaded appear only once it is pulled down. The fixture's row
 * helpers read the stored list pointer, so a test must set it, normally through open(), before
 * using them.
 */
#include "app/discovery/bottles/MyDriftBottleListVC.h"

#include "app/discovery/bottles/CommentView.h"
#include "app/discovery/bottles/ScoopVC.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/person/PersonDetailVC.h"
#include "app/discovery/bottles/DriftBottleDetailsVC.h"
#include "app/discovery/bottles/SecertCell.h"
#include "app/discovery/bottles/SecertDetailCell.h"
#include "tests/app/discovery/bottle_fixture.h"

namespace {

using demo::ServerReply;

// The user's bottle list opened from the sea.
class BottleList : public BottleScreens {
 protected:
  // Goes through the sea's third button, so the list gets its normal navigation stack. Returns
  // null if the sea did not open or another screen came up, which lets tests wrap the call in
  // ASSERT_TRUE.
  std::shared_ptr<MyDriftBottleListVC> open() {
    if (!openSea()) return nullptr;
    h.tap(seaButton(2));
    settleTransition();
    list = topAs<MyDriftBottleListVC>();
    return list;
  }

  std::shared_ptr<SecertCell> row(int index) {
    return std::dynamic_pointer_cast<SecertCell>(h.cell(list->tableView(), {0, index}));
  }
  int rows() const { return list->tableView()->numberOfRows(0); }
  // A missing cell also gives false, so a test expecting no dot should first make sure that the
  // row exists.
  bool dot(int index) {
    auto cell = row(index);
    return cell && !cell->labelTag()->isHidden();
  }

  // Page numbers in the order requested, which shows repeats and restarts as well as the pages
  // themselves.
  std::vector<std::string> askedPages() const {
    std::vector<std::string> pages;
    for (const auto& request : received(kMyDriftBottleListPath)) pages.push_back(request.param("page"));
    return pages;
  }

  // The gesture only starts the reload; settling afterwards lets the answer reach the table before
  // rows are counted.
  void pullDown() {
    h.pullDown(list->tableView());
    settle();
  }
  void pullUp() {
    h.pullUp(list->tableView());
    settle();
  }

  std::shared_ptr<MyDriftBottleListVC> list;
};

TEST_F(BottleList, ANewUserSeesTheEmptyViewUntilABottleArrivesAndAgainWhenTheLastIsDeleted) {
  ASSERT_TRUE(open());
  EXPECT_EQ(list->labelTitle()->text(), "我的漂流瓶");
  ASSERT_TRUE(list->defaltView());
  EXPECT_FALSE(list->defaltView()->isHidden());
  EXPECT_EQ(list->defaltView()->frame(), (ui::Rect{0, 104, 320, 300}));
  EXPECT_EQ(list->defaltView()->labelMessage()->text(), "暂无瓶子");
  EXPECT_EQ(rows(), 0);

  // The bottle is added behind the open list's back, so the pull is what makes it appear and hides
  // the empty view.
  bottles->addOwnBottle("我的第一个瓶子", "", "");
  pullDown();
  ASSERT_EQ(rows(), 1);
  EXPECT_TRUE(list->defaltView()->isHidden());
  EXPECT_TRUE(h.swipeDelete(list->tableView(), {0, 0}));
  settle();
  EXPECT_EQ(rows(), 0);
  EXPECT_FALSE(list->defaltView()->isHidden());
}

TEST_F(BottleList, PagesAppendAndAPullDownStartsAgainAtPageOne) {
  // Twelve bottles are used up within two pages, so a third request has nothing to add. Numbering
  // them lets the order check tell newest from oldest.
  for (int i = 1; i <= 12; ++i) bottles->addOwnBottle("瓶子" + std::to_string(i), "", "");
  ASSERT_TRUE(open());
  EXPECT_EQ(rows(), Bottles::kPageSize);
  EXPECT_EQ(row(0)->labelContent()->text(), "瓶子12") << "newest first";
  {
    SCOPED_TRACE("page 2");
    pullUp();
  }
  EXPECT_EQ(rows(), 12);
  {
    SCOPED_TRACE("page 3");
    pullUp();
  }
  EXPECT_EQ(rows(), 12) << "past the last page nothing is added";
  SCOPED_TRACE("page 1 again");
  pullDown();
  EXPECT_EQ(rows(), Bottles::kPageSize);
  // Opening the list asks for page 1, the two pulls up ask for 2 and 3, and the pull down starts
  // over at 1. The pull that added nothing still sent its request.
  EXPECT_EQ(askedPages(), (std::vector<std::string>{"1", "2", "3", "1"}));
}

TEST_F(BottleList, TheDotMarksOnlyOwnUnreadBottlesAndOpeningARowTakesItAway) {
  // The setup gives three kinds of row: an own bottle with an unread answer, an own bottle without
  // one, and somebody else's bottle that the user answers. Only the first may carry a dot.
  const int answered = bottles->addOwnBottle("有回复的瓶子", "7", "你好呀");
  bottles->addOwnBottle("没有回复的瓶子", "", "");
  const int caught = bottles->throwIntoSea("8", "别人的瓶子");
  ASSERT_TRUE(openSea());
  catchBottle();
  // A caught bottle joins the list through a reply, so the whole answer flow is played. Tag 101 is
  // the button that opens the reply panel.
  h.tap(topAs<ScoopVC>()->viewBottom()->viewWithTag(101));
  h.advance(CommentView::kSlideDuration);
  // The panel is looked up in the key window because it is not part of the answer screen's own
  // view.
  auto panel = std::dynamic_pointer_cast<CommentView>(ui::Application::shared().keyWindow()->viewWithTag(CommentView::kTag));
  ASSERT_TRUE(panel);
  h.type(panel->textView(), "收到");
  h.tap(panel->btnSure());
  h.advance(CommentView::kSlideDuration);
  settle();
  // The answer screen closes itself only after this delay. Until then the sea is not on top and
  // its third button could not be used.
  h.advance(ScoopVC::kLeaveDelay);
  settleTransition();
  h.tap(seaButton(2));
  settleTransition();
  list = topAs<MyDriftBottleListVC>();
  ASSERT_TRUE(list);
  ASSERT_EQ(rows(), 3);
  // Newest first: the bottle answered here, then the user's own two.
  EXPECT_EQ(list->itemAt(0)->itemsIdentifier(), std::to_string(caught));
  // Row 0 is the other user's bottle, row 1 the unanswered one and row 2 the answered one, which
  // was added first and so comes last.
  EXPECT_EQ(std::vector<bool>({dot(0), dot(1), dot(2)}), (std::vector<bool>{false, false, true}));

  // The count is taken just before the row is selected, so that notifications from the steps above
  // do not spoil the comparison with exactly one more.
  const auto posted = h.notifications().count(kNotificationRefreshDriftBottleCount);
  h.select(list->tableView(), {0, 2});
  EXPECT_FALSE(dot(2)) << "gone at once";
  settleTransition();
  auto details = topAs<DriftBottleDetailsVC>();
  ASSERT_TRUE(details);
  EXPECT_EQ(details->driftID(), std::to_string(answered));
  EXPECT_EQ(h.notifications().count(kNotificationRefreshDriftBottleCount), posted + 1);
  h.back();
  settleTransition();
  // The reload replaces the rows with the server's data. If opening the conversation had not
  // marked the bottle read there, the dot would come back.
  pullDown();
  EXPECT_FALSE(dot(2)) << "the server has it read now";
}

TEST_F(BottleList, ARowShowsItsUserAndOneLineOfTheBottle) {
  bottles->addOwnBottle("一个很长很长的瓶子", "7", "回复");
  ASSERT_TRUE(open());
  auto cell = row(0);
  ASSERT_TRUE(cell);
  EXPECT_EQ(list->tableView()->rectForRow({0, 0}).height(), 80);
  EXPECT_EQ(cell->labelName()->text(), "小美");
  EXPECT_EQ(cell->imgSex()->image()->name(), "girl");
  EXPECT_EQ(cell->labelContent()->frame(), (ui::Rect{84, 40, 220, 22}));
  EXPECT_TRUE(cell->imgContent()->isHidden());
  // The 9-point dot is centred on the point (75, 10), half its size being taken off each
  // coordinate.
  EXPECT_EQ(cell->labelTag()->frame(), (ui::Rect{15 + 60 - 4.5, 10 - 4.5, 9, 9}));
  const ui::Rect name = cell->labelName()->frame();
  // The icon follows the laid-out name: it starts 5 points after the name's right edge and shares
  // its vertical middle, 6.5 being half of 13.
  EXPECT_EQ(cell->imgSex()->frame(), (ui::Rect{name.maxX() + 5, name.midY() - 6.5, 13, 13}));
  EXPECT_EQ(cell->labelAge()->textColor(), cell->labelName()->textColor());

  struct Case {
    foundation::Value sex;
    std::string birthday;
    const char* icon;
    const char* age;
  };
  // Both 0 and a missing sex fall back to the man icon, and a sex sent as the text "2" counts like
  // a number. An empty birthday reads as unknown. The 10-year case depends on the date the app
  // takes as today.
  for (const Case& c : {Case{1, "", "man", "未知"}, Case{0, "2006-03-01", "man", "10岁"}, Case{foundation::Value(), "", "man", "未知"},
                        Case{"2", "", "girl", "未知"}}) {
    foundation::Value item{{"id", 1}, {"sender_id", 7}, {"bottle_text", "x"}, {"birthday", c.birthday}};
    // A null here means the key is left out altogether, which tests an absent field and not an
    // explicit null.
    if (!c.sex.is_null()) item["sex"] = c.sex;
    // One cell takes all the cases in turn, so each must overwrite the icon and age left by the
    // one before, as happens with a reused row.
    cell->setBottleList(*DriftItems::modelObjectWithDictionary(item));
    EXPECT_EQ(cell->imgSex()->image()->name(), c.icon) << c.sex.dump();
    EXPECT_EQ(cell->labelAge()->text(), c.age);
  }
}

TEST_F(BottleList, ADeleteTheServerRefusesOrThatFailsKeepsTheRowAndAnEmptyIdAsksNothing) {
  bottles->addOwnBottle("留着的瓶子", "", "");
  ASSERT_TRUE(open());
  // A refusal with a message and a failed request are both tried. Each must leave the row in
  // place, and only the refusal has a text to show.
  bottles->scriptNext(kDeleteDriftBottlePath, ServerReply::json({{"result", 0}, {"msg", "删除失败"}}));
  EXPECT_TRUE(h.swipeDelete(list->tableView(), {0, 0}));
  settle();
  EXPECT_EQ(rows(), 1);
  EXPECT_TRUE(h.overlays().everShowed("删除失败"));
  bottles->scriptNext(kDeleteDriftBottlePath, ServerReply::raw("", 500));
  h.swipeDelete(list->tableView(), {0, 0});
  settle();
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(received(kDeleteDriftBottlePath).size(), 2u);

  // The reloaded list holds a single bottle with an empty id. Swiping it must send nothing, so the
  // delete count stays at the two requests made above.
  bottles->scriptNext(kMyDriftBottleListPath,
                      ServerReply::json({{"result", 1}, {"items", foundation::Value::array({foundation::Value{{"id", ""}, {"bottle_text", "无号"}}})}}));
  pullDown();
  ASSERT_EQ(rows(), 1);
  h.swipeDelete(list->tableView(), {0, 0});
  settle();
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(received(kDeleteDriftBottlePath).size(), 2u);
}

TEST_F(BottleList, AConversationShowsTheReplyOnTheRightAndEachHeadOpensItsUser) {
  const int id = bottles->addOwnBottle("有人吗", "7", "我在");
  ASSERT_TRUE(open());
  h.select(list->tableView(), {0, 0});
  settleTransition();
  auto details = topAs<DriftBottleDetailsVC>();
  ASSERT_TRUE(details);
  EXPECT_EQ(details->labelTitle()->text(), "漂流瓶");
  EXPECT_EQ(received(kDriftBottleDetailPath).back().param("id"), std::to_string(id));
  // One row is the bottle and the other its reply.
  ASSERT_EQ(details->tableView()->numberOfRows(0), 2);
  auto reply = std::dynamic_pointer_cast<SecertDetailCell>(h.cell(details->tableView(), {0, 1}));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->labelContent()->text(), "我在");
  // The reply side mirrors the bottle side: the head ends at 305, 15 from the right edge, and the
  // bubble runs from 15 to 225, leaving 20 between them.
  EXPECT_EQ(reply->imgHead()->frame(), (ui::Rect{245, 10, 60, 60}));
  EXPECT_EQ(reply->viewBubble()->frame().minX(), 15);
  EXPECT_EQ(reply->viewBubble()->frame().width(), 210);
  EXPECT_EQ(reply->imgGuide()->image()->name(), "guide_right");

  // Row 0 is the signed-in user's own bottle, so its head leads to user 500; row 1 is the reply of
  // user 7.
  for (const auto& [rowIndex, user] : {std::pair{0, "500"}, std::pair{1, "7"}}) {
    auto cell = std::dynamic_pointer_cast<SecertDetailCell>(h.cell(details->tableView(), {0, rowIndex}));
    ASSERT_TRUE(cell);
    h.tap(cell->imgHead());
    settleTransition();
    auto page = topAs<PersonDetailVC>();
    ASSERT_TRUE(page) << rowIndex;
    EXPECT_EQ(page->userID(), user);
    h.back();
    settleTransition();
  }
}

TEST_F(BottleList, AConversationWithoutANumberAsksNothingAndOneWithoutAReplyHasOneBubble) {
  ASSERT_TRUE(open());
  // Neither zero nor text that is not a number counts as a bottle id, so the screen stays empty
  // without asking the server.
  for (const char* id : {"0", "abc"}) {
    auto details = foundation::make<DriftBottleDetailsVC>();
    details->setDriftID(id);
    stack()->pushViewController(details, false);
    settle();
    EXPECT_EQ(details->tableView()->numberOfRows(0), 0) << id;
    stack()->popViewController(false);
  }
  // This has to be checked before the valid conversation below, which does send a request.
  EXPECT_TRUE(received(kDriftBottleDetailPath).empty());

  const int id = bottles->addOwnBottle("没人回", "", "");
  auto details = foundation::make<DriftBottleDetailsVC>();
  details->setDriftID(std::to_string(id));
  stack()->pushViewController(details, false);
  settle();
  EXPECT_EQ(details->tableView()->numberOfRows(0), 1);
}

TEST_F(BottleList, EveryBottleTableStartsRightUnderTheBar) {
  bottles->throwIntoSea("7", "你好");
  bottles->addOwnBottle("有人吗", "7", "我在");
  ASSERT_TRUE(openSea());
  // The bars (status 20 + navigation 44) lie over the full-screen tables.
  const auto expectFirstRowUnderTheBar = [&](const char* screen) {
    SCOPED_TRACE(screen);
    auto table = std::dynamic_pointer_cast<BaseTableViewController>(top())->tableView();
    EXPECT_EQ(table->contentInset().top, 64);
    auto first = h.cell(table, {0, 0});
    ASSERT_TRUE(first);
    // The inset alone does not prove where the row lands, so the first row's converted position is
    // checked against the same 64 points.
    EXPECT_EQ(first->convertRectTo(first->bounds(), nullptr).y(), 64);
  };
  catchBottle();
  ASSERT_TRUE(topAs<ScoopVC>());
  expectFirstRowUnderTheBar("caught bottle");
  h.back();
  settleTransition();

  h.tap(seaButton(2));
  settleTransition();
  ASSERT_TRUE(topAs<MyDriftBottleListVC>());
  expectFirstRowUnderTheBar("my bottles");
  h.select(topAs<MyDriftBottleListVC>()->tableView(), {0, 0});
  settleTransition();
  ASSERT_TRUE(topAs<DriftBottleDetailsVC>());
  expectFirstRowUnderTheBar("bottle conversation");
}

}  // namespace
