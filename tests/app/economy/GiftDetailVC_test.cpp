/*
 * Checks the list of gifts a user has received: its empty state, its rows, its paging and how it
 * survives a failed reload. The fixture's server holds the gifts, so a test sets them before
 * openList() logs in and loads the first page. Later pulls on the table fetch again and are
 * followed by settle() so that the answer is in place. The last test leaves the screen out and
 * feeds the list model directly with irregular input.
 */
#include "app/economy/GiftDetailVC.h"

#include <gtest/gtest.h>

#include "app/account/person/PersonDetailVC.h"
#include "app/economy/GiftListCell.h"
#include "app/shell/models/GiftMD.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

using demo::EconomyHandlers;
using demo::ServerReply;
using foundation::Value;

// The sender id goes out as a number although the app hands it on as text, and the count is a
// double so that fractions can be tried.
Value receivedGift(int sender, double count) {
  return Value{{"sender_id", sender},     {"sender_nick_name", "送礼" + std::to_string(sender)},
               {"gift_name", "玫瑰"},      {"gift_code", "gift_1"},
               {"gift_count", count},     {"send_time", "2016-03-01 09:00:00"},
               {"sender_head_image", ""}};
}

class ReceivedGifts : public EconomyScreens {
 protected:
  std::shared_ptr<GiftDetailVC> openList() {
    logIn();
    screen = open(foundation::make<GiftDetailVC>());
    return screen;
  }
  std::shared_ptr<GiftDetailVC> screen;
};

TEST_F(ReceivedGifts, NoGiftsShowTheEmptyStateAndAPullDownKeepsIt) {
  openList();
  EXPECT_TRUE(h.exists(testkit::byText(GiftDetailVC::kEmptyText)));
  EXPECT_TRUE(h.exists(testkit::byText("礼物清单")));
  h.pullDown(screen->tableView());
  settle();
  EXPECT_TRUE(h.exists(testkit::byText(GiftDetailVC::kEmptyText)));
}

TEST_F(ReceivedGifts, ARowShowsTheCountInRedAndOpensTheSender) {
  // The fraction is cut off, not rounded: 3.7 is shown as X3.
  economy->setReceivedGifts({receivedGift(42, 3.7)});
  openList();
  auto cell = std::dynamic_pointer_cast<GiftListCell>(h.cell(screen->tableView(), {0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->labelName()->text(), "送礼42");
  const auto text = cell->labelGift()->attributedText();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "玫瑰X3");
  EXPECT_FALSE(text->attributesAt(0).color) << "the name in the label's own colour";
  // Positions count characters, not UTF-8 bytes. In 玫瑰X3 the name takes 0 and 1, the X is at 2 and
  // the digit at 3, so red has to start at 2.
  EXPECT_EQ(text->attributesAt(2).color, ui::Color::red());
  EXPECT_EQ(text->attributesAt(3).color, ui::Color::red());
  // A radius of half the width turns the square head picture into a circle.
  EXPECT_EQ(cell->imgHead()->layer().cornerRadius(), cell->imgHead()->frame().width() / 2);

  h.select(screen->tableView(), {0, 0});
  h.advance(ui::NavigationController::kTransitionDuration);
  auto page = std::dynamic_pointer_cast<PersonDetailVC>(stack->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->userID(), "42");
}

TEST_F(ReceivedGifts, PullingUpPastTheLastPageAddsNothing) {
  std::vector<Value> gifts;
  for (int i = 1; i <= 10; ++i) gifts.push_back(receivedGift(i, 1));
  economy->setReceivedGifts(gifts);
  openList();
  // The first page already holds the ten gifts. Pulling up asks for page 2, which comes back
  // empty, so the page number moves on while the rows stay as they are.
  h.pullUp(screen->tableView());
  settle();
  EXPECT_EQ(screen->muArrayData().size(), 10u);
  EXPECT_EQ(screen->currentPage(), 2);
}

TEST_F(ReceivedGifts, AFailedFirstPageKeepsTheGiftsShown) {
  economy->setReceivedGifts({receivedGift(42, 1), receivedGift(43, 2)});
  openList();
  ASSERT_EQ(screen->muArrayData().size(), 2u);
  // Only the reload fails. Its empty 502 answer must not clear the rows or bring up the empty
  // text, and the header must still stop refreshing.
  economy->scriptNext(EconomyHandlers::kMyGiftListPath, ServerReply::raw("", 502));
  h.pullDown(screen->tableView());
  settle();
  EXPECT_EQ(screen->muArrayData().size(), 2u);
  EXPECT_FALSE(h.exists(testkit::byText(GiftDetailVC::kEmptyText)));
  EXPECT_FALSE(screen->tableView()->refresh().isHeaderRefreshing());
}

TEST(GiftList, ItemsGivenAsOneObjectAreOneGift) {
  const auto model = GiftMD::modelObjectWithDictionary(Value{{"result", 1}, {"items", receivedGift(1, 2)}});
  ASSERT_EQ(model->items().size(), 1u);
  EXPECT_EQ(model->items().front()->senderID(), "1");
  // Entries that are not objects are skipped: of the gift, the number 5 and the string, one gift
  // remains. A plain string in place of the list, as below, gives no gifts at all.
  const auto mixed = GiftMD::modelObjectWithDictionary(Value{{"items", Value::array({receivedGift(1, 1), 5, "x"})}});
  EXPECT_EQ(mixed->items().size(), 1u);
  EXPECT_TRUE(GiftMD::modelObjectWithDictionary(Value{{"items", "none"}})->items().empty());
}

}  // namespace
