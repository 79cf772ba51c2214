/*
 * Runs the gift panel against a scripted gift list: the tests set the server's gifts, open the
 * panel through the fixture, tap its parts and read the window and the recorded gifts. The panel
 * is looked up by its tag on the window, which shows whether it is still open. Opening, closing
 * and the count list are animated, so a test has to advance the clock by kAnimationDuration before
 * it reads a final state. What the giving block receives collects in one list that belongs to the
 * fixture.
 */
#include "app/shell/views/ShowGiftView.h"

#include <gtest/gtest.h>

#include "app/shell/models/GiftItems.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/services/analytics.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

using demo::EconomyHandlers;
using demo::ServerReply;
using foundation::Value;

// An empty code becomes "gift_" and the id, so gift(3) carries "gift_3"; a test that needs a
// particular code passes it or overwrites the field in the list.
Value gift(int id, const std::string& code = "", double price = 10) {
  return Value{{"id", id}, {"gift_name", "礼物" + std::to_string(id)}, {"gift_code", code.empty() ? "gift_" + std::to_string(id) : code},
               {"price", price}};
}

std::vector<Value> gifts(int count) {
  std::vector<Value> list;
  for (int id = 1; id <= count; ++id) list.push_back(gift(id));
  return list;
}

class GiftPicker : public EconomyScreens {
 protected:
  // Opens the picker at `page` with the answer in; the block records what it got.
  std::shared_ptr<ShowGiftView> openPicker(int page = 0) {
    h.show(foundation::make<BaseViewController>());
    // The block writes into the fixture through `this`, so `given` keeps growing over several
    // panels of one test.
    auto panel = ShowGiftView::ShowGiftScroPage(page, [this](const std::shared_ptr<GiftItems>& chosen, std::int64_t count) {
      given.push_back({chosen->itemsIdentifier(), count});
    });
    // The reply has to be in before the clock moves: the first step brings the gifts, the second
    // finishes the slide, and frames read after this are the resting ones.
    settle();
    h.advance(ShowGiftView::kAnimationDuration);
    return panel;
  }

  std::shared_ptr<ui::Button> giftButton(const ShowGiftView& panel, int index) {
    // The tag sits on the cell and the button is the cell's first subview. An index without a cell
    // gives nullptr.
    auto cell = panel.scroviewGift()->viewWithTag(ShowGiftView::kGiftTagBase + index);
    return cell ? std::dynamic_pointer_cast<ui::Button>(cell->subviews().front()) : nullptr;
  }

  std::shared_ptr<ui::View> onWindow() { return h.window().viewWithTag(ShowGiftView::kPanelTag); }

  // Needs a chosen gift and a closed list: without a gift the list does not open, and with an open
  // list the first tap would close it. Each row's tag is its count, so 520 finds the row for 520.
  // The ASSERT leaves this helper alone, not the test that called it.
  void chooseCount(ShowGiftView& panel, int count) {
    h.tap(panel.btnGift());
    h.advance(ShowGiftView::kAnimationDuration);
    ASSERT_TRUE(panel.scroviewCount());
    h.tap(panel.scroviewCount()->viewWithTag(count));
    h.advance(ShowGiftView::kAnimationDuration);
  }

  std::vector<std::pair<std::string, std::int64_t>> given;
};

TEST_F(GiftPicker, EightGiftsAPageFourColumnsByTwoRows) {
  struct Case {
    int gifts;
    int pages;
  };
  // Pages are the gifts divided by eight, rounded up: 9 gives 2 and 17 gives 3. An empty list
  // still builds the bottom area, with no pages and a content width of 0.
  for (const Case c : {Case{0, 0}, Case{8, 1}, Case{9, 2}, Case{17, 3}}) {
    SCOPED_TRACE(c.gifts);
    economy->setGifts(gifts(c.gifts));
    auto panel = openPicker();
    ASSERT_TRUE(panel->viewBottom());
    const double width = h.window().bounds().width();
    EXPECT_EQ(panel->pageControl()->numberOfPages(), c.pages);
    EXPECT_EQ(panel->scroviewGift()->contentSize().width, c.pages * width);
    EXPECT_EQ(panel->arrayGift().size(), static_cast<size_t>(c.gifts));
    EXPECT_EQ(panel->viewBottom()->frame().maxY(), h.window().bounds().height()) << "slid in";
  }
  const double width = h.window().bounds().width();
  economy->setGifts(gifts(9));
  auto panel = openPicker();
  // The 85 points are two margins of 20 and three gaps of 15 between four columns; at a width of
  // 320 a cell is 58.75 wide. Its height adds two text lines to that square.
  const double w = (width - 85) * 0.25;
  const double h1 = w + 2 * ui::Font::system(13).lineHeight();
  // Index 5 is the sixth gift: second column, second row. Its x is 20 + 58.75 + 15 = 93.75 on a
  // width of 320, and its y lies one cell and a gap of 10 below the first row.
  EXPECT_EQ(panel->scroviewGift()->viewWithTag(200 + 5)->frame(), (ui::Rect{20 + (w + 15), 15 + h1 + 10, w, h1}));
  EXPECT_EQ(panel->scroviewGift()->viewWithTag(200 + 8)->frame(), (ui::Rect{width + 20, 15, w, h1}))
      << "the ninth gift opens the second page at the top left";
}

TEST_F(GiftPicker, ANewGiftResetsTheCountAndGivingHandsBothOver) {
  economy->setGifts(gifts(3));
  auto panel = openPicker();
  h.tap(giftButton(*panel, 0));
  EXPECT_EQ(panel->btnGift()->currentTitle(), "礼物1   x1");
  chooseCount(*panel, 520);
  EXPECT_EQ(panel->btnGift()->currentTitle(), "礼物1   x520");
  EXPECT_FALSE(panel->scroviewCount()) << "choosing closes the list";

  h.tap(giftButton(*panel, 2));
  EXPECT_EQ(panel->btnGift()->currentTitle(), "礼物3   x1");
  // The highlight is on the cell behind the button, so the old choice must go back to clear when
  // the new one is coloured.
  EXPECT_EQ(giftButton(*panel, 0)->superview()->backgroundColor(), ui::Color::clear());
  EXPECT_EQ(giftButton(*panel, 2)->superview()->backgroundColor(), ui::Color::hex("ff386f"));
  h.tap(h.find(testkit::byText("赠送")));
  EXPECT_EQ(given, (std::vector<std::pair<std::string, std::int64_t>>{{"3", 1}}));
  EXPECT_TRUE(onWindow()) << "closing takes its animation";
  h.advance(ShowGiftView::kAnimationDuration);
  EXPECT_FALSE(onWindow());
}

TEST_F(GiftPicker, WithoutAGiftNothingIsGivenAndTheCountListStaysShut) {
  economy->setGifts(gifts(2));
  auto panel = openPicker();
  h.tap(panel->btnGift());
  EXPECT_FALSE(panel->scroviewCount());
  EXPECT_TRUE(h.overlays().showing(ShowGiftView::kNoGiftText));
  h.advance(1);
  h.tap(h.find(testkit::byText("赠送")));
  EXPECT_TRUE(h.overlays().showing(ShowGiftView::kNoGiftText));
  EXPECT_TRUE(given.empty());
  EXPECT_TRUE(onWindow());
}

TEST_F(GiftPicker, TheCountButtonOrAScrollClosesAnOpenCountList) {
  economy->setGifts(gifts(9));
  auto panel = openPicker();
  h.tap(giftButton(*panel, 0));
  h.tap(panel->btnGift());
  ASSERT_TRUE(panel->scroviewCount());
  // The open list ends 50 points above the window's bottom edge.
  EXPECT_EQ(panel->scroviewCount()->frame().maxY(), h.window().bounds().height() - 50);
  h.tap(panel->btnGift());
  h.advance(ShowGiftView::kAnimationDuration);
  EXPECT_FALSE(panel->scroviewCount());

  h.tap(panel->btnGift());
  h.advance(ShowGiftView::kAnimationDuration);
  // Nine gifts make two pages, and 200 of 320 points is past the middle, so the drag settles on
  // the second page. The gift chosen on the first page stays chosen.
  panel->scroviewGift()->simulateDrag({-200, 0});
  h.advance(ShowGiftView::kAnimationDuration);
  EXPECT_FALSE(panel->scroviewCount());
  EXPECT_EQ(panel->pageControl()->currentPage(), 1);
  h.tap(h.find(testkit::byText("赠送")));
  EXPECT_EQ(given, (std::vector<std::pair<std::string, std::int64_t>>{{"1", 1}})) << "no count chosen gives 1";
}

TEST_F(GiftPicker, TheGuardAngelOfferOpensAtItsPage) {
  const double width = 320;
  struct Case {
    const char* name;
    int page;
    int angelAt;  // -1: none
    int expected;
  };
  const Case cases[] = {
      {"the angel on the second page", 1, 9, 1},
      {"no angel gift: the first page", 1, -1, 0},
      {"page 0 ignores the angel", 0, 9, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = gifts(12);
    // Index 9 is the tenth gift, and 9 / 8 puts it on page 1, counted from 0.
    if (c.angelAt >= 0) list[static_cast<size_t>(c.angelAt)]["gift_code"] = "gift_62_angel";
    economy->setGifts(list);
    auto panel = openPicker(c.page);
    EXPECT_EQ(panel->scroviewGift()->contentOffset().x, c.expected * width);
    EXPECT_EQ(panel->pageControl()->currentPage(), c.expected);
  }
}

TEST_F(GiftPicker, AFailedListLeavesNoCoverOverTheWindow) {
  // One reply is a refusal in a well-formed answer, the other a failed request; both must end
  // without a panel.
  const ServerReply failures[] = {
      ServerReply::json({{"result", 0}, {"msg", "礼物下架了"}}),
      ServerReply::raw("", 500),
  };
  for (const auto& failure : failures) {
    economy->scriptNext(EconomyHandlers::kGiftListPath, failure);
    openPicker();
    EXPECT_FALSE(onWindow());
  }
}

TEST_F(GiftPicker, TapsAboveTheBottomAreaCloseAndTapsInsideDoNot) {
  economy->setGifts(gifts(1));
  auto panel = openPicker();
  ASSERT_EQ(panel->gestureRecognizers().size(), 1u);
  auto& tap = *panel->gestureRecognizers().front();
  const double top = panel->viewBottom()->frame().minY();
  // y grows downwards, so top + 5 is inside the bottom area and top - 1 just above it. The
  // recognizer's answer tells whether it took the tap.
  EXPECT_FALSE(tap.recognize(ui::Point{160, top + 5})) << "between the cells of the grid";
  // Gives a close that had started by mistake the time to finish, so the next check would notice
  // it.
  h.advance(ShowGiftView::kAnimationDuration);
  EXPECT_TRUE(onWindow());
  EXPECT_TRUE(tap.recognize(ui::Point{160, top - 1}));
  h.advance(ShowGiftView::kAnimationDuration);
  EXPECT_FALSE(onWindow());
}

TEST_F(GiftPicker, OpeningAgainReplacesThePanelAtOnceAndPricesAreWhole) {
  // 9.9 is cut to 9; rounding would show 10.
  economy->setGifts({gift(1, "gift_1", 9.9)});
  auto first = openPicker();
  EXPECT_TRUE(h.exists(testkit::byText("9金币")));
  auto second = openPicker();
  // The test still holds the first panel, so it can ask whether that panel has left its superview.
  EXPECT_FALSE(first->superview());
  EXPECT_EQ(onWindow(), second);
  EXPECT_EQ(services::Analytics::shared().events(), (std::vector<std::string>{"GiftClicked", "GiftClicked"}));
}

}  // namespace
